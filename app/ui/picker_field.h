#pragma once

#include "ui/form_field.h"

class QComboBox;

namespace larkmend::ui {

// A form field whose value is chosen in a dialog of its own: a box that shows the value, with a drop-down
// arrow. Clicking the box, or opening it from the keyboard, asks for the choice (pickRequested); the owner
// shows its dialog and sets the value it gets.
class PickerField : public FormField {
    Q_OBJECT
public:
    explicit PickerField(const QString& label, QWidget* parent = nullptr);

    QString value() const override;
    void setValue(const QString& value);

signals:
    void pickRequested();

private:
    QComboBox* m_box;
};

} // namespace larkmend::ui
