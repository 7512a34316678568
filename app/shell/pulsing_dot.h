#pragma once

#include <QWidget>

namespace larkmend::shell {

// A small green status light with a glow whose opacity breathes between 0.4 and 1.0, two seconds each way, for
// as long as the dot is shown.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingDot(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_opacity = 0.4;
};

} // namespace larkmend::shell
