/*
 * Lets the user enter a serial number and shows where that unit turned up as a painted timeline
 * that can be exported. The button and the Return key both lead to track(), which stores the
 * cleaned query and starts a load; the loader searches for the stored query and hands its events
 * to present(). That method replaces m_events, which the list model, the delegate and the export
 * rows all read through lambdas. A stack of three pages shows nothing, the timeline or the "no
 * history" text, depending on the events and the field.
 */
#include "reports/serial_tracking_screen.h"

#include "reports/report_catalog.h"
#include "reports/report_table.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/page_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

// One entry of the timeline: the day in bold over its time, right-aligned in a column 120 wide; the kind's icon in
// a circle, joined by a line to the next entry's circle; the type's chip, the title in bold and the details.
class SerialTimelineDelegate : public QStyledItemDelegate {
public:
    using Events = std::function<const QList<SerialEvent>&()>;

    // Takes an accessor and not a list, so each paint reads the screen's current events.
    SerialTimelineDelegate(Events events, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_events(std::move(events))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Must stay the same for every row, because the view is set to uniform item sizes. The
        // lowest text ends at 72, which leaves 16 before the next entry.
        return {option.rect.width(), 88};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QList<SerialEvent>& events = m_events();
        // The events are replaced before the model is told, so a paint in between could ask for a
        // row the new list no longer has.
        if (index.row() >= events.size())
            return;
        const SerialEvent& event = events.at(index.row());
        const QRect cell = option.rect;
        const QColor colour = serialEventColor(event.kind);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);

        constexpr int kDayColumn = 120;
        constexpr int kCircle = 36;
        QFont bold = option.font;
        bold.setBold(true);
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        // The C locale gives English month names and AM or PM whatever the system's language.
        const QLocale c = QLocale::c();
        painter->setFont(bold);
        painter->setPen(ui::Theme::text);
        painter->drawText(QRect(cell.left(), cell.top() + 10, kDayColumn, 20), Qt::AlignRight | Qt::AlignVCenter,
                          event.date.isValid() ? c.toString(event.date.date(), QStringLiteral("dd MMM yyyy"))
                                               : QString());
        painter->setFont(small);
        painter->setPen(ui::Theme::mutedText);
        painter->drawText(QRect(cell.left(), cell.top() + 30, kDayColumn, 18), Qt::AlignRight | Qt::AlignVCenter,
                          event.date.isValid() ? c.toString(event.date.time(), QStringLiteral("hh:mm AP")) : QString());

        // The circle begins 16 right of the day column and 8 below the cell's top; the connecting
        // line relies on that 8.
        const QRectF circle(cell.left() + kDayColumn + 16, cell.top() + 8, kCircle, kCircle);
        // The line to the next entry: none below the last.
        if (index.row() + 1 < events.size()) {
            // The line runs past this cell to the top of the next circle: a cell from 0 to 87
            // draws it to 87 + 9 = 96, and the next cell starts at 88 with its circle 8 lower. The
            // delegate fills no background, so painting the next row does not cover the line's
            // end.
            painter->setPen(QPen(ui::Theme::border, 2));
            painter->drawLine(QPointF(circle.center().x(), circle.bottom()),
                              QPointF(circle.center().x(), cell.bottom() + 9));
        }
        // A 15 percent tint of the kind's colour, used for both the circle and the chip behind the
        // type.
        QColor tint = colour;
        tint.setAlphaF(0.15);
        painter->setPen(QPen(colour, 1.5));
        painter->setBrush(tint);
        painter->drawEllipse(circle);
        ui::drawGlyph(*painter, circle.adjusted(8, 8, -8, -8), serialEventGlyph(event.kind), colour);

        // The text starts 120 + 16 + 36 + 16 = 188 from the cell's left edge. In a cell 800 wide,
        // right() is 799 and the text gets 799 - 188 - 8 = 603; below about 200 the width is held
        // at 0.
        const int textLeft = int(circle.right()) + 16;
        const int textWidth = std::max(0, cell.right() - textLeft - 8);
        painter->setFont(small);
        const QFontMetrics chipMetrics(small);
        // The chip is as wide as its text plus 8 on either side; the radius of 10 is half its
        // height, which makes the ends fully round.
        const QRectF chip(textLeft, cell.top() + 6, chipMetrics.horizontalAdvance(event.type) + 16, 20);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(chip, 10, 10);
        painter->setPen(colour);
        painter->drawText(chip, Qt::AlignCenter, event.type);
        painter->setFont(bold);
        painter->setPen(ui::Theme::text);
        const QFontMetrics boldMetrics(bold);
        painter->drawText(QRect(textLeft, cell.top() + 30, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          boldMetrics.elidedText(event.title, Qt::ElideRight, textWidth));
        painter->setFont(option.font);
        painter->setPen(ui::Theme::mutedText);
        painter->drawText(QRect(textLeft, cell.top() + 52, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(event.subtitle, Qt::ElideRight, textWidth));
        painter->restore();
    }

private:
    Events m_events;
};

} // namespace

