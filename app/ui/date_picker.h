#pragma once

#include <QCoroTask>
#include <QDate>

#include <optional>

class QCalendarWidget;
class QWidget;

namespace larkmend::ui {

// The application's one date picker: a calendar in a dialog over the parent's window, opening on `initial`,
// limited to `first`..`last`. Resumes with the picked date, or none when the dialog was closed without one.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial, QDate first, QDate last);

// Gives a calendar the application's icons in place of the style's stock arrows: flat chevrons to change the
// month, and a year that is typed or stepped with the keys rather than with spin arrows. For the picker's own
// calendar and for the one a date field drops down.
void dressCalendar(QCalendarWidget* calendar);

} // namespace larkmend::ui
