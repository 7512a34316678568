#pragma once

#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QTableView;

namespace larkmend::data {
class VendorsState;
}

namespace larkmend::shell {
class AppScope;
class AppState;
} // namespace larkmend::shell

namespace larkmend::ui {
class RecordListView;
class SearchField;
template<typename Record>
class RecordTableModel;
} // namespace larkmend::ui

namespace larkmend::jobs {

// The "Vendors" page: the current company's vendors ten at a time, newest first, with a search, paging, and
// adding, editing and deleting through VendorsState, which keeps the page and the search between visits. The
// page redraws whenever VendorsState notifies.
class VendorsScreen : public QWidget {
    Q_OBJECT
public:
    explicit VendorsScreen(shell::AppScope& scope, QWidget* parent = nullptr);
    ~VendorsScreen() override;

    QTableView* table() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void fitColumns();
    void refresh();
    QWidget* rowActions(int row);
    QString companyCountry() const;

    QCoro::Task<void> openForm(std::optional<data::Vendor> vendor);
    QCoro::Task<void> deleteVendor(data::Vendor vendor, QPointer<QWidget> button);

    shell::AppState& m_appState;
    data::VendorsState& m_vendors;
    ui::SearchField* m_search;
    ui::RecordTableModel<data::Vendor>* m_model;
    ui::RecordListView* m_list;
};

} // namespace larkmend::jobs
