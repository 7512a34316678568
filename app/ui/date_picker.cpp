#include "ui/date_picker.h"

#include "ui/show_dialog.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::ui {

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial, QDate first, QDate last)
{
    auto* built = new QDialog(parent);
    built->setWindowTitle(QStringLiteral("Select Date"));
    auto* calendar = new QCalendarWidget(built);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, built);
    buttons->button(QDialogButtonBox::Cancel)->setProperty("variant", QStringLiteral("text"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, built, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, built, &QDialog::reject);
    // A double click or Enter on a day picks it at once.
    QObject::connect(calendar, &QCalendarWidget::activated, built, &QDialog::accept);
    auto* layout = new QVBoxLayout(built);
    layout->addWidget(calendar);
    layout->addWidget(buttons);

    QPointer<QDialog> dialog(built);
    auto showing = showDialog(built);
    const int result = co_await showing;
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return std::optional(dialog->findChild<QCalendarWidget*>(QStringLiteral("calendar"))->selectedDate());
}

} // namespace larkmend::ui
