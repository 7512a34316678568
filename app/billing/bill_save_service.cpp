/*
 * Turns what a bill editor holds into one BillSave, has a saver store it, then reports the result
 * and offers the PDF. saveFromEditor sets the order: saveProblem, billSaveFromEditor, the store,
 * the reset and message, then offerDocument. The editor can close during a wait, so it is tested
 * again after each one. What the later steps need is copied before the store, because the reset
 * comes before the document is made.
 */
#include "billing/bill_save_service.h"

#include "billing/bill_arithmetic.h"
#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
#include "billing/bill_numbering.h"
#include "billing/invoice_output.h"
#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/money.h"
#include "documents/document_output.h"
#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/write_outcome.h"

#include <exception>

namespace larkmend::billing {

namespace {

void say(QWidget* editor, const QString& text, ui::Tone tone = ui::Tone::Failure)
{
    ui::showMessage(editor, text, tone);
}

// Lines can reach the bill past the entry's checks (a draft, a quotation, a job's parts), and sums grow beyond
// their lines: the save checks the quantities and every amount again.
std::optional<QString> amountsProblem(const BillEditorState& state)
{
    for (const InvoiceEditorLine& line : state.lines()) {
        if (std::optional<QString> problem = lineProblem(line.quantity, line.unitPrice))
            return problem;
    }
    const BillTotals totals = state.totals();
    for (const double amount :
         {totals.subtotal, totals.discount, totals.tax, totals.delivery, totals.total, totals.paid})
        if (!data::isAmountWithinLimit(amount))
            return data::amountLimitMessage();
    return std::nullopt;
}

// The constant exists to make the registration run during static initialisation; its value is not
// used.
const bool billSaveServiceRegistered = registerBillSaver(std::make_shared<BillSaveService>());

// Offers the saved bill's document; an edited bill's page closes once the output dialog is done.
QCoro::Task<void> offerDocument(QPointer<BillEditorScreen> editor, data::Invoice invoice,
                                QList<data::InvoiceItem> items, std::optional<data::InwardEntry> job, bool closes)
{
    shell::AppScope& scope = editor->state().scope();
    std::optional<QByteArray> document;
    try {
        auto making = makeInvoiceDocument(editor, scope, invoice, std::move(items), std::move(job));
        document = co_await making;
    } catch (...) {
        // The bill is already stored at this point, so a failure here costs only the document. The
        // reason goes to the console even when the editor has closed in the meantime.
        const QString reason = ui::failureReason(std::current_exception());
        platform::consoleLine(QStringLiteral("Error generating invoice PDF: ") + reason);
        if (editor)
            say(editor, QStringLiteral("Could not make the invoice PDF: ") + reason);
        co_return;
    }
    if (!editor)
        co_return;
    if (!closes) {
        showDocumentOutputDialog(editor, scope.pcSettings(), invoiceFileName(invoice), *document,
                                 invoiceDocumentTitle(invoice));
        co_return;
    }
    auto* dialog = new DocumentOutputDialog(
        editor, {.pdf = *document, .fileName = invoiceFileName(invoice), .title = invoiceDocumentTitle(invoice)},
        directPrinter(printSettings(scope.pcSettings())));
    // finished is emitted whether the dialog is accepted or rejected, so the page closes either
    // way. With the editor as context object, the connection ends when the editor is destroyed.
    QObject::connect(dialog, &QDialog::finished, editor, [editor] {
        if (ui::Navigator* navigator = ui::Navigator::of(editor))
            navigator->pop();
    });
    dialog->open();
}

} // namespace

data::BillSave billSaveFromEditor(const BillEditorState& state, qint64 companyId, bool draft, const QDateTime& now)
{
    const BillEditorMode mode = state.mode();
    const bool edits = mode == BillEditorMode::Edit;
    const BillTotals totals = state.totals();
    const std::optional<data::InwardEntry>& job = state.linkedJob();

    data::BillSave save;
    data::Invoice& invoice = save.invoice;
    // A draft saved while a bill is being edited does not take the id of that bill. A new bill
    // takes the id of the draft it was opened from, if there is one. editedInvoice() is read
    // without a check, so it must be set in Edit mode.
    if (draft)
        invoice.id = state.draftBillId();
    else
        invoice.id = edits ? state.editedInvoice()->id : state.draftBillId();
    invoice.companyId = companyId;
    invoice.clientId = state.selectedClientId().value_or(0);
    invoice.invoiceNumber = state.invoiceNumberText().trimmed();
    // Only a draft may come without a number; saveProblem turns a finished bill away in that case.
    if (draft && invoice.invoiceNumber.isEmpty())
        invoice.invoiceNumber = draftBillNumber(now.toMSecsSinceEpoch());
    invoice.totalAmount = totals.total;
    // A draft stores 0 whatever the paid field says, in line with its having no payment below.
    invoice.paidAmount = draft ? 0.0 : data::readAmount(state.paidText());
    invoice.date = state.invoiceDate();
    if (job) {
        invoice.jobId = job->jobId;
        invoice.inwardId = job->id;
    }
    invoice.isDraft = draft;
    invoice.discountPercentage = totals.effectiveDiscountPercent;
    invoice.taxPercentage = state.taxPercent();
    invoice.deliveryCharge = data::readAmount(state.deliveryText());

    for (const InvoiceEditorLine& line : state.lines()) {
        data::BillLine billLine;
        billLine.item.productId = line.product.id.value_or(0);
        billLine.item.quantity = line.quantity;
        billLine.item.unitPrice = line.unitPrice;
        billLine.item.serialNo = line.serial;
        // An id of -1 counts as none here although value_or above copies it unchanged, so such a
        // line also carries a product to make, priced at what the line charges.
        if (!hasProductId(line.product)) {
            data::Product product;
            product.companyId = companyId;
            product.name = line.product.name;
            product.description = QStringLiteral("Auto-created from inward job");
            product.price = line.unitPrice;
            billLine.newProduct = product;
        }
        save.lines.append(billLine);
    }

    // A draft stops here: the counter, the quotation, the payment and billedJobId stay unset,
    // though the invoice itself keeps its link to the job.
    if (draft)
        return save;
    // An edited bill stores its new paid amount but raises no counter, names no quotation and adds
    // no payment. Its job is still passed on below.
    if (!edits) {
        save.raisesCounter = true;
        save.billedQuotationId = state.loadedQuotationId();
        if (data::isPositiveAmount(invoice.paidAmount)) {
            data::Payment payment;
            payment.companyId = companyId;
            payment.clientId = invoice.clientId;
            payment.amount = invoice.paidAmount;
            payment.paymentMode = state.paymentMode();
            // Keeps the text before the first T, so 2025-03-08T10:15:00 becomes 2025-03-08; a text
            // without a T stays whole.
            payment.date = data::dateTimeText(invoice.date).section(QLatin1Char('T'), 0, 0);
            payment.remarks = QStringLiteral("Payment for ") + invoice.invoiceNumber;
            payment.type = QStringLiteral("Bill Adjustment");
            payment.createdAt = data::dateTimeText(data::DateTime{now});
            save.payment = payment;
        }
    }
    if (job)
        save.billedJobId = job->id;
    return save;
}

QCoro::Task<data::SavedBill> BillSaveService::saveBill(shell::AppScope& scope, data::BillSave save)
{
    return scope.businessData().bills().saveBill(std::move(save));
}

namespace {

// What stops a press before anything is stored, in the editor's words.
std::optional<QString> saveProblem(const BillEditorState& state, bool draft)
{
    // The order decides which message appears when several things are missing: client, items,
    // number, then amounts.
    if (!state.selectedClientId())
        return draft ? QStringLiteral("Please select a client to save draft")
                     : QStringLiteral("Please select a client");
    if (!state.canSave())
        return draft ? QStringLiteral("Please add items before saving draft")
                     : QStringLiteral("Please add items or link a job to bill");
    if (!draft && state.invoiceNumberText().trimmed().isEmpty())
        return QStringLiteral("Invoice Number is required");
    return amountsProblem(state);
}

} // namespace

QCoro::Task<void> saveFromEditor(QPointer<BillEditorScreen> editor, std::shared_ptr<BillSaver> saver, bool draft)
{
    if (!editor || !saver)
        co_return;
    BillEditorState& state = editor->state();
    shell::AppScope& scope = state.scope();
    if (const std::optional<QString> problem = saveProblem(state, draft)) {
        say(editor, *problem);
        co_return;
    }
    // Without a current company the press ends silently, with nothing stored.
    const std::optional<data::CompanyId> companyId = scope.session().currentCompanyId();
    if (!companyId)
        co_return;
    const bool edits = !draft && state.mode() == BillEditorMode::Edit;
    const data::BillSave save = billSaveFromEditor(state, companyId->value(), draft, platform::Clock::now());
    // Copied now because the reset further down comes before offerDocument, which still needs the
    // job.
    const std::optional<data::InwardEntry> job = state.linkedJob();

    auto saving = saver->saveBill(scope, save);
    const data::SavedBill saved = co_await saving;
    // The bill is stored even so; only the message, the reset and the document are dropped.
    if (!editor)
        co_return;
    if (draft) {
        say(editor, QStringLiteral("Draft '%1' saved successfully!").arg(save.invoice.invoiceNumber),
            ui::Tone::Success);
        editor->state().resetBillEditor(true);
        co_return;
    }
    // Works on a copy because a new bill learns its id from the store, and the document should
    // carry that id.
    data::Invoice invoice = save.invoice;
    invoice.id = saved.invoiceId;
    editor->state().resetBillEditor(!edits);
    say(editor,
        QStringLiteral("Invoice %1 %2 successfully!").arg(invoice.invoiceNumber, edits ? "updated" : "generated"),
        ui::Tone::Success);
    auto offering = offerDocument(editor, invoice, saved.items, job, edits);
    co_await offering;
}

} // namespace larkmend::billing
