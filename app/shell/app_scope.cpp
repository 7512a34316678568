#include "shell/app_scope.h"

#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/inward_entries_state.h"
#include "data/payments_state.h"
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
    AppState& state = appState();
    connect(&state, &AppState::currentCompanyChanged, &holder, &Holder::setCurrentCompany);
    if (const std::optional<data::Company>& company = state.currentCompany(); company && company->id)
        holder.setCurrentCompany(*company->id);
}

AppState& AppScope::appState()
{
    if (!m_appState)
        m_appState = new AppState(this);
    return *m_appState;
}

data::BusinessDataState& AppScope::businessData()
{
    return lookUp(m_businessData);
}

data::ClientsState& AppScope::clients()
{
    return lookUp(m_clients);
}

data::InwardEntriesState& AppScope::inwardEntries()
{
    return lookUp(m_inwardEntries);
}

data::PaymentsState& AppScope::payments()
{
    return lookUp(m_payments);
}

data::VendorsState& AppScope::vendors()
{
    return lookUp(m_vendors);
}

} // namespace larkmend::shell
