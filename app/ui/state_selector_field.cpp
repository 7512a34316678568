/*
 * Keeps a form field's list of states in step with its country and opens the search dialog on that
 * list. Loading and picking are coroutines that the field starts without waiting for them, so each
 * checks on resuming that the field still exists before it touches a member.
 */
#include "ui/state_selector_field.h"

#include "ui/country_states.h"
#include "ui/state_search_dialog.h"

#include <QPointer>

namespace larkmend::ui {

StateSelectorField::StateSelectorField(const QString& country, const QString& state, QWidget* parent,
                                       StatesLoader loader)
    : PickerField(QStringLiteral("State"), parent)
    , m_loader(std::move(loader))
    , m_country(country)
{
    setPlaceholderText(QStringLiteral("Select State"));
    setValue(state);
    connect(this, &PickerField::pickRequested, this, [this] { chooseState(); });
    loadStates();
}

void StateSelectorField::requireState(const QString& message)
{
    // While the list loads, an empty state already gives the message; once loading is over, an
    // empty list means that no state is needed.
    setValidator([this, message](const QString& state) {
        return state.isEmpty() && (isLoading() || !m_states.isEmpty()) ? message : QString();
    });
}

void StateSelectorField::setCountry(const QString& country)
{
    if (country == m_country)
        return;
    m_country = country;
    loadStates();
}

QCoro::Task<void> StateSelectorField::loadStates()
{
    QPointer<StateSelectorField> self(this);
    const int load = ++m_loads;
    m_states.clear();
    setBusyText(QStringLiteral("Loading states..."));
    auto loading = m_loader ? m_loader(m_country) : loadStatesOfCountry(m_country);
    const QStringList states = co_await loading;
    // If load 2 starts while load 1 waits, load 1 finds 1 != 2 and leaves the list and the busy
    // text to load 2.
    if (!self || load != m_loads)
        co_return;
    m_states = states;
    setBusyText(QString());
}

QCoro::Task<void> StateSelectorField::chooseState()
{
    if (m_states.isEmpty())
        co_return;
    QPointer<StateSelectorField> self(this);
    auto picking = pickState(this, m_states, value());
    const std::optional<QString> picked = co_await picking;
    if (!self || !picked)
        co_return;
    setValue(*picked);
    emit statePicked(*picked);
}

} // namespace larkmend::ui
