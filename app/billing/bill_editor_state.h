#pragma once

#include "billing/bill_arithmetic.h"
#include "billing/bill_lines.h"
#include "data/billing_records.h"
#include "data/company_records.h"
#include "data/data_change.h"
#include "data/inward_entry.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::billing {

enum class BillEditorMode { Create, FinalizeDraft, Edit };

// The row under the items table where a line is typed, or where a line of the table is edited.
struct BillEntryRow {
    std::optional<qint64> productId;
    QString productText;
    QString serial;
    QString quantity = QStringLiteral("1");
    QString rate;
    // The line being edited: it stays on the bill until the edit is confirmed.
    std::optional<qsizetype> editedLine;
    // The product of the edited line, which may have no id (a job part, a placeholder).
    std::optional<data::Product> editedProduct;
};

// What the bill editor holds while it is open: the client, the linked repair job, the lines, the typed
// adjustments, the number and date, the draft or quotation it was loaded from, and the entry row. Every change
// emits changed(), after which the screen redraws; the texts the user types are kept here as typed and read as
// numbers at every use, so the totals and the save always agree with the fields.
class BillEditorState : public QObject {
    Q_OBJECT
public:
    // Edits `invoice` when given, else makes a new bill.
    BillEditorState(shell::AppScope& scope, std::optional<data::Invoice> invoice, QObject* parent = nullptr);

    BillEditorMode mode() const;
    QString title() const;
    QString mainButtonText() const;
    // "Load Draft" and "Load Quotation" are offered for a new bill and a draft being finalised.
    bool offersLoading() const { return mode() != BillEditorMode::Edit; }
    // Both save buttons need a line or a linked job.
    bool canSave() const { return !m_lines.isEmpty() || m_linkedJob.has_value(); }

    shell::AppScope& scope() const { return m_scope; }
    const std::optional<data::Invoice>& editedInvoice() const { return m_invoice; }
    std::optional<qint64> selectedClientId() const { return m_selectedClientId; }
    // The chosen client's name as the client field shows it ("Unknown Client" for an edited bill whose client is
    // gone, empty for a loaded one).
    const QString& clientFieldText() const { return m_clientFieldText; }
    // The chosen client's record, once read; none for a client that is not live.
    std::optional<data::Client> selectedClient() const;
    const std::optional<data::InwardEntry>& linkedJob() const { return m_linkedJob; }
    const QList<InvoiceEditorLine>& lines() const { return m_lines; }
    const QString& discountText() const { return m_discountText; }
    bool discountIsPercent() const { return m_discountIsPercent; }
    const QString& taxText() const { return m_taxText; }
    const QString& deliveryText() const { return m_deliveryText; }
    const QString& paidText() const { return m_paidText; }
    const QString& paymentMode() const { return m_paymentMode; }
    const data::DateTime& invoiceDate() const { return m_invoiceDate; }
    const QString& invoiceNumberText() const { return m_invoiceNumberText; }
    std::optional<qint64> draftBillId() const { return m_draftBillId; }
    std::optional<qint64> loadedQuotationId() const { return m_loadedQuotationId; }
    const BillEntryRow& entryRow() const { return m_entry; }
    // True once the start-up has run (also when it stopped for want of a company or on a failure).
    bool isStarted() const { return m_started; }

    // Every product (with its stock) of the company, as the picker offers them.
    const QList<data::Product>& allProducts() const;
    // The open quotations, newest first, as stored now. Failures reach the caller.
    QCoro::Task<QList<data::Quotation>> offeredQuotations() const;
    // The jobs the "Link Inward Job" chooser offers.
    QList<data::InwardEntry> offeredJobs() const;
    // The names of the live clients among these ids (the clients of the documents a chooser lists), by id.
    QCoro::Task<QHash<qint64, QString>> clientNames(QList<qint64> clientIds) const;

    double taxPercent() const;
    BillTotals totals() const;
    // Within the company's state (CGST and SGST) or across states (IGST).
    bool isIntraStateSupply() const;
    QList<SummaryRow> summaryRows() const;
    // The entry row's running total: its quantity times its typed rate.
    double entryRowTotal() const;

    // The typed fields.
    void setDiscountText(const QString& text);
    void setDiscountIsPercent(bool percent);
    void setTaxText(const QString& text);
    void setDeliveryText(const QString& text);
    void setPaidText(const QString& text);
    void setPaymentMode(const QString& mode);
    void setInvoiceNumberText(const QString& text);
    void setInvoiceDate(const QDate& date);
    void setEntrySerial(const QString& text);
    void setEntryQuantity(const QString& text);
    void setEntryRate(const QString& text);
    // A line's serial as typed in its row; the table needs no redraw for it.
    void setLineSerial(qsizetype index, const QString& serial);

