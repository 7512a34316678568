#include "ui/record_list_view.h"

#include "ui/pager.h"
#include "ui/progress_circle.h"
#include "ui/theme.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace larkmend::ui {

namespace {

constexpr int kEmptyIconSize = 64;
constexpr int kLoadingProgressDiameter = 40;

QWidget* centred(QWidget* content, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

} // namespace

RecordListView::RecordListView(QAbstractItemModel* model, int pageSize, int breakWidth, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_breakWidth(breakWidth)
    , m_body(new QStackedWidget(this))
    , m_table(new QTableView(this))
    , m_cardList(new QWidget(this))
    , m_cardLayout(new QVBoxLayout(m_cardList))
    , m_emptyIcon(new QLabel(this))
    , m_emptyTitle(new QLabel(this))
    , m_emptyText(new QLabel(this))
    , m_pager(new Pager(pageSize, this))
{
    m_loadingPage = centred(new ProgressCircle(kLoadingProgressDiameter, this), this);
    m_loadingPage->setObjectName(QStringLiteral("listLoading"));

    m_table->setObjectName(QStringLiteral("recordTable"));
    m_table->setModel(model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    // Tab walks the rows' buttons and then leaves the table, as everywhere else; with the view's own Tab
    // navigation it would only move the (unshown) current cell and keep the focus on the button.
    m_table->setTabKeyNavigation(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Rows measured while the table is still hidden (the first row of an empty list) come out a few pixels
    // high; a row is never lower than its row buttons.
    m_table->verticalHeader()->setMinimumSectionSize(36);
    // Columns as wide as their content, the last one taking what is left: the table fills its space and
    // scrolls sideways when the content is wider.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_cardList->setObjectName(QStringLiteral("cardList"));
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(8);
    m_cardLayout->addStretch();
    auto* cardScroll = new QScrollArea(this);
    cardScroll->setObjectName(QStringLiteral("cardScroll"));
    cardScroll->setWidgetResizable(true);
    cardScroll->setFrameShape(QFrame::NoFrame);
    cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardScroll->setWidget(m_cardList);

    auto* emptyColumn = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(emptyColumn);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Theme::mutedText)));
    emptyLayout->addWidget(m_emptyIcon);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(m_emptyText);
    m_emptyPage = centred(emptyColumn, this);
    m_emptyPage->setObjectName(QStringLiteral("emptyState"));

    m_body->addWidget(m_loadingPage);
    m_body->addWidget(m_table);
    m_body->addWidget(cardScroll);
    m_body->addWidget(m_emptyPage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_pager);

    connect(m_pager, &Pager::pageRequested, this, [this](int page) { emit pageRequested(page - 1); });
    connect(model, &QAbstractItemModel::modelReset, this, &RecordListView::rebuildRows);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordListView::rebuildRows);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordListView::rebuildRows);
    rebuildRows();
}

void RecordListView::setCardFactory(RowWidgetFactory factory)
{
    m_cardFactory = std::move(factory);
    rebuildRows();
}

void RecordListView::setCellWidgetFactory(int column, RowWidgetFactory factory)
{
    m_cellFactories.insert(column, factory);
    rebuildRows();
}

void RecordListView::setEmptyState(Glyph glyph, const QString& title, const QString& text)
{
    m_emptyIcon->setPixmap(glyphIcon(glyph, Theme::mutedText).pixmap(kEmptyIconSize, kEmptyIconSize));
    m_emptyTitle->setText(title);
    m_emptyText->setText(text);
}

void RecordListView::setLoading(bool loading)
{
    m_loading = loading;
    showBody();
}

void RecordListView::setPage(int pageIndex, int totalCount)
{
    m_pager->setPage(pageIndex + 1, totalCount, m_model->rowCount());
}

bool RecordListView::showsTable() const
{
    return m_body->currentWidget() == m_table;
}

bool RecordListView::showsCards() const
{
    return m_body->currentIndex() == 2;
}

bool RecordListView::showsEmptyState() const
{
    return m_body->currentWidget() == m_emptyPage;
}

bool RecordListView::showsLoading() const
{
    return m_body->currentWidget() == m_loadingPage;
}

QList<QWidget*> RecordListView::cards() const
{
    QList<QWidget*> cards;
    for (int i = 0; i < m_cardLayout->count(); ++i)
        if (QWidget* card = m_cardLayout->itemAt(i)->widget())
            cards.append(card);
    return cards;
}

void RecordListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showBody();
}

void RecordListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showBody();
}

bool RecordListView::isWide() const
{
    return window()->width() >= m_breakWidth;
}

// A page holds a few rows, so its widgets are rebuilt whole rather than kept in step row by row.
void RecordListView::rebuildRows()
{
    for (QWidget* card : cards())
        delete card;
    const int rows = m_model->rowCount();
    if (m_cardFactory)
        for (int row = 0; row < rows; ++row)
            m_cardLayout->insertWidget(row, m_cardFactory(row));
    for (auto cell = m_cellFactories.cbegin(); cell != m_cellFactories.cend(); ++cell) {
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m_model->index(row, cell.key());
            // The view lets go of the widget it replaces but leaves it alive, and shown where the rows were
            // first laid out: it goes here.
            const QPointer<QWidget> replaced = m_table->indexWidget(index);
            m_table->setIndexWidget(index, cell.value()(row));
            if (replaced) {
                replaced->hide();
                replaced->deleteLater();
            }
        }
    }
    showBody();
}

void RecordListView::showBody()
{
    QWidget* body = m_emptyPage;
    if (m_loading)
        body = m_loadingPage;
    else if (m_model->rowCount() > 0)
        body = isWide() || !m_cardFactory ? static_cast<QWidget*>(m_table) : m_body->widget(2);
    m_body->setCurrentWidget(body);
}

} // namespace larkmend::ui
