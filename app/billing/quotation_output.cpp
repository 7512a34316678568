#include "billing/quotation_output.h"

#include "billing/quotation_document.h"
#include "data/business_data_state.h"
#include "data/clients_state.h"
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

void sayDocumentFailed(QWidget* screen, std::exception_ptr error)
{
    const QString reason = ui::failureReason(error);
    platform::consoleLine(QStringLiteral("Error generating quotation PDF: ") + reason);
    ui::showMessage(screen, QStringLiteral("Could not make the quotation PDF: ") + reason, ui::Tone::Failure);
}

} // namespace

QCoro::Task<QByteArray> makeQuotationDocument(QWidget* context, shell::AppScope& scope, data::Quotation quotation,
                                              std::optional<data::Client> client)
{
    data::BusinessDataState& businessData = scope.businessData();
    const std::optional<data::Company> company = scope.session().currentCompany();
    if (!company)
        throw platform::AppError(QStringLiteral("No company is open."));
    auto reading = businessData.getQuotationItems(data::Id<data::Quotation>(quotation.id.value_or(0)));
    QList<data::QuotationItem> items = co_await reading;
    QList<data::Product> products = businessData.allProducts();
    auto building = runWithPdfProgress(context, [&] {
        return buildQuotationPdf(std::move(products), std::move(client), *company, quotation, std::move(items));
    });
    const QByteArray document = co_await building;
    co_return document;
}

QCoro::Task<void> previewQuotationPdf(QWidget* screen, shell::AppScope& scope, data::Quotation quotation,
                                      std::optional<data::Client> client)
{
    const QPointer<QWidget> page(screen);
    std::optional<QByteArray> document;
    try {
        auto making = makeQuotationDocument(screen, scope, quotation, std::move(client));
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
    const std::optional<data::Client> client = jobs::findClient(scope.clients().allClients(), quotation.clientId);
    try {
        auto making = makeQuotationDocument(screen, scope, quotation, client);
        const QByteArray document = co_await making;
        auto saving = savePdfWithFilePicker(page, document, quotationFileName(quotation));
        co_await saving;
    } catch (...) {
        if (page)
            sayDocumentFailed(page, std::current_exception());
    }
}

} // namespace larkmend::billing
