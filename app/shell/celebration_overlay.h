#pragma once

#include <QWidget>

namespace larkmend::shell {

class AppState;
class ConfettiLayer;

// Holds the child (the whole shell) and, above it, a layer that throws a burst of confetti from the top centre
// whenever AppState's celebration count grows past the count it last saw. Celebrations from before the overlay
// existed do not play. The layer takes no clicks: the child stays usable while it plays.
class CelebrationOverlay : public QWidget {
    Q_OBJECT
public:
    CelebrationOverlay(AppState& state, QWidget* child, QWidget* parent = nullptr);

    // Whether a play (three seconds of emission) is running.
    bool isPlaying() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onStateChanged();

    AppState& m_state;
    int m_lastSeenCount;
    ConfettiLayer* m_layer;
};

} // namespace larkmend::shell
