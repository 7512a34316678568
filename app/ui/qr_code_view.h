#pragma once

#include "platform/pdf/pdf_qr_code.h"

#include <QString>
#include <QWidget>

namespace larkmend::ui {

// A QR code of a text on the screen: dark modules on white, `side` logical pixels square with a quiet zone of
// white modules around the code so that a camera finds it on any background.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    QrCodeView(int side, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    platform::pdf::QrMatrix m_matrix;
};

} // namespace larkmend::ui
