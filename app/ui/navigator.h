#pragma once

#include <QHash>
#include <QPointer>
#include <QSizePolicy>
#include <QWidget>

#include <chrono>

class QStackedWidget;
class QVariantAnimation;

namespace larkmend::ui {

// A stack of pages of which the top one is shown. The navigator owns its pages: a page that is popped or
// replaced is deleted once control is back in the event loop, so a page may pop or replace itself from its
// own code. Only the top page's size counts: a wide page underneath never keeps the window from being narrowed
// to the top page's narrow layout.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    // Shows the page on top of the current one; with a fade, the page fades in over that duration: a picture of
    // it over a picture of the page before, so that the page itself is drawn once, as it is, when the fade ends.
    void push(QWidget* page, std::chrono::milliseconds fade = {});
    // Removes the top page and shows the one below. The last page stays: answers false then.
    bool pop();
    // Puts the page in place of the top one (the first page when the stack is empty).
    void replace(QWidget* page, std::chrono::milliseconds fade = {});

    QWidget* currentPage() const;
    int depth() const;

    // The navigator the widget sits in (the nearest one above it); null when there is none.
    static Navigator* of(const QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fadeIn(QWidget* page, const QPixmap& before, std::chrono::milliseconds fade);
    void cover(QWidget* page);
    void uncover(QWidget* page);
    void discard(QWidget* page);
    void endFade();

    QStackedWidget* m_stack;
    QHash<QWidget*, QSizePolicy> m_coveredPolicies;
    QPointer<QWidget> m_fadeCover;
    QPointer<QVariantAnimation> m_fade;
};

// The navigator of the current generation of the user interface, for code without a screen of its own
// (timers, services). Null when none is set or once that navigator is gone.
QPointer<Navigator> appNavigator();
void setAppNavigator(Navigator* navigator);

} // namespace larkmend::ui
