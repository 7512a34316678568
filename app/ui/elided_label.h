#pragma once

#include <QLabel>

namespace larkmend::ui {

// A one-line label that gives way when its row is too narrow: the text is cut with "…" rather than pushing the
// row wider than its window. The whole text is its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace larkmend::ui
