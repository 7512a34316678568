#include "shell/app_scope.h"

#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/expenses_state.h"
#include "data/inward_entries_state.h"
#include "data/masters_state.h"
#include "data/payments_state.h"
#include "data/products_state.h"
#include "data/purchases_state.h"
#include "data/quotations_state.h"
#include "data/returns_state.h"
#include "data/vendors_state.h"
#include "shell/app_state.h"

namespace larkmend::shell {

AppScope::AppScope(QObject* parent)
    : QObject(parent)
{
}

template<typename Holder>
void AppScope::follow(Holder& holder)
{
    // A holder without a company of its own takes it from each call.
    if constexpr (requires { holder.setCurrentCompany(qint64{}); }) {
        SessionState& state = session();
        connect(&state, &SessionState::currentCompanyChanged, &holder, &Holder::setCurrentCompany);
        if (const std::optional<data::CompanyId> company = state.currentCompanyId())
            holder.setCurrentCompany(company->value());
    }
}

AppState& AppScope::appState()
{
    if (!m_appState)
        m_appState = new AppState(this);
    return *m_appState;
}

SessionState& AppScope::session()
{
    return appState().session();
}

CompaniesState& AppScope::companies()
{
    return appState().companies();
}

NavigationState& AppScope::navigation()
{
    return appState().navigation();
}

PcSettings& AppScope::pcSettings()
{
    return appState().pcSettings();
}

data::BusinessDataState& AppScope::businessData()
{
    return lookUp(m_businessData);
}

data::BillsState& AppScope::bills()
{
    return businessData().bills();
}

data::ClientsState& AppScope::clients()
{
    return lookUp(m_clients);
}

data::ExpensesState& AppScope::expenses()
{
    return lookUp(m_expenses);
}

data::InwardEntriesState& AppScope::inwardEntries()
{
    return lookUp(m_inwardEntries);
}

data::MastersState& AppScope::masters()
{
    return businessData().masters();
}

data::PaymentsState& AppScope::payments()
{
    return lookUp(m_payments);
}

data::ProductsState& AppScope::products()
{
    return businessData().products();
}

data::PurchasesState& AppScope::purchases()
{
    return businessData().purchases();
}

data::QuotationsState& AppScope::quotations()
{
    return businessData().quotations();
}

data::ReturnsState& AppScope::returns()
{
    return businessData().returns();
}

data::VendorsState& AppScope::vendors()
{
    return lookUp(m_vendors);
}

} // namespace larkmend::shell
