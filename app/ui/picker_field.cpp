#include "ui/picker_field.h"

#include <QComboBox>

#include <functional>

namespace larkmend::ui {

namespace {

// A combo box, so that the box looks and answers the keyboard like the other drop-downs of a form, whose
// pop-up is the owner's dialog.
class PickerBox : public QComboBox {
public:
    PickerBox(std::function<void()> open, QWidget* parent)
        : QComboBox(parent)
        , m_open(std::move(open))
    {
    }

    void showPopup() override { m_open(); }

private:
    std::function<void()> m_open;
};

} // namespace

PickerField::PickerField(const QString& label, QWidget* parent)
    : FormField(label, parent)
    , m_box(new PickerBox([this] { emit pickRequested(); }, this))
{
    setInput(m_box);
    connect(m_box, &QComboBox::currentIndexChanged, this, &PickerField::inputEdited);
}

QString PickerField::value() const
{
    return m_box->currentText();
}

void PickerField::setValue(const QString& value)
{
    m_box->clear();
    if (!value.isEmpty())
        m_box->addItem(value);
}

} // namespace larkmend::ui
