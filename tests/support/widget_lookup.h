#pragma once

#include "ui/form_field.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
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

} // namespace larkmend::test
