#pragma once

#include <QCoroTask>
#include <QImage>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace larkmend::shell {

class EntranceEffect;

// The first page of every generation of the interface: the brand fades and grows in over 1.2 s; after 2 s the
// update check runs (the splash waits for an update dialog it shows), then the page that `next` builds takes
// its place with a 500 ms fade.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(std::function<QWidget*()> next, QWidget* parent = nullptr);

    // The entrance's state: opacity 0 to 1 (ease-in), scale 0.8 to 1 over its first 80 % (ease-out-back).
    double entranceOpacity() const;
    double entranceScale() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> runSplashSequence();

    std::function<QWidget*()> m_next;
    QVariantAnimation* m_entrance;
    EntranceEffect* m_effect;
    QImage m_background;
    QSize m_backgroundSize; // the page's size the background was drawn for
};

} // namespace larkmend::shell
