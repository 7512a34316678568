/*
 * Plays confetti as a small particle simulation above another widget. play() restarts the clock,
 * throws a first batch and starts the frame timer; each step() may then throw another, moves the
 * particles, drops those that fell out of sight and asks for a repaint. Throwing and falling end
 * separately: the playing flag clears once three seconds have passed, the timer stops only when no
 * particle is left as well.
 */
#include "shell/celebration_overlay.h"

#include "shell/navigation_state.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace larkmend::shell {

namespace {

constexpr int kFrameMs = 16;
constexpr qint64 kPlayMs = 3000;
// A play of 3000 ms has about 187 frames of 16 ms, so a chance of 0.05 adds some nine emissions to
// the first: roughly 400 particles in all.
constexpr int kParticlesPerEmission = 40;
// Chance, on each frame of a play, that another emission follows the first.
constexpr double kEmissionFrequency = 0.05;
constexpr double kMinBlastForce = 10;
constexpr double kMaxBlastForce = 25;
// Gravity and drag act once per frame, whatever time has really passed. The falling speed settles
// where v = 0.95 v + 0.15, at 3 pixels per frame.
constexpr double kGravity = 0.15;
constexpr double kDrag = 0.05;
constexpr QSizeF kMinParticleSize{20, 10};
constexpr QSizeF kMaxParticleSize{30, 15};

double randomBetween(double low, double high)
{
    return low + QRandomGenerator::global()->generateDouble() * (high - low);
}

struct Particle {
    QPointF position;
    QPointF velocity; // pixels per frame
    QSizeF size;
    QColor color;
    double angle = 0;
    double spin = 0;
};

} // namespace

// The particle system: emissions while a play runs, then the particles fall out of sight. It runs on its own
// frame timer and hides itself once the last particle is gone.
class ConfettiLayer : public QWidget {
public:
    explicit ConfettiLayer(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_frames.setInterval(kFrameMs);
        connect(&m_frames, &QTimer::timeout, this, &ConfettiLayer::step);
        // Hidden explicitly, so that showing the parent does not show the layer as well.
        hide();
    }

    bool isPlaying() const { return m_playing; }

    // A play that is running starts again.
    void play()
    {
        m_playing = true;
        // Particles still in the air from an earlier play stay; the new batch joins them.
        m_clock.start();
        emitParticles();
        show();
        raise();
        m_frames.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Particle& particle : m_particles) {
            painter.save();
            // The origin moves to the particle's centre before the rotation, and the rectangle is
            // centred on it, so the particle spins about its own middle.
            painter.translate(particle.position);
            painter.rotate(particle.angle);
            const QSizeF& size = particle.size;
            painter.fillRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                             particle.color);
            painter.restore();
        }
    }

private:
    void emitParticles()
    {
        const QPointF origin(width() / 2.0, 0);
        for (int i = 0; i < kParticlesPerEmission; ++i) {
            // Directions cover the full circle, so some particles first fly above the top edge and
            // come back down under gravity.
            const double direction = randomBetween(0, 2 * std::numbers::pi);
            const double force = randomBetween(kMinBlastForce, kMaxBlastForce);
            const QColor color = QColor::fromHsv(QRandomGenerator::global()->bounded(360), 200, 240);
            m_particles.push_back({.position = origin,
                                   .velocity = QPointF(std::cos(direction), std::sin(direction)) * force,
                                   .size = QSizeF(randomBetween(kMinParticleSize.width(), kMaxParticleSize.width()),
                                                  randomBetween(kMinParticleSize.height(), kMaxParticleSize.height())),
                                   .color = color,
                                   .angle = randomBetween(0, 360),
                                   .spin = randomBetween(-12, 12)});
        }
    }

    void step()
    {
        if (m_playing && m_clock.elapsed() >= kPlayMs)
            m_playing = false;
        if (m_playing && QRandomGenerator::global()->generateDouble() < kEmissionFrequency)
            emitParticles();
        for (Particle& particle : m_particles) {
            particle.velocity *= 1 - kDrag;
            particle.velocity.ry() += kGravity;
            particle.position += particle.velocity;
            particle.angle += particle.spin;
        }
        // Half the diagonal of the largest particle is about 17, so 30 pixels below the edge none
        // shows at any angle. Only this edge counts: particles beyond the sides or the top are
        // kept until they fall.
        const double floor = height() + kMaxParticleSize.width();
        std::erase_if(m_particles, [floor](const Particle& particle) { return particle.position.y() > floor; });
        // An empty list alone is no reason to stop, as a running play may still throw another
        // batch.
        if (!m_playing && m_particles.empty()) {
            m_frames.stop();
            hide();
        }
        update();
    }

    QTimer m_frames;
    QElapsedTimer m_clock;
    bool m_playing = false;
    std::vector<Particle> m_particles;
};

CelebrationOverlay::CelebrationOverlay(NavigationState& navigation, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_layer(new ConfettiLayer(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The layer was created before the layout took the child in, so the child would otherwise
    // cover it.
    m_layer->raise();
    connect(&navigation, &NavigationState::celebrationRequested, m_layer, &ConfettiLayer::play);
}

bool CelebrationOverlay::isPlaying() const
{
    return m_layer->isPlaying();
}

void CelebrationOverlay::resizeEvent(QResizeEvent*)
{
    // The layer is not in the layout and gets its size only here; its width also places the point
    // the confetti starts from.
    m_layer->setGeometry(rect());
}

} // namespace larkmend::shell
