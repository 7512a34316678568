#pragma once

#include "data/held_paged_list.h"
#include "inventory/purchase_rules.h"
#include "shell/app_scope.h"
#include "shell/list_binder.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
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
    explicit PurchasesScreen(shell::AppScope& scope, QWidget* parent = nullptr);
    ~PurchasesScreen() override;

    // The entries the search finds, ten a page.
    data::HeldPagedList<PurchaseListEntry>& entries() { return m_entries; }

    void recordNewPurchase();
    // Says where opening stock is changed when the entry is opening stock.
    bool refuseOpeningStock(const PurchaseListEntry& entry);
    void editEntry(const PurchaseListEntry& entry);
    QCoro::Task<void> deleteEntry(PurchaseListEntry entry);

private:
    // Keeps what the business data holds now; false when it is what was kept before.
    bool takeHeldData();
    // The figures over every entry the search finds, and the empty state's count.
    void redraw();
    QWidget* entryCard(const PurchaseListEntry& entry);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    data::BusinessDataState& m_businessData;
    QList<data::Purchase> m_heldPurchases;
    QList<std::pair<std::optional<qint64>, QString>> m_heldNames;
    data::HeldPagedList<PurchaseListEntry> m_entries;

    ui::SummaryCards* m_cards;
    ui::SearchField* m_searchField;
    ui::RecordListView* m_list = nullptr;
    std::unique_ptr<shell::ListBinder<PurchaseListEntry, data::HeldPagedList<PurchaseListEntry>>> m_binder;
};

} // namespace larkmend::inventory
