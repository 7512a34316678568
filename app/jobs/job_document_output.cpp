#include "jobs/job_document_output.h"

#include "documents/document_output.h"
#include "documents/pdf_progress.h"

#include <QPointer>
#include <QWidget>

namespace larkmend::jobs {

std::optional<QString> jobMapText(const sqlite::Row& job, const QString& key)
{
    if (job.isNull(key))
        return std::nullopt;
    return job.value(key).toString();
}

QCoro::Task<void> offerJobDocument(QWidget* screen, const shell::PcSettings& pcSettings,
                                   std::function<QCoro::Task<QByteArray>()> build, QString fileName, QString title)
{
    const QPointer<QWidget> page(screen);
    QCoro::Task<QByteArray> building = billing::runWithPdfProgress(screen, std::move(build));
    const QByteArray document = co_await building;
    // A page that went away meanwhile took its generation's state with it: the document is dropped.
    if (!page)
        co_return;
    billing::showDocumentOutputDialog(page, pcSettings, fileName, document, title);
}

} // namespace larkmend::jobs
