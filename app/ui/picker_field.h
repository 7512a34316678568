#pragma once

#include "ui/form_field.h"

namespace larkmend::ui {

class PickerBox;

// A form field whose value is chosen in a dialog of its own: a box that shows the value, with a drop-down
// arrow. Clicking the box, or opening it from the keyboard, asks for the choice (pickRequested); the owner
// shows its dialog and sets the value it gets.
class PickerField : public FormField {
    Q_OBJECT
public:
    explicit PickerField(const QString& label, QWidget* parent = nullptr);

    QString value() const override;
    void setValue(const QString& value);
    // The text the box shows in grey while it holds no value.
    void setPlaceholderText(const QString& text);
    // While busy the box shows `text` in grey in place of its value, and a progress circle in place of its
    // arrow, and asks for no choice. An empty text ends it.
    void setBusyText(const QString& text);
    bool isBusy() const;
    // The text the box shows now: the value, or the grey placeholder or busy text.
    QString shownText() const;

signals:
    void pickRequested();

private:
    void showValue();

    PickerBox* m_box;
    QString m_value;
    QString m_placeholder;
    QString m_busyText;
};

} // namespace larkmend::ui