    // Fills the state once, after the page's first frame: the number and tax rate of a new bill, or the stored
    // bill with its lines. The number and the tax (and a stored bill's other fields) are filled at once, before
    // the client and job lists are read; the start has run once those and a stored bill's lines are in. Nothing
    // without a current company. Failures reach the caller.
    QCoro::Task<void> start();

    // The client picked: a linked job of another client is unlinked (its lines stay). Its record is read when
    // the editor has not read it yet.
    void selectClient(qint64 clientId);
    // Links a job (none unlinks): the previous job's lines go, the job's client is chosen and its billable parts
    // are added.
    void linkInwardJob(std::optional<data::InwardEntry> job);
    void unlinkInwardJob();

    // The line changes; each answers the message to show when it was refused.
    std::optional<QString> addLine(const InvoiceEditorLine& line);
    std::optional<QString> stepLineQuantity(qsizetype index, int delta);
    void removeBillLine(qsizetype index);
    // The narrow layout's edit dialog: texts that are not numbers leave the quantity or price as they were; neither
    // the stock rule nor merging applies. A quantity below 1 or an amount beyond the limit is refused (lineProblem)
    // and leaves the line as it was.
    std::optional<QString> editBillLine(qsizetype index, const QString& serial, const QString& quantityText,
                                        const QString& priceText);
    // The wide layout's edit: the entry row takes the line's values; the line stays until addEntryRowLine.
    void takeLineIntoEntryRow(qsizetype index);
    // Drops the edit of a line from the entry row; the line stays as it was.
    void cancelEntryRowEdit();
    // A product chosen for the entry row: added at once, or, while a line is edited, made the edited line's.
    std::optional<QString> chooseEntryRowProduct(const data::Product& product);
    // Adds the entry row (or puts an edited line back with its new values), then clears the row.
    std::optional<QString> addEntryRowLine();

    void loadQuotationIntoBill(const data::Quotation& quotation, const QList<data::QuotationItem>& items);
    void loadDraftIntoBill(const data::Invoice& draft, const QList<data::InvoiceItem>& items,
                           std::optional<data::InwardEntry> job);
    // Reads the items (and a draft's job), then loads; nothing once this state has gone. Failures reach the caller.
    QCoro::Task<void> loadQuotation(data::Quotation quotation);
    QCoro::Task<void> loadDraft(data::Invoice draft);
    // The company's drafts, newest first.
    QCoro::Task<QList<data::Invoice>> draftBills() const;
    // Deletes the draft (its job goes back to "Received") and reloads the job lists when it had a job.
    QCoro::Task<void> deleteDraft(data::Invoice draft);

    // After a save: no client, job, lines, draft or quotation, "Cash", paid "0", and a new number when asked.
    void resetBillEditor(bool assignNumber);
    // Written at once for a company; without one the number waits for the count of bills, then notifies.
    QCoro::Task<void> assignDefaultInvoiceNumber();

signals:
    void changed();

private:
    std::optional<data::Company> company() const;
    // The client's name, "Unknown Client" when it is not among the live clients read.
    QString clientName(qint64 clientId) const;
    // Reads the live client of this id unless the editor has read it already.
    QCoro::Task<void> readClient(qint64 clientId);
    // Reads the chosen client and shows its name, unless another was chosen meanwhile.
    QCoro::Task<void> readSelectedClient();
    QCoro::Task<void> followClients(data::DataChange change);
    // The job of a stored bill: by its id when it has one, else by its job number.
    QCoro::Task<std::optional<data::InwardEntry>> findJob(data::Invoice invoice);
    // The lines of stored items; a line came from the job only when the job's parts name its product.
    QList<InvoiceEditorLine> storedLines(const QList<data::InvoiceItem>& items, qint64 companyId,
                                         const std::optional<data::InwardEntry>& job) const;
    void clearEntryRow();
    void dropLineEdit();
    std::optional<QString> refusalMessage(StockRefusal refusal) const;

    shell::AppScope& m_scope;
    const std::optional<data::Invoice> m_invoice;

    std::optional<qint64> m_selectedClientId;
    QString m_clientFieldText;
    // The live clients read so far, by id: the chosen ones, never every client.
    QHash<qint64, data::Client> m_clients;
    std::optional<data::InwardEntry> m_linkedJob;
    QList<InvoiceEditorLine> m_lines;
    QString m_discountText = QStringLiteral("0");
    QString m_deliveryText = QStringLiteral("0");
    QString m_taxText = QStringLiteral("0");
    QString m_paidText = QStringLiteral("0");
    bool m_discountIsPercent = true;
    QString m_paymentMode = QStringLiteral("Cash");
    data::DateTime m_invoiceDate;
    QString m_invoiceNumberText;
    std::optional<qint64> m_draftBillId;
    std::optional<qint64> m_loadedQuotationId;
    BillEntryRow m_entry;
    bool m_started = false;
};

} // namespace larkmend::billing
