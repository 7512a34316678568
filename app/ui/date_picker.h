#pragma once

#include <QCoroTask>
#include <QDate>

#include <optional>

class QWidget;

namespace larkmend::ui {

// The application's one date picker: a calendar in a dialog over the parent's window, opening on `initial`,
// limited to `first`..`last`. Resumes with the picked date, or none when the dialog was closed without one.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial, QDate first, QDate last);

} // namespace larkmend::ui
