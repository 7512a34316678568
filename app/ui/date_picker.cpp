/*
 * Shows a calendar in a dialog and resumes with the chosen day once the dialog closes. The
 * calendar's inner buttons are restyled by looking them up by object name, a step that a date
 * field's drop-down calendar can share because it needs nothing but the calendar.
 */
#include "ui/date_picker.h"

#include "ui/dialog_parts.h"
#include "ui/icons.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace larkmend::ui {

void dressCalendar(QCalendarWidget* calendar)
{
    // The calendar's parts go by these names in every Qt 6.
    const std::pair<const char*, Glyph> arrows[] = {{"qt_calendar_prevmonth", Glyph::ChevronLeft},
                                                    {"qt_calendar_nextmonth", Glyph::ChevronRight}};
    for (const auto& [name, glyph] : arrows) {
        // A part that is not found is skipped, and the calendar keeps the look the style gave it.
        if (auto* button = calendar->findChild<QToolButton*>(QLatin1String(name))) {
            button->setIcon(glyphIcon(glyph, Theme::text));
            button->setIconSize(QSize(22, 22));
        }
    }
    if (auto* year = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
        year->setButtonSymbols(QAbstractSpinBox::NoButtons);
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial, QDate first, QDate last)
{
    auto* built = new QDialog(parent);
    built->setWindowTitle(QStringLiteral("Select Date"));
    auto* calendar = new QCalendarWidget(built);
    // The name is how the calendar is found again after the wait.
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(first, last);
    // An initial day outside the range ends up on the nearer bound.
    calendar->setSelectedDate(initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    dressCalendar(calendar);
    QDialogButtonBox* buttons = okCancelButtons(built);
    // A double click or Enter on a day picks it at once.
    QObject::connect(calendar, &QCalendarWidget::activated, built, &QDialog::accept);
    auto* layout = new QVBoxLayout(built);
    layout->addWidget(calendar);
    layout->addWidget(buttons);

    // The dialog can be destroyed with its parent while the coroutine is suspended; the guarded
    // pointer then turns null, where the plain one would dangle.
    QPointer<QDialog> dialog(built);
    auto showing = showDialog(built);
    const int result = co_await showing;
    // The result is tested along with the pointer, because the calendar is read through the dialog
    // below.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return std::optional(dialog->findChild<QCalendarWidget*>(QStringLiteral("calendar"))->selectedDate());
}

} // namespace larkmend::ui
