/*
 * Supplies the pieces that dialogs share: a heading and two kinds of button row. The form row
 * leaves its save button unconnected, so the dialog can check or store its input before it
 * accepts, while the chooser's pair closes the dialog directly.
 */
#include "ui/dialog_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace larkmend::ui {

QLabel* headingLabel(const QString& text, double scale)
{
    // Made without a parent; the layout it is added to gives it one.
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

DialogButtons dialogButtons(QDialog* dialog, const QString& saveLabel)
{
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default; switching that off on both keeps Enter in a
    // field from pressing one of them.
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(saveLabel, dialog);
    save->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The row belongs to nobody until the caller adds it to the dialog's layout.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(save);
    return {row, save};
}

QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okLabel)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    if (!okLabel.isEmpty())
        buttons->button(QDialogButtonBox::Ok)->setText(okLabel);
    // The box polishes its buttons as it makes them, so the new look needs a fresh polish.
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->style()->unpolish(cancel);
    cancel->style()->polish(cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace larkmend::ui
