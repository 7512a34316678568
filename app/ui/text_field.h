#pragma once

#include "ui/form_field.h"

class QAction;
class QLineEdit;

namespace larkmend::ui {

// A one-line text input in a form.
class TextField : public FormField {
    Q_OBJECT
public:
    explicit TextField(const QString& label, QWidget* parent = nullptr);

    QString value() const override { return text(); }
    QString text() const;
    void setText(const QString& text);
    // The grey text shown while the input is empty.
    void setHint(const QString& hint);
    // A password input: dots in place of the text, and a button in the input that shows or hides the text.
    void setObscured(bool obscured);
    // Drawn grey; the user cannot edit it.
    void setReadOnly(bool readOnly);

    QLineEdit* lineEdit() const { return m_edit; }

private:
    void showText(bool shown);

    QLineEdit* m_edit;
    QAction* m_toggle = nullptr;
};

} // namespace larkmend::ui
