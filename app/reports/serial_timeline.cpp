/*
 * Turns the places where a serial number was seen into a dated list of events, and supplies the
 * colours, icons and export texts for them. A load reads the sightings from the repository,
 * converts each into one event with its wording already composed, and sorts them by moment. The
 * screen and the export then work from the same events, so both show the same titles and details.
 */
#include "reports/serial_timeline.h"

#include "data/date_time_text.h"
#include "reports/report_colors.h"
#include "ui/list_page.h"
#include "ui/theme.h"

#include <algorithm>

namespace larkmend::reports {

namespace {

using Kind = data::SerialSighting::Kind;

QString serialPartyName(const data::SerialSighting& sighting)
{
    return sighting.party.value_or(QStringLiteral("Unknown"));
}

SerialEvent serialEvent(const data::SerialSighting& sighting)
{
    const std::optional<data::DateTime> moment = data::parseDateTimeText(sighting.date);
    // An unreadable date keeps its event in the list with an invalid moment instead of dropping
    // the sighting.
    SerialEvent event{.kind = sighting.kind, .date = moment ? moment->moment : QDateTime()};
    switch (sighting.kind) {
    case Kind::Purchase:
        event.type = QStringLiteral("Purchase");
        event.title = QStringLiteral("Purchased Product: ") + sighting.productName;
        // A purchase without a party leaves the vendor blank, while sales and repair jobs say
        // "Unknown".
        event.subtitle =
            QStringLiteral("Vendor: %1 | Invoice: %2").arg(sighting.party.value_or(QString()), sighting.number);
        break;
    case Kind::Sale:
        event.type = QStringLiteral("Sale");
        event.title = QStringLiteral("Sold Product: ") + sighting.productName;
        event.subtitle = QStringLiteral("Client: %1 | Invoice: %2").arg(serialPartyName(sighting), sighting.number);
        break;
    case Kind::RepairJob:
        event.type = QStringLiteral("Repair Job");
        // The texts go to a single arg() call, which fills all places in one pass; with chained
        // calls, a "%2" inside an equipment name would be taken for a place to fill.
        event.title = QStringLiteral("Repair Job Received: %1 %2").arg(sighting.equipment, sighting.productNameModel);
        event.subtitle = QStringLiteral("Client: %1 | Job ID: %2 | Status: %3")
                             .arg(serialPartyName(sighting), sighting.number, sighting.status);
        break;
    }
    return event;
}

} // namespace

QString serialNeedle(const QString& query)
{
    return query.trimmed().toLower();
}

QList<SerialEvent> serialTimeline(const QList<data::SerialSighting>& sightings)
{
    QList<SerialEvent> events;
    events.reserve(sightings.size());
    for (const data::SerialSighting& sighting : sightings)
        events.append(serialEvent(sighting));
    // Qt orders an invalid date-time before every valid one and treats two invalid ones as equal,
    // so undated events come first, in the order they were read.
    std::stable_sort(events.begin(), events.end(),
                     [](const SerialEvent& a, const SerialEvent& b) { return a.date < b.date; });
    return events;
}

// The needle is taken by value so that the coroutine frame owns it while the read is suspended. It
// is passed on as it is, so the caller runs serialNeedle() first.
QCoro::Task<QList<SerialEvent>> loadSerialTimeline(data::CompanyId companyId, QString needle)
{
    const QList<data::SerialSighting> sightings =
        co_await data::OperationsReportRepository().serialSightings(companyId, needle);
    co_return serialTimeline(sightings);
}

QColor serialEventColor(Kind kind)
{
    switch (kind) {
    case Kind::Purchase:
        return ui::Theme::success;
    case Kind::Sale:
        return kReportBlue;
    case Kind::RepairJob:
        return kReportPurple;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return ui::Theme::mutedText;
}

ui::Glyph serialEventGlyph(Kind kind)
{
    switch (kind) {
    case Kind::Purchase:
        return ui::Glyph::ShoppingCart;
    case Kind::Sale:
        return ui::Glyph::Store;
    case Kind::RepairJob:
        return ui::Glyph::Handyman;
    }
    return ui::Glyph::Label;
}

QString serialExportTitle(const QString& fieldText)
{
    return QStringLiteral("Serial IMEI Tracking - ") + fieldText;
}

// Built once, on the first call. The order must match the cells that serialExportRows() puts in
// each line.
const QStringList& serialExportHeaders()
{
    static const QStringList headers{QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Title"),
                                     QStringLiteral("Details")};
    return headers;
}

QList<QStringList> serialExportRows(const QList<SerialEvent>& events)
{
    QList<QStringList> lines;
    lines.reserve(events.size());
    // The export carries the day without the time, and an empty cell when the date is invalid.
    for (const SerialEvent& event : events)
        lines.append(
            {event.date.isValid() ? ui::shownDay(event.date) : QString(), event.type, event.title, event.subtitle});
    return lines;
}

} // namespace larkmend::reports
