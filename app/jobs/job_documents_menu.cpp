/*
 * Builds the popup menu offering a job's printable documents and runs the export the user picks.
 * The menu reports a choice as a short key through a callback, and exportJobDocument turns that
 * key into a call to the slip, QR label or barcode label exporter. Exceptions from the exporters
 * end here as a message and a console line, so the caller needs no error handling for them.
 */
#include "jobs/job_documents_menu.h"

#include "jobs/job_label.h"
#include "jobs/job_slip.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "ui/message_bar.h"
#include "ui/write_outcome.h"

#include <QMenu>
#include <QPointer>

namespace larkmend::jobs {

QMenu* jobDocumentsMenu(QWidget* parent, std::function<void(const QString& key)> chosen)
{
    auto* menu = new QMenu(parent);
    const QList<std::pair<QString, QString>> entries{
        {QStringLiteral("Inward Slip"), QStringLiteral("inward")},
        {QStringLiteral("Outward Slip"), QStringLiteral("outward")},
        {QStringLiteral("QR Label Sticker"), QStringLiteral("qr_label")},
        {QStringLiteral("Barcode Label Sticker"), QStringLiteral("barcode_label")},
    };
    for (const auto& [text, key] : entries) {
        QAction* action = menu->addAction(text);
        action->setData(key);
        // The key is copied into the lambda because the entries list is gone once this function
        // returns, long before anyone clicks. Using the menu as context ends the connection with
        // it.
        QObject::connect(action, &QAction::triggered, menu, [chosen, key = key] { chosen(key); });
    }
    return menu;
}

QCoro::Task<void> exportJobDocument(QWidget* screen, const shell::SessionState& session,
                                    const shell::PcSettings& pcSettings, data::InwardEntry job, data::Client client,
                                    QString key)
{
    // The screen may be closed while an export is suspended. This pointer then turns null, where
    // the raw parameter would dangle in the catch block.
    const QPointer<QWidget> page(screen);
    try {
        // Both slips share one exporter, told apart by its last argument: "inward" passes false,
        // "outward" passes true. A key that matches no branch ends quietly without a document.
        if (key == QLatin1String("inward") || key == QLatin1String("outward")) {
            auto exporting = exportJobSlip(screen, session, pcSettings, job, client, key == QLatin1String("outward"));
            co_await exporting;
        } else if (key == QLatin1String("qr_label")) {
            auto exporting = exportQrLabels(screen, pcSettings, job, client);
            co_await exporting;
        } else if (key == QLatin1String("barcode_label")) {
            auto exporting = exportBarcodeLabels(screen, pcSettings, job, client);
            co_await exporting;
        }
    } catch (...) {
        const QString reason = ui::failureReason(std::current_exception());
        platform::consoleLine(QStringLiteral("Error generating PDF: ") + reason);
        ui::showMessage(page, QStringLiteral("Error generating PDF: ") + reason, ui::Tone::Failure);
    }
}

} // namespace larkmend::jobs
