/*
 * Wraps a combo box as a form field and reports each change of its index, whether by the user or
 * by code, as an edit.
 */
#include "ui/drop_down_field.h"

#include <QComboBox>

namespace larkmend::ui {

DropDownField::DropDownField(const QString& label, QWidget* parent)
    : FormField(label, parent)
    , m_combo(new QComboBox(this))
{
    setInput(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, &DropDownField::inputEdited);
}

QString DropDownField::currentText() const
{
    return m_combo->currentIndex() < 0 ? QString() : m_combo->currentText();
}

void DropDownField::setCurrentText(const QString& text)
{
    m_combo->setCurrentIndex(m_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void DropDownField::setItems(const QStringList& items)
{
    // Read before the clear, which drops the choice.
    const QString chosen = currentText();
    m_combo->clear();
    m_combo->addItems(items);
    // Filling an empty combo box selects its first item; this restores the old choice or resets to
    // none.
    setCurrentText(chosen);
}

} // namespace larkmend::ui