SerialTrackingScreen::SerialTrackingScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("Serial/IMEI Tracking"), parent)
    , m_field(new QLineEdit(this))
    , m_track(new QPushButton(QStringLiteral("Track Lifecycle"), this))
    , m_result(new QStackedWidget(this))
    , m_timeline(new QListView(this))
    , m_noHistory(new QLabel(QStringLiteral("No lifecycle history found for this Serial/IMEI."), this))
{
    // Given as lambdas so that rows and title are worked out when they are called; at this point
    // there are no events and the field is empty.
    setExport(
        serialExportHeaders(), [this] { return serialExportRows(m_events); },
        [this] { return serialExportTitle(m_field->text()); });

    auto* searchRow = new QWidget(this);
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    m_field->setObjectName(QStringLiteral("serialField"));
    m_field->setPlaceholderText(QStringLiteral("Enter Serial Number or IMEI"));
    m_field->setAccessibleName(QStringLiteral("Enter Serial Number or IMEI"));
    m_track->setObjectName(QStringLiteral("trackLifecycle"));
    row->addWidget(m_field, 1);
    row->addWidget(m_track);
    addHeader(searchRow);
    connect(m_track, &QPushButton::clicked, this, [this] { track(m_field->text()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { track(m_field->text()); });
    // Typing starts no search and leaves the events alone; it only chooses the page again, since
    // that choice depends on whether the field is empty.
    connect(m_field, &QLineEdit::textChanged, this, &SerialTrackingScreen::showResult);

    m_timeline->setObjectName(QStringLiteral("serialTimeline"));
    // Model and delegate read the same list, so a row number means the same event to both. The
    // delegate paints the entry itself, and the column's text gives the model a plain title for
    // it.
    m_timeline->setModel(new ui::RecordTableModel<SerialEvent>(
        this, &SerialTrackingScreen::eventsChanged, [this]() -> const auto& { return m_events; },
        {{.title = QStringLiteral("Event"), .text = [](const SerialEvent& event) { return event.title; }}},
        m_timeline));
    m_timeline->setItemDelegate(
        new SerialTimelineDelegate([this]() -> const QList<SerialEvent>& { return m_events; }, m_timeline));
    m_timeline->setSelectionMode(QAbstractItemView::NoSelection);
    m_timeline->setFrameShape(QFrame::NoFrame);
    m_timeline->setUniformItemSizes(true);
    m_noHistory->setObjectName(QStringLiteral("noHistory"));
    m_noHistory->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noHistory->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    // The order of these three calls fixes the indexes that showResult() uses: 0 blank, 1 the
    // timeline's card, 2 the "no history" text.
    m_result->addWidget(new QWidget(m_result));
    m_result->addWidget(reportTableCard({m_timeline}, m_result));
    m_result->addWidget(m_noHistory);

    setColumnBody()->addWidget(m_result, 1);

    // The loader reads m_needle when it runs, so the needle has to be in place before load() is
    // called.
    setLoader<QList<SerialEvent>>([this](data::CompanyId company) { return loadSerialTimeline(company, m_needle); },
                                  [this](QList<SerialEvent> events) { present(std::move(events)); });
    // Sets the starting state by the same path as a finished load: no events, a blank page and the
    // export button disabled.
    present({});
}

QWidget* SerialTrackingScreen::shownResult() const
{
    return m_result->currentWidget();
}

// A query of nothing but spaces is ignored, and the result on show stays. The needle is kept apart
// from the field, so text typed later does not change what a repeated load looks for.
void SerialTrackingScreen::track(const QString& query)
{
    const QString needle = serialNeedle(query);
    if (needle.isEmpty())
        return;
    m_needle = needle;
    load();
}

// m_events is replaced first because the steps after it read it: the page choice, the export
// button and whoever listens to eventsChanged.
void SerialTrackingScreen::present(QList<SerialEvent> events)
{
    m_events = std::move(events);
    showResult();
    exportButton()->setEnabled(!m_events.isEmpty());
    emit eventsChanged();
}

void SerialTrackingScreen::showResult()
{
    // The timeline; without events, the text when the field holds one, else nothing.
    m_result->setCurrentIndex(!m_events.isEmpty() ? 1 : m_field->text().isEmpty() ? 0 : 2);
}

namespace {
// Runs during static initialisation and files this screen under the same Report value by which a
// hub card names its report.
const bool serialTrackingRegistered =
    registerReportPage(Report::SerialTracking, &shell::makeScreen<SerialTrackingScreen>);
} // namespace

} // namespace larkmend::reports
