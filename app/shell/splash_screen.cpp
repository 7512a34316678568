/*
 * Shows the brand while the application starts, then gives way to the page made by the function it
 * was given. The constructor starts two independent courses: an animation that drives the brand's
 * opacity and scale through EntranceEffect, and a coroutine that waits, checks for an update and
 * replaces the page. The background is painted separately and cached for the current size.
 */
#include "shell/splash_screen.h"

#include "shell/brand_logo.h"
#include "shell/update_check.h"
#include "ui/data_files.h"
#include "ui/navigator.h"
#include "ui/progress_circle.h"
#include "ui/theme.h"

#include <QCoroTimer>
#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>

namespace larkmend::shell {

namespace {

using namespace std::chrono_literals;

// Longer than the entrance, so the brand stands complete for about 800 ms before the update check
// begins.
constexpr auto kSplashTime = 2s;
constexpr auto kEntranceTime = 1200ms;
constexpr auto kFadeToNext = 500ms;
// The part of the entrance over which the brand grows to its size.
constexpr double kGrowthShare = 0.8;

// The curve starts at (0, 0) implicitly; the last point has to be (1, 1) for it to end at full
// progress.
QEasingCurve cubic(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

const QEasingCurve& easeIn()
{
    static const QEasingCurve curve = cubic(0.42, 0, 1, 1);
    return curve;
}

const QEasingCurve& easeOutBack()
{
    // The second control point lies above 1, so the curve runs slightly past its end value and
    // settles back: the brand grows a little over its size first.
    static const QEasingCurve curve = cubic(0.175, 0.885, 0.32, 1.275);
    return curve;
}

} // namespace

// Draws the brand with the entrance's opacity, scaled about its centre.
class EntranceEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    // Takes the linear progress, 0 to 1, and applies both curves. Growth ends at 0.8, or 960 ms of
    // 1200: progress 0.4 is halfway through the growth, and from 0.8 on std::min holds the scale
    // at 0.8 + 0.2 = 1.0 while the opacity still rises.
    void setProgress(double progress)
    {
        m_opacity = easeIn().valueForProgress(progress);
        m_scale = 0.8 + 0.2 * easeOutBack().valueForProgress(std::min(1.0, progress / kGrowthShare));
        update();
    }
    double opacity() const { return m_opacity; }
    double scale() const { return m_scale; }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset);
        // Measured in logical units to match the offset: at a pixel ratio of 2, a pixmap 400
        // pixels wide covers 200.
        const QRectF area(offset, source.deviceIndependentSize());
        painter->save();
        painter->setOpacity(m_opacity);
        // Applied to the pixmap in reverse order: its centre moves to the origin, is scaled there
        // and moves back, so the brand grows in place.
        painter->translate(area.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-area.center());
        painter->drawPixmap(offset, source);
        painter->restore();
    }

private:
    double m_opacity = 0;
    double m_scale = 0.8;
};

SplashScreen::SplashScreen(std::function<QWidget*()> next, QWidget* parent)
    : QWidget(parent)
    , m_next(std::move(next))
    , m_entrance(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("splashScreen"));
    auto* brand = new QWidget(this);
    auto* tagline = new QLabel(QStringLiteral("Powering Your Repair Business..."), brand);
    tagline->setFont(ui::boldFont(tagline->font(), 1.1));
    tagline->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(ui::cssColor(ui::Theme::mutedText)));
    auto* column = new QVBoxLayout(brand);
    column->setSpacing(24);
    column->addWidget(new BrandLogo(80, BrandName::Dark, brand), 0, Qt::AlignHCenter);
    column->addWidget(new ui::ProgressCircle(36, brand), 0, Qt::AlignHCenter);
    column->addWidget(tagline, 0, Qt::AlignHCenter);
    m_effect = new EntranceEffect(brand);
    m_effect->setProgress(0);
    // The brand widget takes ownership of the effect, which covers its children too, so logo,
    // circle and tagline appear as one picture.
    brand->setGraphicsEffect(m_effect);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(brand, 0, Qt::AlignCenter);
    layout->addStretch();

    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    m_entrance->setDuration(int(std::chrono::milliseconds(kEntranceTime).count()));
    connect(m_entrance, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_effect->setProgress(value.toDouble()); });
    m_entrance->start();

    // Runs up to its first wait and then returns here; the rest continues from the event loop.
    runSplashSequence(); // started, not awaited
}

double SplashScreen::entranceOpacity() const
{
    return m_effect->opacity();
}

double SplashScreen::entranceScale() const
{
    return m_effect->scale();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The brand's background, covering the page, under a light veil.
    if (m_backgroundSize != size()) {
        // Stored before loading, so an image that fails to load is not tried again at each
        // repaint; the plain page background then shows through the veil.
        m_backgroundSize = size();
        // The window opens at the size of the brand's background pre-rendered: the start draws it as it is. Other
        // sizes render the vector image.
        m_background = QImage(ui::dataFilePath(QStringLiteral("assets/images/splash_background.png")));
        if (m_background.size() != size())
            m_background = ui::dataImage(QStringLiteral("assets/images/brand_background.svg"), size(),
                                         Qt::KeepAspectRatioByExpanding);
    }
    painter.fillRect(rect(), ui::Theme::pageBackground);
    if (!m_background.isNull()) {
        // Centres the image; one larger than the page gets a negative corner and is cut evenly:
        // 700 high on a page of 600 starts at -50.
        const QPoint corner((width() - m_background.width()) / 2, (height() - m_background.height()) / 2);
        painter.drawImage(corner, m_background);
    }
    painter.fillRect(rect(), QColor(255, 255, 255, 180));
}

// The page may be destroyed during either wait, so self is checked after each one before any
// member is touched. The waits add up: the next page comes after the splash time plus however long
// the update check takes.
QCoro::Task<void> SplashScreen::runSplashSequence()
{
    QPointer<SplashScreen> self(this);
    co_await QCoro::sleepFor(kSplashTime);
    if (!self)
        co_return;
    auto checking = checkForUpdate(QPointer<QWidget>(this));
    co_await checking;
    if (!self)
        co_return;
    ui::Navigator* navigator = ui::Navigator::of(this);
    // If another page has become current, the sequence ends here and m_next is not called, so the
    // next page is not even built.
    if (!navigator || navigator->currentPage() != this)
        co_return;
    navigator->replace(m_next(), kFadeToNext);
}

} // namespace larkmend::shell
