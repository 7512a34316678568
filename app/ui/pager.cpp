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

// The pages that the buttons show: all of them up to five; else the first, the last and the three around the
// current page, so that either end of a long list is one press away.
QList<int> pageWindow(int page, int pageCount)
{
    QList<int> pages;
    if (pageCount <= kPageButtons) {
        for (int each = 1; each <= pageCount; ++each)
            pages.append(each);
        return pages;
    }
    const int middle = std::clamp(page, 3, pageCount - 2);
    return {1, middle - 1, middle, middle + 1, pageCount};
}

QToolButton* arrowButton(Qt::ArrowType arrow, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    return button;
}

} // namespace

Pager::Pager(int pageSize, QWidget* parent)
    : QWidget(parent)
    , m_pageSize(pageSize)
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
    return (m_totalCount + m_pageSize - 1) / m_pageSize;
}

void Pager::setPage(int page, int totalCount, int rowsShown)
{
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
    m_window = pageWindow(m_page, pageCount());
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
    const bool windowed = m_window.size() == kPageButtons && m_window.last() > kPageButtons;
    m_gapAfterFirst->setVisible(windowed && m_window.at(1) > 2);
    m_gapBeforeLast->setVisible(windowed && m_window.at(kPageButtons - 2) < m_window.last() - 1);
}

} // namespace larkmend::ui
