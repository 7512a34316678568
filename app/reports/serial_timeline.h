#pragma once

#include "data/operations_report_repository.h"
#include "data/record_id.h"
#include "ui/icons.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::reports {

// One moment in the life of a unit: a purchase, a sale or a repair job.
struct SerialEvent {
    data::SerialSighting::Kind kind = data::SerialSighting::Kind::Purchase;
    // Invalid when the stored date does not read as one.
    QDateTime date;
    // "Purchase", "Sale" or "Repair Job".
    QString type;
    QString title;
    QString subtitle;
};

// What a query looks for: its text without surrounding spaces, lower-cased; empty when only spaces were typed,
// and then nothing is searched. The text is never split into words.
QString serialNeedle(const QString& query);

// The sightings as a timeline, oldest first (sightings of the same moment keep their order).
QList<SerialEvent> serialTimeline(const QList<data::SerialSighting>& sightings);

// The timeline of every unit whose serial contains the needle, from one read.
QCoro::Task<QList<SerialEvent>> loadSerialTimeline(data::CompanyId companyId, QString needle);

// The kind's colour and icon: green for a purchase, blue for a sale, purple for a repair job.
QColor serialEventColor(data::SerialSighting::Kind kind);
ui::Glyph serialEventGlyph(data::SerialSighting::Kind kind);

// "Serial IMEI Tracking - " and the field's text as it stands.
QString serialExportTitle(const QString& fieldText);
const QStringList& serialExportHeaders();
QList<QStringList> serialExportRows(const QList<SerialEvent>& events);

} // namespace larkmend::reports
