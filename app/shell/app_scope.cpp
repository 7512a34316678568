#include "shell/app_scope.h"

#include "shell/app_state.h"

namespace larkmend::shell {

AppScope::AppScope(QObject* parent)
    : QObject(parent)
{
}

AppState& AppScope::appState()
{
    if (!m_appState)
        m_appState = new AppState(this);
    return *m_appState;
}

} // namespace larkmend::shell
