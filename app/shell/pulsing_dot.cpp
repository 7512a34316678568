/*
 * Paints a round light and animates its opacity without end. Two QVariantAnimation halves run one
 * after the other in a looping group; each value they produce goes into m_opacity and schedules a
 * repaint, and paintEvent reads it from there.
 */
#include "shell/pulsing_dot.h"

#include "ui/theme.h"

#include <QPainter>
#include <QRadialGradient>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace larkmend::shell {

namespace {

constexpr int kSide = 16;
constexpr int kHalfPeriodMs = 2000;

QVariantAnimation* breath(qreal from, qreal to, QObject* parent)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(kHalfPeriodMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    return animation;
}

} // namespace

PulsingDot::PulsingDot(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kSide, kSide);
    auto* cycle = new QSequentialAnimationGroup(this);
    // The second half starts where the first ends, so the 4000 ms cycle loops without a jump. The
    // group is the parent of both halves and the widget that of the group, so all go with the
    // widget.
    for (QVariantAnimation* half : {breath(0.4, 1.0, cycle), breath(1.0, 0.4, cycle)}) {
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = value.toReal();
            update();
        });
        cycle->addAnimation(half);
    }
    cycle->setLoopCount(-1);
    cycle->start();
}

void PulsingDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to both ellipses, so the core fades with the glow.
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    const QPointF centre = rect().center() + QPointF(0.5, 0.5);
    QRadialGradient glow(centre, kSide / 2.0);
    QColor inner = ui::Theme::success;
    inner.setAlpha(110);
    QColor outer = ui::Theme::success;
    outer.setAlpha(0);
    // With the radius of 8, the glow keeps its inner colour up to 3.2 pixels, under the core of
    // radius 4, then fades out towards the edge.
    glow.setColorAt(0.4, inner);
    glow.setColorAt(1.0, outer);
    painter.setBrush(glow);
    painter.drawEllipse(centre, kSide / 2.0, kSide / 2.0);
    painter.setBrush(ui::Theme::success);
    painter.drawEllipse(centre, kSide / 4.0, kSide / 4.0);
}

} // namespace larkmend::shell
