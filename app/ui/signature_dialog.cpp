/*
 * Lets the user draw a signature and hands it back as PNG bytes through a coroutine. Clear acts on
 * the pad alone, while Cancel and Save end the dialog. save stores the bytes before accepting, and
 * drawSignature reads them once the dialog has ended.
 */
#include "ui/signature_dialog.h"

#include "ui/show_dialog.h"
#include "ui/signature_pad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::ui {

namespace {

constexpr QSize kPadSize(400, 200);

} // namespace

SignatureDialog::SignatureDialog(QWidget* parent)
    : QDialog(parent)
    , m_pad(new SignaturePad(this))
{
    setWindowTitle(QStringLiteral("Draw Signature"));
    auto* title = new QLabel(windowTitle(), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    m_pad->setObjectName(QStringLiteral("pad"));
    m_pad->setFixedSize(kPadSize);

    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setProperty("variant", QStringLiteral("text"));
    clear->setProperty("tone", QStringLiteral("danger"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    // Enter presses the default button, so it saves.
    save->setDefault(true);
    connect(clear, &QPushButton::clicked, m_pad, &SignaturePad::clear);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &SignatureDialog::save);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    // Holds the dialog at its layout's size hint, so the user cannot resize it around the fixed
    // pad.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(title);
    layout->addWidget(m_pad);
    layout->addLayout(buttons);
}

void SignatureDialog::save()
{
    // An empty pad is no signature: the caller keeps the one it has.
    if (m_pad->isEmpty()) {
        reject();
        return;
    }
    // Stored before accept, because the result is read from the dialog after it closes.
    m_signature = m_pad->toPng();
    accept();
}

QCoro::Task<std::optional<QByteArray>> drawSignature(QWidget* parent)
{
    QPointer<SignatureDialog> dialog = new SignatureDialog(parent);
    auto showing = showDialog(dialog);
    const int result = co_await showing;
    // The pointer is null if the dialog was destroyed with its parent, and then there is no
    // signature to read.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    // Read before any further await: the dialog's deletion is already scheduled.
    co_return dialog->signature();
}

} // namespace larkmend::ui
