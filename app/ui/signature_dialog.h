#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDialog>

#include <optional>

namespace larkmend::ui {

class SignaturePad;

// "Draw Signature": a pad 400 by 200 to sign on, with "Clear", "Cancel" and "Save". Save hands back the
// drawing as PNG bytes, or nothing when the pad is empty; Clear wipes the pad and leaves the dialog open.
class SignatureDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignatureDialog(QWidget* parent = nullptr);

    // The saved drawing's PNG bytes; none until a drawing was saved.
    std::optional<QByteArray> signature() const { return m_signature; }

private:
    void save();

    SignaturePad* m_pad;
    std::optional<QByteArray> m_signature;
};

// Shows the signature dialog over the parent's window: the drawing as PNG bytes, or none when the user
// cancelled, saved an empty pad or closed the dialog.
QCoro::Task<std::optional<QByteArray>> drawSignature(QWidget* parent);

} // namespace larkmend::ui
