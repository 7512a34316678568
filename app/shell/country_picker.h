#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace larkmend::shell {

// The names of the world's countries, in alphabetical order.
const QStringList& countryNames();

// Lets the user search the countries and pick one, `current` marked: the picked name, or none when the
// picker was closed without a choice.
QCoro::Task<std::optional<QString>> pickCountry(QWidget* parent, QString current);

} // namespace larkmend::shell
