/*
 * Lets the user choose one day from a calendar with Cancel and OK beneath it, and hands the day
 * back through a coroutine. OK and activating a day both accept the dialog, Cancel rejects it, and
 * the selected day is read only after an accept.
 */
#include "ui/date_picker_dialog.h"

#include "ui/show_dialog.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::ui {

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial, QDate first, QDate last)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Select date"));
    auto* calendar = new QCalendarWidget(dialog);
    // The range limits which days can be selected, so an accepted day lies within the two bounds.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Activation is a double click or Enter on a day; a single click just moves the selection and
    // leaves the dialog open.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(calendar);
    layout->addLayout(buttons);

    // Guards the calendar across the wait, as it dies with the dialog if the parent is destroyed.
    const QPointer<QCalendarWidget> chosen(calendar);
    auto showing = showDialog(dialog);
    const int result = co_await showing;
    // The dialog is deleted later, so its calendar can still be read here.
    if (result != QDialog::Accepted || !chosen)
        co_return std::nullopt;
    co_return chosen->selectedDate();
}

} // namespace larkmend::ui
