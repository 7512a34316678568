#include "ui/picker_field.h"

#include "ui/progress_circle.h"

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <functional>

namespace larkmend::ui {

namespace {

constexpr int kPickerProgressDiameter = 16;

} // namespace

// A combo box, so that the box looks and answers the keyboard like the other drop-downs of a form, whose
// pop-up is the owner's dialog. It holds at most one item, the value; without it the placeholder shows.
class PickerBox : public QComboBox {
public:
    PickerBox(std::function<void()> open, QWidget* parent)
        : QComboBox(parent)
        , m_open(std::move(open))
        , m_progress(new ProgressCircle(kPickerProgressDiameter, this))
    {
        m_progress->hide();
    }

    bool isBusy() const { return !m_progress->isHidden(); }

    void setBusy(bool busy)
    {
        m_progress->setVisible(busy);
        update();
    }

    void showPopup() override
    {
        if (!isBusy())
            m_open();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QComboBox::resizeEvent(event);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        QRect circle(QPoint(), m_progress->size());
        circle.moveCenter(arrow.center());
        m_progress->move(circle.topLeft());
    }

    // As the combo box paints itself, without the arrow while the progress circle stands in its place.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        if (isBusy())
            option.subControls &= ~QStyle::SC_ComboBoxArrow;
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            // The style sheet's style draws the label in the text colour, others in the button text colour.
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.palette.setBrush(QPalette::Text, option.palette.placeholderText());
            option.currentText = placeholderText();
        }
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    std::function<void()> m_open;
    ProgressCircle* m_progress;
};

PickerField::PickerField(const QString& label, QWidget* parent)
    : FormField(label, parent)
    , m_box(new PickerBox([this] { emit pickRequested(); }, this))
{
    setInput(m_box);
    connect(m_box, &QComboBox::currentIndexChanged, this, &PickerField::inputEdited);
}

QString PickerField::value() const
{
    return m_value;
}

void PickerField::setValue(const QString& value)
{
    m_value = value;
    showValue();
}

void PickerField::setPlaceholderText(const QString& text)
{
    m_placeholder = text;
    showValue();
}

void PickerField::setBusyText(const QString& text)
{
    m_busyText = text;
    m_box->setBusy(!text.isEmpty());
    showValue();
}

// The box holds the value as its one item only while it shows it, so that neither the wheel nor the arrow keys
// can bring it up over the busy text.
void PickerField::showValue()
{
    const bool busy = isBusy();
    m_box->setPlaceholderText(busy ? m_busyText : m_placeholder);
    m_box->clear();
    if (!busy && !m_value.isEmpty()) {
        m_box->addItem(m_value);
        m_box->setCurrentIndex(0);
    }
}

bool PickerField::isBusy() const
{
    return m_box->isBusy();
}

QString PickerField::shownText() const
{
    return m_box->currentIndex() < 0 ? m_box->placeholderText() : m_box->currentText();
}

} // namespace larkmend::ui
