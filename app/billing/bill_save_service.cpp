#include "billing/bill_save_service.h"

#include "billing/bill_arithmetic.h"
#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
#include "billing/bill_numbering.h"
#include "billing/invoice_output.h"
#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/inward_entries_state.h"
#include "data/money.h"
#include "data/payments_state.h"
#include "data/quotations_state.h"
#include "documents/document_output.h"
#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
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

// Brings the lists the save touched up to date besides the bills; a failure here leaves the stored bill as it
// is and reaches the console.
QCoro::Task<void> refreshAfterSave(shell::AppScope& scope, data::BillSave save)
{
    const data::CompanyId companyId(save.invoice.companyId);
    try {
        if (save.raisesCounter) {
            auto reloading = scope.appState().reloadCurrentCompany();
            co_await reloading;
        }
        if (save.billedQuotationId) {
            auto refreshing = scope.businessData().quotations().refreshQuotation(
                companyId, data::Id<data::Quotation>(*save.billedQuotationId));
            co_await refreshing;
        }
        if (save.payment) {
            auto reloading = scope.payments().reloadAllPayments(companyId);
            co_await reloading;
        }
        if (save.billedJobId) {
            auto reloading = scope.inwardEntries().loadAllAndUnbilledInwardEntries(companyId);
            co_await reloading;
        }
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error refreshing after saving the bill: ") +
                              platform::describeError(std::current_exception()));
    }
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

const bool registered = registerBillSaver(std::make_shared<BillSaveService>());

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
        const QString reason = ui::failureReason(std::current_exception());
        platform::consoleLine(QStringLiteral("Error generating invoice PDF: ") + reason);
        if (editor)
            say(editor, QStringLiteral("Could not make the invoice PDF: ") + reason);
        co_return;
    }
    if (!editor)
        co_return;
    if (!closes) {
        showDocumentOutputDialog(editor, scope.appState(), invoiceFileName(invoice), *document,
                                 invoiceDocumentTitle(invoice));
        co_return;
    }
    auto* dialog = new DocumentOutputDialog(
        editor, {.pdf = *document, .fileName = invoiceFileName(invoice), .title = invoiceDocumentTitle(invoice)},
        directPrinter(printSettings(scope.appState())));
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
    if (draft)
        invoice.id = state.draftBillId();
    else
        invoice.id = edits ? state.editedInvoice()->id : state.draftBillId();
    invoice.companyId = companyId;
    invoice.clientId = state.selectedClientId().value_or(0);
    invoice.invoiceNumber = state.invoiceNumberText().trimmed();
    if (draft && invoice.invoiceNumber.isEmpty())
        invoice.invoiceNumber = draftBillNumber(now.toMSecsSinceEpoch());
    invoice.totalAmount = totals.total;
    invoice.paidAmount = draft ? 0.0 : fieldAmount(state.paidText());
    invoice.date = state.invoiceDate();
    if (job) {
        invoice.jobId = job->jobId;
        invoice.inwardId = job->id;
    }
    invoice.isDraft = draft;
    invoice.discountPercentage = totals.effectiveDiscountPercent;
    invoice.taxPercentage = state.taxPercent();
    invoice.deliveryCharge = fieldAmount(state.deliveryText());

    for (const InvoiceEditorLine& line : state.lines()) {
        data::BillLine billLine;
        billLine.item.productId = line.product.id.value_or(0);
        billLine.item.quantity = line.quantity;
        billLine.item.unitPrice = line.unitPrice;
        billLine.item.serialNo = line.serial;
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

    if (draft)
        return save;
    if (!edits) {
        save.raisesCounter = true;
        save.billedQuotationId = state.loadedQuotationId();
        if (data::isPositiveAmount(invoice.paidAmount)) {
            data::Payment payment;
            payment.companyId = companyId;
            payment.clientId = invoice.clientId;
            payment.amount = invoice.paidAmount;
            payment.paymentMode = state.paymentMode();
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

QCoro::Task<void> BillSaveService::saveBill(QPointer<BillEditorScreen> editor)
{
    if (!editor)
        co_return;
    BillEditorState& state = editor->state();
    shell::AppScope& scope = state.scope();
    if (!state.selectedClientId()) {
        say(editor, QStringLiteral("Please select a client"));
        co_return;
    }
    if (!state.canSave()) {
        say(editor, QStringLiteral("Please add items or link a job to bill"));
        co_return;
    }
    if (state.invoiceNumberText().trimmed().isEmpty()) {
        say(editor, QStringLiteral("Invoice Number is required"));
        co_return;
    }
    if (const std::optional<QString> problem = amountsProblem(state)) {
        say(editor, *problem);
        co_return;
    }
    const std::optional<data::CompanyId> companyId = scope.appState().currentCompanyId();
    if (!companyId)
        co_return;
    const bool edits = state.mode() == BillEditorMode::Edit;
    const data::BillSave save = billSaveFromEditor(state, companyId->value(), false, platform::Clock::now());
    const std::optional<data::InwardEntry> job = state.linkedJob();

    auto saving = scope.businessData().bills().saveBill(save);
    const data::SavedBill saved = co_await saving;
    auto refreshing = refreshAfterSave(scope, save);
    co_await refreshing;
    if (!editor)
        co_return;

    data::Invoice invoice = save.invoice;
    invoice.id = saved.invoiceId;
    editor->state().resetBillEditor(!edits);
    say(editor,
        QStringLiteral("Invoice %1 %2 successfully!").arg(invoice.invoiceNumber, edits ? "updated" : "generated"),
        ui::Tone::Success);
    auto offering = offerDocument(editor, invoice, saved.items, job, edits);
    co_await offering;
}

QCoro::Task<void> BillSaveService::saveDraftBill(QPointer<BillEditorScreen> editor)
{
    if (!editor)
        co_return;
    BillEditorState& state = editor->state();
    shell::AppScope& scope = state.scope();
    if (!state.selectedClientId()) {
        say(editor, QStringLiteral("Please select a client to save draft"));
        co_return;
    }
    if (!state.canSave()) {
        say(editor, QStringLiteral("Please add items before saving draft"));
        co_return;
    }
    if (const std::optional<QString> problem = amountsProblem(state)) {
        say(editor, *problem);
        co_return;
    }
    const std::optional<data::CompanyId> companyId = scope.appState().currentCompanyId();
    if (!companyId)
        co_return;
    const data::BillSave save = billSaveFromEditor(state, companyId->value(), true, platform::Clock::now());
    auto saving = scope.businessData().bills().saveBill(save);
    co_await saving;
    if (!editor)
        co_return;
    say(editor, QStringLiteral("Draft '%1' saved successfully!").arg(save.invoice.invoiceNumber), ui::Tone::Success);
    editor->state().resetBillEditor(true);
}

} // namespace larkmend::billing
