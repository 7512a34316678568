#pragma once

#include "data/stock_records.h"
#include "inventory/product_rules.h"
#include "shell/app_scope.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace larkmend::ui {
class SearchField;
class SummaryCards;
} // namespace larkmend::ui

namespace larkmend::inventory {

class ProductTableModel;

// The products and their stock: summary cards, search and filters over every product of the company, the
// table (on a narrow window a list of cards over the same rows), and the product form, the category and
// location dialogs and the product delete.
class ProductsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductsScreen(shell::AppScope& scope, QWidget* parent = nullptr);
    ~ProductsScreen() override;

    const ProductFilter& filter() const { return m_filter; }
    // The products the filter lets through, as the table shows them.
    const QList<data::Product>& shownProducts() const { return m_shown; }

    // The actions of the page, as its buttons start them.
    QCoro::Task<void> addProduct();
    QCoro::Task<void> editProduct(data::Product product);
    QCoro::Task<void> deleteProduct(data::Product product);

signals:
    void shownProductsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void applyFilter();
    // The table, the cards or the empty state, as the rows and the window's width ask.
    void showList();
    void placeFilters(int width);
    QCoro::Task<void> openMasterList(bool categories);
    QCoro::Task<void> saveProduct(std::optional<data::Product> edited, ProductFormValues values);

    shell::SessionState& m_session;
    data::BusinessDataState& m_businessData;
    ProductFilter m_filter;
    QList<data::Product> m_shown;
    int m_filterLayoutWidth = -1;

    ui::SummaryCards* m_cards;
    ui::SearchField* m_search;
    QComboBox* m_categoryFilter;
    QComboBox* m_locationFilter;
    QCheckBox* m_lowStockOnly;
    QGridLayout* m_filterGrid;
    QStackedWidget* m_body;
    QTableView* m_table;
    QListView* m_cardList;
    QWidget* m_emptyState = nullptr;
    ProductTableModel* m_model;
    QPushButton* m_addButton;
    QGridLayout* m_header;
    QWidget* m_headerButtons;
};

} // namespace larkmend::inventory
