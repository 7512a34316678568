#pragma once

#include "ui/form_field.h"
#include "ui/message_bar.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QWidget>

namespace larkmend::test {

// The form field of that type under `parent` whose label has this text; null when there is none.
template<typename Field>
Field* fieldLabelled(const QWidget* parent, const QString& label)
{
    for (Field* field : parent->findChildren<Field*>()) {
        const auto* title = field->template findChild<QLabel*>(QStringLiteral("fieldLabel"));
        if (title && title->text() == label)
            return field;
    }
    return nullptr;
}

// The button under `parent` that shows this text, shortcut marks aside ("&&" shows as "&"); null when there
// is none.
inline QPushButton* buttonLabelled(const QWidget* parent, const QString& text)
{
    static const QRegularExpression mark(QStringLiteral("&(.)"));
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (QString(button->text()).replace(mark, QStringLiteral("\\1")) == text)
            return button;
    return nullptr;
}

// The first shown widget of that type and object name under `parent`; null when none is shown. Some widgets have
// hidden twins (the toggle buttons of the sidebar's expanded and collapsed headers).
template<typename T>
T* visibleChild(const QWidget* parent, const QString& name)
{
    for (T* child : parent->findChildren<T*>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

// The shown tool button under `parent` with this text; null when there is none.
inline QToolButton* visibleButton(const QWidget* parent, const QString& text)
{
    for (QToolButton* button : parent->findChildren<QToolButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

// The texts of the list's items that are not hidden (by a search), in their order.
inline QStringList shownListItems(const QListWidget* list)
{
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        if (!list->item(row)->isHidden())
            shown << list->item(row)->text();
    return shown;
}

// The newest message bar of the widget's window, its text marked with its tone ("green: Saved"); empty when none
// is shown.
inline QString lastMessage(const QWidget* widget)
{
    const QList<ui::MessageBar*> bars = widget->window()->findChildren<ui::MessageBar*>();
    if (bars.isEmpty())
        return {};
    const ui::MessageBar* bar = bars.last();
    const char* tone = bar->tone() == ui::Tone::Failure   ? "red: "
                       : bar->tone() == ui::Tone::Success ? "green: "
                                                          : "plain: ";
    return QString::fromLatin1(tone) + bar->text();
}

} // namespace larkmend::test
