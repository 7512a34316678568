/*
 * Wraps a plain text edit of fixed height as a form field, passes its edits on, and decides
 * whether Return reaches the form's own key handling.
 */
#include "ui/multi_line_field.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace larkmend::ui {

MultiLineField::MultiLineField(const QString& label, int lines, QWidget* parent)
    : FormField(label, parent)
    , m_edit(new QPlainTextEdit(this))
{
    m_edit->setTabChangesFocus(true);
    // Room for the lines, the frame above and below, and 16 more: 3 lines of 17 with a frame of 1
    // give 69.
    m_edit->setFixedHeight(m_edit->fontMetrics().lineSpacing() * lines + 2 * m_edit->frameWidth() + 16);
    setInput(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &MultiLineField::inputEdited);
}

QString MultiLineField::text() const
{
    return m_edit->toPlainText();
}

void MultiLineField::setText(const QString& text)
{
    m_edit->setPlainText(text);
}

bool MultiLineField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning false here leaves the key to the text edit, which breaks the line, and skips
        // the FormField filter.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_returnMovesOn)
            return false;
    }
    return FormField::eventFilter(watched, event);
}

void MultiLineField::setHint(const QString& hint)
{
    m_edit->setPlaceholderText(hint);
}

} // namespace larkmend::ui
