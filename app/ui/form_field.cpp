/*
 * Stacks a title, an input and a validation message, and turns Enter in the input into a signal. A
 * subclass hands over its input with setInput and reports changes through inputEdited, while
 * validate decides what the message says.
 */
#include "ui/form_field.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace larkmend::ui {

Validator notBlank(const QString& message)
{
    return [message](const QString& value) { return value.trimmed().isEmpty() ? message : QString(); };
}

Validator notEmpty(const QString& message)
{
    return [message](const QString& value) { return value.isEmpty() ? message : QString(); };
}

FormField::FormField(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(this))
{
    auto* title = new QLabel(label, this);
    title->setObjectName(QStringLiteral("fieldLabel"));
    m_message->setObjectName(QStringLiteral("fieldMessage"));
    m_message->setWordWrap(true);
    m_message->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addWidget(m_message);
}

void FormField::setInput(QWidget* input)
{
    m_input = input;
    m_input->installEventFilter(this);
    // Index 1 lies between the title at 0 and the message, which moves to 2. The cast relies on
    // the layout made in the constructor.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, input);
}

void FormField::inputEdited()
{
    // Editing can take a message away but does not raise or reword one. isHidden is asked instead
    // of isVisible, so a message still counts while the whole page is out of sight.
    if (!m_message->isHidden() && m_validator && m_validator(value()).isEmpty())
        m_message->hide();
}

bool FormField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit submitRequested();
            // Consumed here, so Enter reaches neither the input nor a dialog's default button
            // behind it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormField::setValidator(Validator validator)
{
    m_validator = std::move(validator);
}

bool FormField::validate()
{
    // A field without a validator gets an empty message and so passes.
    const QString message = m_validator ? m_validator(value()) : QString();
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    return message.isEmpty();
}

QString FormField::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void FormField::focusInput()
{
    if (m_input)
        m_input->setFocus(Qt::OtherFocusReason);
}

} // namespace larkmend::ui
