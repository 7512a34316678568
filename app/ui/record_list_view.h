#pragma once

#include "ui/icons.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QLabel;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace larkmend::ui {

class Pager;
class ProgressCircle;

// The body of a list screen under its header and search box: one page of records over one table model, shown
//  - as a progress circle while the list loads,
//  - else as a table when the window is at least `breakWidth` wide, or as a column of cards when narrower,
//  - else, with no rows on the page, as the empty state (an icon over a title and a line of text);
// and beneath it the pager, shown while the list has entries. The view builds the cards and the table's widget
// cells anew from the model whenever the model resets, so the screen only describes one row.
class RecordListView : public QWidget {
    Q_OBJECT
public:
    // A widget for the model's row `row` (a card, or a table cell's buttons or chip), parented by the caller.
    using RowWidgetFactory = std::function<QWidget*(int row)>;

    RecordListView(QAbstractItemModel* model, int pageSize, int breakWidth, QWidget* parent = nullptr);

    // How the narrow layout shows a row. Without a factory the narrow layout shows the table too.
    void setCardFactory(RowWidgetFactory factory);
    // A widget in place of the text of the table's column `column` (action buttons, a chip).
    void setCellWidgetFactory(int column, RowWidgetFactory factory);
    void setEmptyState(Glyph glyph, const QString& title, const QString& text);

    void setLoading(bool loading);
    // The page shown, counted from 0 as the holders count, and the number of entries of the whole list.
    void setPage(int pageIndex, int totalCount);

    QTableView* table() const { return m_table; }
    Pager* pager() const { return m_pager; }
    bool showsTable() const;
    bool showsCards() const;
    bool showsEmptyState() const;
    bool showsLoading() const;
    // The cards of the page, in row order (the narrow layout's content).
    QList<QWidget*> cards() const;
    // Builds the cards and widget cells anew, as after a reset of the model: for a change they show that the
    // model does not report (a row's buttons disabled while its write runs).
    void rebuildRows();

signals:
    // The user asked for another page, counted from 0.
    void pageRequested(int pageIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showBody();
    bool isWide() const;

    QAbstractItemModel* m_model;
    const int m_breakWidth;
    bool m_loading = false;
    RowWidgetFactory m_cardFactory;
    QHash<int, RowWidgetFactory> m_cellFactories;

    QStackedWidget* m_body;
    QWidget* m_loadingPage;
    QTableView* m_table;
    QWidget* m_cardList;
    QVBoxLayout* m_cardLayout;
    QWidget* m_emptyPage;
    QLabel* m_emptyIcon;
    QLabel* m_emptyTitle;
    QLabel* m_emptyText;
    Pager* m_pager;
};

} // namespace larkmend::ui
