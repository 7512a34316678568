#pragma once

#include "ui/picker_field.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>

namespace larkmend::ui {

// The state of an address, one of a country's states: the heading "State" over a box that shows the state, or
// "Select State" while there is none. The country's states load when the field is made and again whenever the
// country changes; meanwhile the box says "Loading states..." and opens nothing. A click opens the state search
// dialog, unless the country has no states. A state that is not among them (typed elsewhere, or another
// country's) is still shown. The field's value is the state, empty for none.
class StateSelectorField : public PickerField {
    Q_OBJECT
public:
    // Answers a country's states in ascending text order, never failing; none given reads the bundled data set.
    using StatesLoader = std::function<QCoro::Task<QStringList>(const QString& country)>;

    StateSelectorField(const QString& country, const QString& state, QWidget* parent = nullptr,
                       StatesLoader loader = {});

    // Asks for a state with `message` whenever the country has states (or they are still loading); a country
    // without states needs none.
    void requireState(const QString& message);

    QString country() const { return m_country; }
    // Loads the new country's states; the same country again loads nothing.
    void setCountry(const QString& country);
    bool isLoading() const { return isBusy(); }
    // The states offered, in ascending text order; empty while loading.
    QStringList states() const { return m_states; }

signals:
    // The user picked a state in the dialog; the field shows it already.
    void statePicked(const QString& state);

private:
    QCoro::Task<void> loadStates();
    QCoro::Task<void> chooseState();

    StatesLoader m_loader;
    QString m_country;
    QStringList m_states;
    // Counts the loads started, so that a load overtaken by a newer one is dropped.
    int m_loads = 0;
};

} // namespace larkmend::ui
