#pragma once

#include "billing/quotation_rules.h"
#include "data/record_id.h"
#include "data/records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace larkmend::data {
class BusinessDataState;
} // namespace larkmend::data

namespace larkmend::shell {
class AppScope;
class PcSettings;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::ui {
class ClientSelectorField;
class LineItemsTable;
struct LineItemsRow;
class PickerField;
} // namespace larkmend::ui

namespace larkmend::billing {

// The page on which a quotation is written: the client, number and date; the items with their entry row (wide)
// or the "Add Item" button (narrow) and the scanner's quick-add field; the discount, tax and delivery; the totals
// and "GENERATE QUOTATION" / "UPDATE QUOTATION". Without a quotation it makes new ones one after the other; with
// one it edits that one and closes after saving it. A billed quotation opens read-only.
class QuotationEditorScreen : public QWidget {
    Q_OBJECT
public:
    // From this window width the items have their entry row and the totals their breakdown.
    static constexpr int kWideWidth = 850;

    QuotationEditorScreen(shell::AppScope& scope, std::optional<data::Quotation> quotation, QWidget* parent = nullptr);
    ~QuotationEditorScreen() override;

    bool isEditing() const { return m_quotation.has_value(); }
    bool isReadOnly() const { return m_readOnly; }
    bool isWide() const;
    const QList<QuotationEditorLine>& lines() const { return m_lines; }
    QuotationTotals totals() const;
    std::optional<qint64> clientId() const { return m_clientId; }
    QString numberText() const;
    QString taxText() const { return m_taxText; }
    QDateTime quotationDate() const { return m_date; }

    // The lines.
    void addQuotationLine(const data::Product& product, qint64 quantity, const QString& serial, double unitPrice);
    void changeLineQuantity(int index, int delta);
    void removeQuotationLine(int index);
    void setClient(qint64 clientId);
    void setTaxText(const QString& text);

    // The actions of the page.
    QCoro::Task<void> saveQuotation();
    void addEntryRowLine();
    QCoro::Task<void> pickEntryRowProduct();
    QCoro::Task<void> quickAddByCode(QString text);
    QCoro::Task<void> editQuotationLine(int index);
    QCoro::Task<void> showAddItemDialog();
    QCoro::Task<void> showRecentQuotations();
    QCoro::Task<void> pickQuotationDate();

signals:
    // The start-up after the first frame has run to its end.
    void started();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> start();
    QCoro::Task<void> assignDefaultQuotationNumber();
    void chooseEntryProduct(const data::Product& product);
    void addScannedLine(const data::Product& product, const QString& code);
    const data::Product* product(qint64 id) const;
    bool isIntraState() const;

    // Redraws from the state: the layout for the width, the rows, the totals and the button.
    void refresh();
    void placeForWidth();
    void showRows();
    void showTotals();
    // The row of the line at `index` in the items table.
    ui::LineItemsRow lineRow(int index);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    shell::PcSettings& m_pcSettings;
    data::BusinessDataState& m_businessData;
    // The stored quotation the editor writes to: the one it opened with, or the one it has just stored until it is
    // reset for the next.
    std::optional<data::Quotation> m_quotation;
    const bool m_openedWithQuotation;
    bool m_readOnly = false;
    bool m_started = false;
    bool m_saving = false;
    std::optional<bool> m_wide;

    // The editor's state.
    std::optional<qint64> m_clientId;
    QList<QuotationEditorLine> m_lines;
    QString m_taxText = QStringLiteral("0");
    QDateTime m_date;
    std::optional<qint64> m_entryProductId;

    // The page.
    QScrollArea* m_scroll;
    QVBoxLayout* m_bodyLayout;
    ui::ClientSelectorField* m_clientField;
    QLineEdit* m_number;
    ui::PickerField* m_dateField;
    QGridLayout* m_headerGrid;
    QWidget* m_clientBox;
    QWidget* m_numberBox;
    QLineEdit* m_quickAdd;
    QPushButton* m_addItemButton;
    ui::LineItemsTable* m_table;
    QToolButton* m_entryAdd;
    QLineEdit* m_entryProduct;
    QLineEdit* m_entrySerial;
    QLineEdit* m_entryQuantity;
    QLineEdit* m_entryPrice;
    QLabel* m_entryTotal;
    QLineEdit* m_discount;
    QLineEdit* m_delivery;
    QLineEdit* m_taxField;
    QComboBox* m_taxChoice;
    QWidget* m_narrowCharges;
    QVBoxLayout* m_narrowChargesLayout;
    QWidget* m_wideCharges;
    QWidget* m_taxChoiceBox;
    QLabel* m_breakdown;
    QWidget* m_wideBar;
    QWidget* m_narrowBar;
    QLabel* m_narrowTotal;
    QPushButton* m_saveButton;
    QPushButton* m_narrowSaveButton;
};

} // namespace larkmend::billing
