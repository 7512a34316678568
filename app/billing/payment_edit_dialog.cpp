/*
 * Lets the user change the mode, date and remarks of a stored payment without writing anything
 * itself. The constructor copies the payment's texts into the inputs and keeps no link to the
 * record. Both the button and the fields' submit signal lead to one date check that decides
 * whether the dialog is accepted. The caller then reads the new values through the getters and
 * does the storing.
 */
#include "billing/payment_edit_dialog.h"

#include "billing/payment_rules.h"
#include "ui/date_text_field.h"
#include "ui/dialog_title_row.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::billing {

PaymentEditDialog::PaymentEditDialog(const data::Payment& payment, QWidget* parent)
    : QDialog(parent)
    , m_mode(new ui::TextField(QStringLiteral("Payment Mode *"), this))
    , m_date(new ui::DateTextField(QStringLiteral("Received On *"), this))
    , m_remarks(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("paymentEditDialog"));
    setWindowTitle(QStringLiteral("Edit Payment Receipt"));
    m_mode->setText(payment.paymentMode);
    m_date->setText(payment.date);
    // The validator answers with the text of the problem, and an empty string means the date is
    // accepted. It uses paymentDay, as date() does, so both agree on what counts as a day.
    m_date->setValidator([](const QString& value) {
        return paymentDay(value) ? QString() : QStringLiteral("Enter a valid date (yyyy-MM-dd)");
    });
    m_remarks->setObjectName(QStringLiteral("remarks"));
    m_remarks->setPlainText(payment.remarks);
    // Room for two lines of text plus 16 pixels around them: a line spacing of 17 gives a height
    // of 50.
    m_remarks->setFixedHeight(m_remarks->fontMetrics().lineSpacing() * 2 + 16);
    auto* note = new QLabel(
        QStringLiteral(
            "Note: To edit the Client or Receipt Amount, please delete this receipt and record a new payment."),
        this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(QStringLiteral("Update"), this);
    // With auto-default off on both buttons, Enter in a field does not click one of them; it
    // reaches update through the submitRequested connections below.
    save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &PaymentEditDialog::update);
    connect(m_mode, &ui::FormField::submitRequested, this, &PaymentEditDialog::update);
    connect(m_date, &ui::FormField::submitRequested, this, &PaymentEditDialog::update);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(10);
    layout->addLayout(ui::dialogTitleRow(this, QStringLiteral("Edit Payment Receipt")));
    layout->addWidget(m_mode);
    layout->addWidget(m_date);
    layout->addWidget(new QLabel(QStringLiteral("Remarks"), this));
    layout->addWidget(m_remarks);
    layout->addWidget(note);
    layout->addLayout(buttons);
    // The height is asked for after the layout is filled, since the size hint depends on the
    // widgets in it.
    resize(440, sizeHint().height());
}

QString PaymentEditDialog::paymentMode() const
{
    return m_mode->text();
}

// Gives the day back in the stored form, whatever spelling paymentDay accepted. Text that is no
// day is returned unchanged, so a call before acceptance shows what was typed and not an empty
// string.
QString PaymentEditDialog::date() const
{
    const std::optional<QDate> day = paymentDay(m_date->text());
    return day ? day->toString(QStringLiteral("yyyy-MM-dd")) : m_date->text();
}

QString PaymentEditDialog::remarks() const
{
    return m_remarks->toPlainText();
}

// Hides the QWidget function of the same name for calls made through this class. That one is not
// virtual, so a call through a QWidget pointer still asks for a repaint.
void PaymentEditDialog::update()
{
    // A date that fails the check leaves the dialog open with the inputs as they were.
    if (m_date->validate())
        accept();
}

} // namespace larkmend::billing
