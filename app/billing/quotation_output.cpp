/*
 * Makes a quotation's PDF and either shows it in the output dialog or saves it through the file
 * picker. Both ways first read the client by id, then share makeQuotationDocument, which a caller
 * that already has the client can use directly. Errors rise as exceptions to the preview and share
 * functions, which report them only while their screen exists; they hold it in a QPointer because
 * it can be closed during a wait.
 */
#include "billing/quotation_output.h"

#include "billing/quotation_document.h"
#include "data/business_data_state.h"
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

namespace larkmend::billing {

namespace {

// The same reason goes to the console and to the message bar. Callers check first that the screen
// still exists.
void sayDocumentFailed(QWidget* screen, std::exception_ptr error)
{
    const QString reason = ui::failureReason(error);
    platform::consoleLine(QStringLiteral("Error generating quotation PDF: ") + reason);
    ui::showMessage(screen, QStringLiteral("Could not make the quotation PDF: ") + reason, ui::Tone::Failure);
}

// The document for the quotation's client as it stands, read by its id.
QCoro::Task<QByteArray> makeClientsQuotationDocument(QWidget* context, shell::AppScope& scope,
                                                     data::Quotation quotation)
{
    const std::optional<data::Company> company = scope.session().currentCompany();
    if (!company || !company->id)
        throw platform::AppError(QStringLiteral("No company is open."));
    const QPointer<QWidget> page(context);
    auto reading = jobs::readClient(data::CompanyId(*company->id), quotation.clientId);
    std::optional<data::Client> client = co_await reading;
    // The client read may outlast the page. This exception reaches a caller whose own QPointer to
    // the same widget is then null too, so closing the page shows no failure message.
    if (!page)
        throw platform::AppError(QStringLiteral("The page was closed."));
    auto making = makeQuotationDocument(context, scope, std::move(quotation), std::move(client));
    co_return co_await making;
}

} // namespace

QCoro::Task<QByteArray> makeQuotationDocument(QWidget* context, shell::AppScope& scope, data::Quotation quotation,
                                              std::optional<data::Client> client)
{
    data::BusinessDataState& businessData = scope.businessData();
    // Copied before the first wait, so the document carries the details of the company that was
    // open at the start even if another is opened while the items load.
    const std::optional<data::Company> company = scope.session().currentCompany();
    if (!company)
        throw platform::AppError(QStringLiteral("No company is open."));
    auto reading = businessData.getQuotationItems(data::Id<data::Quotation>(quotation.id.value_or(0)));
    QList<data::QuotationItem> items = co_await reading;
    QList<data::Product> products = businessData.allProducts();
    // The callback refers to this coroutine's locals and moves from them, so it can run only once,
    // and the task has to be awaited here while they still exist.
    auto building = runWithPdfProgress(context, [&] {
        return buildQuotationPdf(std::move(products), std::move(client), *company, quotation, std::move(items));
    });
    const QByteArray document = co_await building;
    co_return document;
}

QCoro::Task<void> previewQuotationPdf(QWidget* screen, shell::AppScope& scope, data::Quotation quotation)
{
    const QPointer<QWidget> page(screen);
    // Declared outside the try so that the dialog below is not covered by the catch: an error
    // there is not reported as a failure to make the PDF.
    std::optional<QByteArray> document;
    try {
        auto making = makeClientsQuotationDocument(screen, scope, quotation);
        document = co_await making;
    } catch (...) {
        if (page)
            sayDocumentFailed(page, std::current_exception());
        co_return;
    }
    if (!page)
        co_return;
    showDocumentOutputDialog(page, scope.pcSettings(), quotationFileName(quotation), *document,
                             quotationDocumentTitle(quotation));
}

QCoro::Task<void> shareQuotationPdf(QWidget* screen, shell::AppScope& scope, data::Quotation quotation)
{
    const QPointer<QWidget> page(screen);
    try {
        auto making = makeClientsQuotationDocument(screen, scope, quotation);
        const QByteArray document = co_await making;
        // Saving stays inside the try, unlike the dialog of the preview, so an exception from it
        // is reported with the same message.
        auto saving = savePdfWithFilePicker(page, document, quotationFileName(quotation));
        co_await saving;
    } catch (...) {
        if (page)
            sayDocumentFailed(page, std::current_exception());
    }
}

} // namespace larkmend::billing
