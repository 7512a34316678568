#pragma once

#include "ui/form_field.h"

#include <QStringList>

class QComboBox;

namespace larkmend::ui {

// A choice from a list in a form. Its value is the chosen item's text, empty while none is chosen.
class DropDownField : public FormField {
    Q_OBJECT
public:
    explicit DropDownField(const QString& label, QWidget* parent = nullptr);

    QString value() const override { return currentText(); }
    QString currentText() const;
    // Chooses the item with this text; none when the list does not hold it.
    void setCurrentText(const QString& text);
    // Replaces the items; the choice stays when the new list still holds it.
    void setItems(const QStringList& items);

    QComboBox* comboBox() const { return m_combo; }

private:
    QComboBox* m_combo;
};

} // namespace larkmend::ui
