#pragma once

#include "data/company_records.h"
#include "data/inward_entry.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace larkmend::shell {
class PcSettings;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::jobs {

// The four documents of a job as the jobs list and the job editor offer them: "Inward Slip" (inward), "Outward
// Slip" (outward), "QR Label Sticker" (qr_label) and "Barcode Label Sticker" (barcode_label). A choice calls
// `chosen` with its key.
QMenu* jobDocumentsMenu(QWidget* parent, std::function<void(const QString& key)> chosen);

// Builds the document of the key for the job and its client and offers it; a failed build is said in red on the
// screen and in one console line.
QCoro::Task<void> exportJobDocument(QWidget* screen, const shell::SessionState& session,
                                    const shell::PcSettings& pcSettings, data::InwardEntry job, data::Client client,
                                    QString key);

} // namespace larkmend::jobs
