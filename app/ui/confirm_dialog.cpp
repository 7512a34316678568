/*
 * Builds a small modal-style question from a Confirmation and turns the way it was closed into a
 * bool. The buttons only accept or reject the dialog; the coroutine waits for that result and
 * compares it with Accepted, so every other ending reads as no.
 */
#include "ui/confirm_dialog.h"

#include "ui/show_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::ui {

namespace {

QDialog* buildDialog(QWidget* parent, const Confirmation& confirmation)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(confirmation.title);
    dialog->setMinimumWidth(360);

    auto* title = new QLabel(confirmation.title, dialog);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    auto* text = new QLabel(confirmation.text, dialog);
    text->setWordWrap(true);

    auto* cancel = new QPushButton(confirmation.cancelLabel, dialog);
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirmButton = new QPushButton(confirmation.confirmLabel, dialog);
    // Set before the dialog is first shown, so a style sheet that selects on the property sees it
    // at the first polish.
    if (confirmation.destructive)
        confirmButton->setProperty("tone", QStringLiteral("danger"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirmButton, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // With an empty label the button stays hidden, leaving one button. Such a notice still gives
    // false when it is dismissed by its frame or Escape.
    cancel->setVisible(!confirmation.cancelLabel.isEmpty());
    buttons->addWidget(cancel);
    buttons->addWidget(confirmButton);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(buttons);
    return dialog;
}

} // namespace

QCoro::Task<bool> confirm(QWidget* parent, Confirmation confirmation)
{
    QDialog* dialog = buildDialog(parent, confirmation);
    // Only the result is used after the wait, not the dialog, which may have gone with its parent
    // by then.
    const int result = co_await showDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace larkmend::ui
