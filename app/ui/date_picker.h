#pragma once

#include <QCoroTask>
#include <QDate>

#include <optional>

class QWidget;

namespace larkmend::ui {

// Lets the user pick a calendar date from `first` to `last` in a dialog over the parent's window, opening on
// `initial`: the picked date, or none when the dialog was closed without one.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial, QDate first, QDate last);

} // namespace larkmend::ui
