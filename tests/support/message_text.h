#pragma once

#include "ui/message_bar.h"

#include <QString>
#include <QWidget>

namespace larkmend::test {

// The newest message bar's text in the widget's window, with a mark of its tone ("red: ", "green: ", "plain: ").
inline QString lastMessage(const QWidget* widget)
{
    const QList<ui::MessageBar*> bars = widget->window()->findChildren<ui::MessageBar*>();
    if (bars.isEmpty())
        return {};
    const ui::MessageBar* bar = bars.last();
    return (bar->tone() == ui::Tone::Failure   ? "red: "
            : bar->tone() == ui::Tone::Success ? "green: "
                                               : "plain: ") +
           bar->text();
}

// Removes the bars shown, so the next message is seen on its own.
inline void clearMessages(const QWidget* widget)
{
    qDeleteAll(widget->window()->findChildren<ui::MessageBar*>());
}

} // namespace larkmend::test
