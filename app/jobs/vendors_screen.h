#pragma once

#include "data/company_records.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "shell/app_scope.h"
#include "shell/list_binder.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QTableView;

namespace larkmend::jobs {

// The "Vendors" page: the current company's vendors ten at a time, newest first, with a search, paging, and
// adding, editing and deleting through VendorsState, which keeps the page and the search between visits.
class VendorsScreen : public QWidget {
    Q_OBJECT
public:
    explicit VendorsScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    QTableView* table() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    void fitRows();
    QWidget* rowActions(int row);
    QString companyCountry() const;

    QCoro::Task<void> openForm(std::optional<data::Vendor> vendor);
    QCoro::Task<void> deleteVendor(data::Vendor vendor, QPointer<QWidget> button);

    shell::SessionState& m_session;
    data::VendorsState& m_vendors;
    ui::SearchField* m_search;
    std::unique_ptr<shell::ListBinder<data::Vendor>> m_binder;
    ui::RecordListView* m_list;
    QObject* m_viewport;
};

} // namespace larkmend::jobs
