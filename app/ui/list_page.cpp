/*
 * Builds the frame that list screens share and keeps their tables' columns within the width at
 * hand. A screen makes its header row first, then hands it over with the widgets in between and
 * the list to be stacked. The column setup gives the table its resize modes and attaches a fitter,
 * which works the widths out at once and again at each resize of the table's viewport.
 */
#include "ui/list_page.h"

#include "ui/record_list_view.h"
#include "ui/theme.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace larkmend::ui {

QHBoxLayout* listPageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& buttons,
                            QWidget* parent)
{
    auto* heading = new QLabel(title, parent);
    heading->setObjectName(QStringLiteral("title"));
    heading->setFont(boldFont(heading->font(), 1.6));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* line = new QLabel(subtitle, parent);
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Theme::mutedText)));
        titles->addWidget(line);
    }
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addLayout(titles, 1);
    for (QWidget* button : buttons)
        header->addWidget(button, 0, Qt::AlignTop);
    return header;
}

void layOutListPage(QWidget* screen, QLayout* header, const QList<QWidget*>& between, RecordListView* list)
{
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(header);
    for (QWidget* widget : between)
        layout->addWidget(widget);
    layout->addWidget(list, 1);
}

namespace {

constexpr int kLeastStretchedWidth = 140;
constexpr double kLeastShare = 0.6;

// Keeps a list's columns within its width: while the set widths leave the stretched column less than its least
// width, the columns that may give way shrink together (to 60 % at most) and the kept ones stay whole, so that
// a money column is never pushed out of view. A table that scrolls sideways keeps the stretched column at its
// least width instead of squeezing it further.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView* table, QList<int> widths, int stretched, QList<int> kept, bool scrollsSideways)
        : QObject(table)
        , m_table(table)
        , m_viewport(table->viewport())
        , m_widths(std::move(widths))
        , m_stretched(stretched)
        , m_kept(std::move(kept))
        , m_scrollsSideways(scrollsSideways)
    {
        // The viewport is watched rather than the table, since its width also changes when a
        // vertical scroll bar comes or goes.
        m_viewport->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_viewport)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    // Each run starts from m_widths, not from the widths on screen, so shrinking does not build
    // up, and a width the user dragged lasts until the next resize.
    void fit()
    {
        int keptWidth = 0;
        int givingWidth = 0;
        for (int column = 0; column < m_widths.size(); ++column) {
            if (column == m_stretched || m_table->isColumnHidden(column))
                continue;
            (m_kept.contains(column) ? keptWidth : givingWidth) += m_widths.at(column);
        }
        // With a viewport of 640, 200 kept and 400 giving, the room is 300 and the share 0.75, so
        // a column of 100 gets 75. At 500 the room is 160, and the share of 0.4 is raised to 0.6.
        const int room = m_viewport->width() - kLeastStretchedWidth - keptWidth;
        const double share = givingWidth > 0 ? std::clamp(double(room) / givingWidth, kLeastShare, 1.0) : 1.0;
        for (int column = 0; column < m_widths.size(); ++column) {
            if (column != m_stretched)
                m_table->setColumnWidth(column, m_kept.contains(column) ? m_widths.at(column)
                                                                        : int(m_widths.at(column) * share));
        }
        if (!m_scrollsSideways)
            return;
        // A negative rest, such as 160 of room less 240 taken, leaves the stretched column short
        // of its least width. It then has to leave Stretch mode, in which the header sets the
        // width itself, before its width can be set.
        const bool fits = room - int(givingWidth * share) >= 0;
        m_table->horizontalHeader()->setSectionResizeMode(m_stretched,
                                                          fits ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (!fits)
            m_table->setColumnWidth(m_stretched, kLeastStretchedWidth);
    }

    QTableView* m_table;
    QWidget* m_viewport;
    QList<int> m_widths;
    int m_stretched;
    QList<int> m_kept;
    bool m_scrollsSideways;
};

} // namespace

void setListColumns(QTableView* table, const QList<int>& widths, int stretched, const QList<int>& kept,
                    bool scrollsSideways)
{
    table->verticalHeader()->setDefaultSectionSize(44);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(stretched, QHeaderView::Stretch);
    header->setTextElideMode(Qt::ElideRight);
    table->setTextElideMode(Qt::ElideRight);
    // The table owns the fitter as its child. It comes after the resize modes because its first
    // fit may switch the stretched column to Interactive, which the calls above would undo.
    new ColumnFitter(table, widths, stretched, kept, scrollsSideways);
}

QString shownDay(const QDateTime& moment)
{
    // Local time comes before the date: 20:00 UTC on 4 March is already 05 Mar at UTC+5:30. The C
    // locale keeps the month names English whatever the system's language.
    return QLocale::c().toString(moment.toLocalTime().date(), QStringLiteral("dd MMM yyyy"));
}

} // namespace larkmend::ui
