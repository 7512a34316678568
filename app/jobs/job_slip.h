#pragma once

#include "data/records.h"
#include "platform/pdf/pdf_document.h"
#include "platform/sqlite/row.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace larkmend::shell {
class PcSettings;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::jobs {

// The two slips of a repair job: the inward receipt the customer takes when the device is booked in, and the
// delivery challan that goes with the device when it is handed back. Both read the job in its row-map form
// (InwardEntry::toRow), so that a key a caller leaves out prints as absent.
enum class JobSlipKind { Inward, Outward };

// The problems part of both slips: a numbered table of the problems and the description under it, or "None".
// A problems text that is not JSON is one problem; JSON of another shape than a list gives no problems.
platform::pdf::ElementPtr buildProblemsTable(const std::optional<QString>& problems,
                                             const std::optional<QString>& description);
// The accessories part of the inward slip: a numbered table of component and remarks, or "None". A text that is
// not JSON is printed as it stands; JSON of another shape than an object is "None".
platform::pdf::ElementPtr buildComponentsTable(const std::optional<QString>& components);
// A section title: 12 pt bold in the header's blue, 4 pt of space under it.
platform::pdf::ElementPtr slipSectionTitle(const QString& title);
// Two "label: value" lines side by side, each in its half of the width.
platform::pdf::ElementPtr slipFieldPair(const QString& label1, const QString& value1, const QString& label2,
                                        const QString& value2);

// The summary the slip's QR code carries, one "Name: value" line each.
QString jobSlipQrText(JobSlipKind kind, const data::Client& client, const sqlite::Row& job);

// The slip's pages, and its PDF built on the calling thread.
platform::pdf::PageFlow jobSlipDocument(JobSlipKind kind, const data::Client& client, const data::Company& company,
                                        const sqlite::Row& job);
QByteArray jobSlipPdfBytes(JobSlipKind kind, const data::Client& client, const data::Company& company,
                           const sqlite::Row& job);

// The slips laid out and written on a worker thread.
QCoro::Task<QByteArray> buildInwardSlip(data::Client client, data::Company company, sqlite::Row job);
QCoro::Task<QByteArray> buildOutwardSlip(data::Client client, data::Company company, sqlite::Row job);

// Builds the job's slip for the current company and offers it as "Inward_<job_id>.pdf" ("Inward Slip") or
// "Outward_<job_id>.pdf" ("Outward Slip"). Returns once the output dialog is open; nothing is offered when
// the screen went away meanwhile. A failed build reaches the caller.
QCoro::Task<void> exportJobSlip(QWidget* screen, const shell::SessionState& session,
                                const shell::PcSettings& pcSettings, data::InwardEntry job, data::Client client,
                                bool outward);

} // namespace larkmend::jobs
