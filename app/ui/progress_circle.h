#pragma once

#include <QWidget>

class QVariantAnimation;

namespace larkmend::ui {

// A small turning arc in the primary colour: work in progress of unknown length. It turns only while shown.
class ProgressCircle : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCircle(int diameter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_turn;
};

// A page that shows only the circle, centred: what a screen or a tab shows while its data loads.
QWidget* progressPage(int diameter, QWidget* parent);

} // namespace larkmend::ui
