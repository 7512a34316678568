#pragma once

#include <QWidget>

namespace larkmend::shell {

class NavigationState;
class ConfettiLayer;

// Holds the child (the whole shell) and, above it, a layer that throws a burst of confetti from the top centre
// whenever the navigation asks for a celebration while the overlay exists; one asked for before it existed never
// plays. The layer takes no clicks: the child stays usable while it plays.
class CelebrationOverlay : public QWidget {
    Q_OBJECT
public:
    CelebrationOverlay(NavigationState& navigation, QWidget* child, QWidget* parent = nullptr);

    // Whether a play (three seconds of emission) is running.
    bool isPlaying() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ConfettiLayer* m_layer;
};

} // namespace larkmend::shell
