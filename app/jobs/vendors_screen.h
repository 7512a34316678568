#pragma once

#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QStackedWidget;
class QTableView;
class QTimer;

namespace larkmend::data {
class VendorsState;
}

namespace larkmend::shell {
class AppScope;
class AppState;
} // namespace larkmend::shell

namespace larkmend::ui {
class Pager;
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

    QTableView* table() const { return m_table; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void fitColumns();
    void refresh();
    void placeRowButtons();
    std::optional<data::CompanyId> companyId() const;
    QString companyCountry() const;

    QCoro::Task<void> openForm(std::optional<data::Vendor> vendor);
    QCoro::Task<void> deleteVendor(data::Vendor vendor, QPointer<QWidget> button);

    shell::AppState& m_appState;
    data::VendorsState& m_vendors;
    QLineEdit* m_search;
    QTimer* m_searchDelay;
    QStackedWidget* m_body;
    QTableView* m_table;
    ui::RecordTableModel<data::Vendor>* m_model;
    ui::Pager* m_pager;
};

} // namespace larkmend::jobs
