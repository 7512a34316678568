#pragma once

#include "ui/form_field.h"
#include "ui/message_bar.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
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

// Whether a label under `parent` with this text is visible.
inline bool shownLabel(const QWidget* parent, const QString& text)
{
    for (const QLabel* label : parent->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == text)
            return true;
    return false;
}

// The labels under `parent` with this text that show when `parent` does.
inline QList<QLabel*> shownLabels(const QWidget* parent, const QString& text)
{
    QList<QLabel*> shown;
    for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->isVisibleTo(parent) && label->text() == text)
            shown << label;
    return shown;
}

// Empty when every label in the scroll area that shows one of the texts is whole (as wide as its text needs) and
// inside the area's view, with each text shown at least once; else the first text that is missing or cut.
inline QString firstCutText(const QScrollArea* area, const QStringList& texts)
{
    for (const QString& text : texts) {
        const QList<QLabel*> labels = shownLabels(area->widget(), text);
        if (labels.isEmpty())
            return text;
        for (const QLabel* label : labels) {
            const QRect inView(label->mapTo(area->viewport(), QPoint(0, 0)), label->size());
            if (label->width() < label->sizeHint().width() || !area->viewport()->rect().contains(inView))
                return text;
        }
    }
    return {};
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

// Clicks `opener` (a picker's box) and, in the list dialog that opens over its window, clicks the first item whose
// text starts with `start`, as a user picks. False when no list opened or none of its items starts so.
inline bool pickListItem(QWidget* opener, const QString& start)
{
    QTest::mouseClick(opener, Qt::LeftButton);
    // A list given by a query shows its rows a moment after it opens.
    QListWidget* list = nullptr;
    QListWidgetItem* found = nullptr;
    static_cast<void>(QTest::qWaitFor([&] {
        for (const QDialog* dialog : opener->window()->findChildren<QDialog*>())
            if (auto* items = dialog->findChild<QListWidget*>(QStringLiteral("items")); items && dialog->isVisible())
                list = items;
        for (int row = 0; list && !found && row < list->count(); ++row)
            if (list->item(row)->text().startsWith(start))
                found = list->item(row);
        return found != nullptr;
    }));
    if (!found)
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found).center());
    return true;
}

// The last shown top-level widget of that type (a dialog that opened over the window); null when there is none.
template<typename T>
T* shownTopLevel()
{
    T* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* each = qobject_cast<T*>(widget); each && each->isVisible())
            found = each;
    return found;
}

// The text of a form's title (the label named "title").
inline QString formTitle(const QWidget* form)
{
    return form->findChild<QLabel*>(QStringLiteral("title"))->text();
}

// The text of the first message bar in the widget's window; empty when there is none.
inline QString messageText(const QWidget* widget)
{
    const auto* bar = widget->window()->findChild<ui::MessageBar*>();
    return bar ? bar->text() : QString();
}

// The newest message bar's text in the widget's window, with a mark of its tone ("green: ", "red: ", "plain: ");
// empty when no bar is shown.
inline QString lastMessage(const QWidget* widget)
{
    const QList<ui::MessageBar*> bars = widget->window()->findChildren<ui::MessageBar*>();
    if (bars.isEmpty())
        return {};
    const ui::MessageBar* bar = bars.last();
    return (bar->tone() == ui::Tone::Failure   ? QStringLiteral("red: ")
            : bar->tone() == ui::Tone::Success ? QStringLiteral("green: ")
                                               : QStringLiteral("plain: ")) +
           bar->text();
}

// Removes the bars shown, so the next message is seen on its own.
inline void clearMessages(const QWidget* widget)
{
    qDeleteAll(widget->window()->findChildren<ui::MessageBar*>());
}

// Waits (`timeoutMs` at most) for a dialog of that type to show under `parent`, or anywhere in the application
// when `parent` is null; the newest one shown, or null when none showed.
template<typename Dialog>
Dialog* openedDialog(const QWidget* parent = nullptr, int timeoutMs = 5000)
{
    Dialog* found = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] {
            const QList<QWidget*> widgets = parent ? parent->findChildren<QWidget*>() : QApplication::allWidgets();
            for (QWidget* widget : widgets)
                if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        },
        timeoutMs);
    return opened ? found : nullptr;
}

// Waits (5 s at most) for a dialog titled `title` to show over `screen`; null when none did.
inline QDialog* waitForDialog(const QWidget& screen, const QString& title)
{
    QDialog* dialog = nullptr;
    static_cast<void>(QTest::qWaitFor([&] {
        for (auto* each : screen.findChildren<QDialog*>())
            if (each->isVisible() && each->windowTitle() == title)
                dialog = each;
        return dialog != nullptr;
    }));
    return dialog;
}

// Waits for the dialog titled `title` over `screen` to show, checks that it asks `question`, and presses its
// button `answer`. False when no such dialog asked that question.
inline bool answerDialog(const QWidget& screen, const QString& title, const QString& question, const QString& answer)
{
    QDialog* dialog = waitForDialog(screen, title);
    if (!dialog)
        return false;
    bool asked = false;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        asked = asked || label->text() == question;
    QPushButton* button = buttonLabelled(dialog, answer);
    if (!asked || !button)
        return false;
    button->click();
    return true;
}

} // namespace larkmend::test
