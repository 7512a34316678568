#pragma once

#include <QFrame>
#include <QMargins>
#include <QString>

#include <chrono>

class QLabel;

namespace larkmend::ui {

enum class Tone {
    Plain,
    Success,
    Failure,
};

// Shows a message in a bar along the bottom of the anchor's window for the duration: green for a success, red
// for a failure, dark otherwise. While it shows, the window's content gives up the bar's band rather than lie
// under it. A bar already shown in that window gives way to it. A null anchor shows
// nothing (the screen that asked has gone).
void showMessage(QWidget* anchor, const QString& text, Tone tone = Tone::Plain,
                 std::chrono::milliseconds duration = std::chrono::seconds(4));

// The bar itself; it follows its window's width and deletes itself when its time is up.
class MessageBar : public QFrame {
    Q_OBJECT
public:
    MessageBar(QWidget* window, const QString& text, Tone tone, std::chrono::milliseconds duration);
    ~MessageBar() override;

    QString text() const;
    Tone tone() const { return m_tone; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToWindow();

    QLabel* m_label;
    Tone m_tone;
    QMargins m_contentMargins;
};

} // namespace larkmend::ui
