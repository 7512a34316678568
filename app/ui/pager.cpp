/*
 * Shows which part of a paged list is on screen and turns clicks into requests for another page. A
 * click changes nothing here: it emits pageRequested, and the bar moves on when setPage brings the
 * new page, total and row count. From these setPage writes the summary, enables the arrows and has
 * showPageButtons ask the numbering function which pages the fixed row of buttons stands for. That
 * list, m_window, is shared with the click handlers, which look up their page in it.
 */
#include "ui/pager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace larkmend::ui {

namespace {

constexpr int kPageButtons = 5;

QToolButton* arrowButton(Qt::ArrowType arrow, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    return button;
}

QList<int> endsAndMiddlePages(int page, int pageCount)
{
    QList<int> pages;
    if (pageCount <= kPageButtons) {
        for (int each = 1; each <= pageCount; ++each)
            pages.append(each);
        return pages;
    }
    // More than five pages here, so the lower bound stays below the upper one, as clamp requires.
    // The bounds keep the middle three clear of the first and last page: page 6 of 7 gives 1, 4,
    // 5, 6, 7, and page 1 of 10 gives 1, 2, 3, 4, 10.
    const int middle = std::clamp(page, 3, pageCount - 2);
    return {1, middle - 1, middle, middle + 1, pageCount};
}

} // namespace

Pager::Pager(int pageSize, QWidget* parent)
    : Pager(pageSize, &endsAndMiddlePages, parent)
{
}

Pager::Pager(int pageSize, PageNumbers numbers, QWidget* parent)
    : QWidget(parent)
    , m_pageSize(pageSize)
    , m_numbers(numbers)
    , m_summary(new QLabel(this))
    , m_previous(arrowButton(Qt::LeftArrow, QStringLiteral("previousPage"), this))
    , m_next(arrowButton(Qt::RightArrow, QStringLiteral("nextPage"), this))
    , m_gapAfterFirst(new QLabel(QStringLiteral("…"), this))
    , m_gapBeforeLast(new QLabel(QStringLiteral("…"), this))
{
    m_gapAfterFirst->setObjectName(QStringLiteral("pageGap"));
    m_gapBeforeLast->setObjectName(QStringLiteral("pageGap"));
    m_summary->setObjectName(QStringLiteral("pagerSummary"));
    connect(m_previous, &QToolButton::clicked, this, [this] { emit pageRequested(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { emit pageRequested(m_page + 1); });

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(m_summary);
    layout->addStretch();
    layout->addWidget(m_previous);
    for (int i = 0; i < kPageButtons; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("pageButton"));
        // Captures the button's position, not a page number: setPage renumbers the buttons, and a
        // click must ask for the number shown at that moment.
        connect(button, &QPushButton::clicked, this, [this, i] { emit pageRequested(m_window.value(i)); });
        m_pageButtons.append(button);
        if (i == kPageButtons - 1)
            layout->addWidget(m_gapBeforeLast);
        layout->addWidget(button);
        if (i == 0)
            layout->addWidget(m_gapAfterFirst);
    }
    layout->addWidget(m_next);
    hide();
}

int Pager::pageCount() const
{
    // Rounds up: 41 entries at 20 a page give 60 / 20 = 3, and an empty list gives 0.
    return (m_totalCount + m_pageSize - 1) / m_pageSize;
}

void Pager::setPage(int page, int totalCount, int rowsShown)
{
    // Stored first, since pageCount() and showPageButtons() below work from these fields.
    m_page = page;
    m_totalCount = totalCount;
    const int offset = (page - 1) * m_pageSize;
    m_summary->setText(QStringLiteral("Showing ") + QString::number(offset + 1) + QStringLiteral("-") +
                       QString::number(offset + rowsShown) + QStringLiteral(" of ") + QString::number(totalCount) +
                       QStringLiteral(" entries"));
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < pageCount());
    showPageButtons();
    setVisible(totalCount > 0);
}

void Pager::showPageButtons()
{
    m_window = m_numbers(m_page, pageCount()).mid(0, kPageButtons);
    for (int i = 0; i < m_pageButtons.size(); ++i) {
        QPushButton* button = m_pageButtons[i];
        button->setVisible(i < m_window.size());
        if (i >= m_window.size())
            continue;
        button->setText(QString::number(m_window[i]));
        // The current page is drawn filled; the style sheet sees the change only on a new polish.
        button->setProperty("current", m_window[i] == m_page);
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    // "…" stands where pages are left out between the first or last page and those around the current one.
    const auto leftOutBetween = [this](int left) {
        return left + 1 < m_window.size() && m_window.at(left + 1) > m_window.at(left) + 1;
    };
    // With 1, 2, 3, 4, 10 only the second gap shows: 2 follows 1 directly, but 10 is beyond 4 + 1.
    m_gapAfterFirst->setVisible(leftOutBetween(0));
    m_gapBeforeLast->setVisible(m_window.size() == kPageButtons && leftOutBetween(kPageButtons - 2));
}

} // namespace larkmend::ui
