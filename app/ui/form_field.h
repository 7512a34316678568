#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace larkmend::ui {

// Checks a field's value: the message to show under the field, or an empty text when the value passes.
using Validator = std::function<QString(const QString& value)>;

// The two common rules: the value must hold more than spaces, or must not be empty (spaces count as text).
Validator notBlank(const QString& message);
Validator notEmpty(const QString& message);

// A labelled input with its validation message under it; the subclasses supply the input and its value. The
// message stays as the last validation left it until the next one, or until the input is edited into a value
// that passes. Return or Enter in the input asks for the form to be submitted.
class FormField : public QWidget {
    Q_OBJECT
public:
    virtual QString value() const = 0;

    void setValidator(Validator validator);
    // Runs the validator on the value and shows its message, or hides the message when the value passes.
    bool validate();
    // The message shown, empty when none is.
    QString message() const;
    void focusInput();

signals:
    void submitRequested();

protected:
    FormField(const QString& label, QWidget* parent);
    // Places the input between the label and the message.
    void setInput(QWidget* input);
    // The subclass calls it whenever the value changes.
    void inputEdited();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_message;
    QWidget* m_input = nullptr;
    Validator m_validator;
};

} // namespace larkmend::ui
