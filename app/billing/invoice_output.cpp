/*
 * Turns a stored bill into a PDF and either previews it or saves it through a file picker. Both
 * entry points first read the bill's items and its job, then `makeInvoiceDocument` adds the
 * client, the open company and the products and has the document built under a progress display.
 * Failures travel up as exceptions, and the entry points report them only while their screen still
 * exists.
 */
#include "billing/invoice_output.h"

#include "billing/invoice_document.h"
#include "data/business_data_state.h"
#include "data/inward_entries_state.h"
#include "documents/document_output.h"
#include "documents/pdf_progress.h"
#include "parties/client_rules.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/message_bar.h"
#include "ui/write_outcome.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <vector>

namespace larkmend::billing {

namespace {

// Needs a live screen for the message, so the callers test their `QPointer` first. The reason goes
// to the console as well.
void sayDocumentFailed(QWidget* screen, std::exception_ptr error)
{
    const QString reason = ui::failureReason(error);
    platform::consoleLine(QStringLiteral("Error generating invoice PDF: ") + reason);
    ui::showMessage(screen, QStringLiteral("Could not make the invoice PDF: ") + reason, ui::Tone::Failure);
}

QCoro::Task<QByteArray> storedInvoiceDocument(QWidget* context, shell::AppScope& scope, data::Invoice invoice)
{
    auto reading = scope.businessData().getInvoiceItems(data::Id<data::Invoice>(invoice.id.value_or(0)));
    QList<data::InvoiceItem> items = co_await reading;
    auto finding = findBillJob(scope, invoice.companyId, invoice);
    std::optional<data::InwardEntry> job = co_await finding;
    // The bill is moved only here, after both reads have used it; the job lookup got its own copy.
    auto making = makeInvoiceDocument(context, scope, std::move(invoice), std::move(items), std::move(job));
    co_return co_await making;
}

} // namespace

QCoro::Task<std::optional<data::InwardEntry>> findBillJob(shell::AppScope& scope, qint64 companyId,
                                                          data::Invoice invoice)
{
    const data::CompanyId company(companyId);
    // The entry id takes precedence over the job ID text, and its result is final: a bill with
    // entry id 12 and a job ID looks up 12 only, even if that finds nothing.
    if (invoice.inwardId) {
        auto finding =
            scope.inwardEntries().lookupInwardEntryById(company, data::Id<data::InwardEntry>(*invoice.inwardId));
        co_return co_await finding;
    }
    if (invoice.jobId && !invoice.jobId->isEmpty()) {
        auto finding = scope.inwardEntries().lookupInwardEntryByJobId(company, *invoice.jobId);
        co_return co_await finding;
    }
    co_return std::nullopt;
}

QString invoiceFileName(const data::Invoice& invoice)
{
    return QStringLiteral("Invoice_%1.pdf").arg(invoice.invoiceNumber);
}

QString invoiceDocumentTitle(const data::Invoice& invoice)
{
    return QStringLiteral("Invoice %1").arg(invoice.invoiceNumber);
}

QCoro::Task<QByteArray> makeInvoiceDocument(QWidget* context, shell::AppScope& scope, data::Invoice invoice,
                                            QList<data::InvoiceItem> items, std::optional<data::InwardEntry> job)
{
    // A copy, so the document keeps the company it started with if another is opened during the
    // reads.
    const std::optional<data::Company> company = scope.session().currentCompany();
    if (!company)
        throw platform::AppError(QStringLiteral("No company is open."));
    const QPointer<QWidget> page(context);
    auto reading = jobs::readJobClient(data::CompanyId(company->id.value_or(0)), invoice.clientId);
    data::Client client = co_await reading;
    // The widget may have been destroyed while the client was read, and it is needed next as the
    // context of the progress display. The exception ends the work; an entry point whose screen is
    // gone then stays silent.
    if (!page)
        throw platform::AppError(QStringLiteral("The page was closed."));
    // A client record without an id still gets the open company's id.
    if (!client.id)
        client.companyId = company->id.value_or(0);
    // A reference to live state, so it is copied straight away, with no suspension in between.
    const QList<data::Product>& held = scope.businessData().allProducts();
    std::vector<data::Product> products(held.cbegin(), held.cend());
    std::vector<data::InvoiceItem> lines(items.cbegin(), items.cend());
    // The lambda moves the locals out, so it can run only once. Capturing by reference works
    // because they live in this coroutine's frame, which stays suspended until the build is done.
    auto building = runWithPdfProgress(context, [&] {
        return buildInvoicePdf(std::move(products), std::move(client), *company, invoice, std::move(lines),
                               std::move(job));
    });
    const QByteArray document = co_await building;
    co_return document;
}

QCoro::Task<void> previewInvoicePdf(QWidget* screen, shell::AppScope& scope, data::Invoice invoice)
{
    const QPointer<QWidget> page(screen);
    // Declared outside the `try` because the dialog is opened after it; the `catch` returns, so
    // the value is set whenever the dialog is reached.
    std::optional<QByteArray> document;
    try {
        // Passes a copy of the bill, since its number is needed afterwards for the file name and
        // the title.
        auto making = storedInvoiceDocument(screen, scope, invoice);
        document = co_await making;
    } catch (...) {
        if (page)
            sayDocumentFailed(page, std::current_exception());
        co_return;
    }
    if (page)
        showDocumentOutputDialog(page, scope.pcSettings(), invoiceFileName(invoice), *document,
                                 invoiceDocumentTitle(invoice));
}

QCoro::Task<void> shareInvoicePdf(QWidget* screen, shell::AppScope& scope, data::Invoice invoice)
{
    const QPointer<QWidget> page(screen);
    // Saving is inside the `try` too, so a failure there is reported the same way as one while
    // making the document.
    try {
        auto making = storedInvoiceDocument(screen, scope, invoice);
        const QByteArray document = co_await making;
        auto saving = savePdfWithFilePicker(page, document, invoiceFileName(invoice));
        co_await saving;
    } catch (...) {
        if (page)
            sayDocumentFailed(page, std::current_exception());
    }
}

} // namespace larkmend::billing
