/*
 * Draws a three-quarter arc turned by an endless animation: each new angle repaints the widget,
 * and the show and hide events start and stop the animation.
 */
#include "ui/progress_circle.h"

#include "ui/theme.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace larkmend::ui {

namespace {

constexpr int kTurnMs = 900;
// The arc's length, in sixteenths of a degree as QPainter counts them.
constexpr int kArcLength = 270 * 16;

} // namespace

ProgressCircle::ProgressCircle(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(kTurnMs);
    // Loops until stopped; 0 and 360 degrees are the same position, so the restart shows no jump.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal penWidth = qMax(2.0, width() / 8.0);
    painter.setPen(QPen(Theme::primary, penWidth, Qt::SolidLine, Qt::RoundCap));
    // The pen reaches half its width beyond the line, so the circle is inset by that half: 2.5 for
    // a 40 pixel circle with its pen of 5.
    const QRectF circle = QRectF(rect()).adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
    // Positive angles run counter-clockwise in QPainter; the minus turns the arc clockwise.
    painter.drawArc(circle, -m_turn->currentValue().toInt() * 16, kArcLength);
}

void ProgressCircle::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void ProgressCircle::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}

QWidget* progressPage(int diameter, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new ProgressCircle(diameter, page), 0, Qt::AlignCenter);
    return page;
}

} // namespace larkmend::ui
