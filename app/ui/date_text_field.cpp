/*
 * Opens the date picker from a mouse release on the line edit and writes the chosen day back as
 * text.
 */
#include "ui/date_text_field.h"

#include "ui/date_picker.h"

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace larkmend::ui {

namespace {
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

DateTextField::DateTextField(const QString& label, QWidget* parent)
    : TextField(label, parent)
{
    lineEdit()->installEventFilter(this);
}

bool DateTextField::eventFilter(QObject* watched, QEvent* event)
{
    // The returned task is dropped and the coroutine carries on by itself; the event still goes to
    // the base class.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease)
        pickDay();
    return TextField::eventFilter(watched, event);
}

QCoro::Task<void> DateTextField::pickDay()
{
    // Further clicks while a picker is open do nothing, so one field has at most one dialog.
    if (m_picking)
        co_return;
    m_picking = true;
    QPointer<DateTextField> self(this);
    const QString typed = text().trimmed();
    QDate initial = QDate::fromString(typed, kDayFormat);
    // A text with a time, such as "2024-03-05T10:30:00", fails the plain format but yields
    // 2024-03-05 here.
    if (!initial.isValid())
        initial = QDateTime::fromString(typed, Qt::ISODate).date();
    if (!initial.isValid())
        initial = QDate::currentDate();
    auto picking = pickDate(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> day = co_await picking;
    if (!self)
        co_return;
    m_picking = false;
    if (day)
        setText(day->toString(kDayFormat));
}

} // namespace larkmend::ui
