#pragma once

#include "inventory/purchase_rules.h"
#include "shell/app_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace larkmend::ui {
class RecordListView;
class SearchField;
class SummaryCards;
} // namespace larkmend::ui

namespace larkmend::inventory {

// The company's purchases, one entry per bill: the figures of what the search finds, a page of ten entries
// (a table from 900 logical pixels, cards below) with edit and delete, and the action that records a new
// purchase. Drawn from the purchases the business data holds; it reads nothing of its own.
class PurchasesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTableFromWidth = 900;

    explicit PurchasesScreen(shell::AppScope& scope, QWidget* parent = nullptr);
    ~PurchasesScreen() override;

    // Every entry the search finds, and the page shown (from 0).
    const QList<PurchaseListEntry>& entries() const { return m_entries; }
    const QList<PurchaseListEntry>& pageEntries() const { return m_pageEntries; }
    int pageIndex() const { return m_pageIndex; }
    void setSearch(const QString& text);
    void goToPage(int pageIndex);

    void recordNewPurchase();
    // Says where opening stock is changed when the entry is opening stock.
    bool refuseOpeningStock(const PurchaseListEntry& entry);
    void editEntry(const PurchaseListEntry& entry);
    QCoro::Task<void> deleteEntry(PurchaseListEntry entry);

signals:
    void entriesChanged();

private:
    // Groups the held purchases anew when they or the products' names changed, then shows the page.
    void refresh();
    void regroup();
    // Keeps what the business data holds now; false when it is what was kept before.
    bool takeHeldData();
    // The page of the entries grouped already.
    void showPage();
    QWidget* entryCard(int row);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    data::BusinessDataState& m_businessData;
    QString m_search;
    int m_pageIndex = 0;
    QList<PurchaseListEntry> m_entries;
    QList<PurchaseListEntry> m_pageEntries;
    QList<data::Purchase> m_heldPurchases;
    QList<std::pair<std::optional<qint64>, QString>> m_heldNames;

    ui::SummaryCards* m_cards;
    ui::SearchField* m_searchField;
    ui::RecordListView* m_list;
};

} // namespace larkmend::inventory
