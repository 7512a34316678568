#include "ui/navigator.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace larkmend::ui {

namespace {

QPointer<Navigator>& currentAppNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}

} // namespace

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

void Navigator::push(QWidget* page, std::chrono::milliseconds fade)
{
    endFade();
    if (QWidget* below = currentPage())
        cover(below);
    m_stack->addWidget(page);
    if (fade.count() > 0) {
        // The page owns the effect; the animation ends by removing it, so the page is drawn without it after.
        auto* effect = new QGraphicsOpacityEffect(page);
        effect->setOpacity(0.0);
        page->setGraphicsEffect(effect);
        auto* animation = new QPropertyAnimation(effect, "opacity", this);
        animation->setDuration(int(fade.count()));
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QAbstractAnimation::finished, this, &Navigator::endFade);
        m_fadingPage = page;
        m_fade = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    m_stack->setCurrentWidget(page);
}

bool Navigator::pop()
{
    if (depth() < 2)
        return false;
    endFade();
    QWidget* top = currentPage();
    m_stack->setCurrentIndex(depth() - 2);
    uncover(currentPage());
    discard(top);
    return true;
}

void Navigator::replace(QWidget* page, std::chrono::milliseconds fade)
{
    QWidget* top = currentPage();
    push(page, fade);
    if (top)
        discard(top);
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (QWidget* above = widget ? widget->parentWidget() : nullptr; above; above = above->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(above))
            return navigator;
    return nullptr;
}

QWidget* Navigator::currentPage() const
{
    return m_stack->currentWidget();
}

int Navigator::depth() const
{
    return m_stack->count();
}

// A stacked widget is as large as its largest page, shown or not; a covered page ignores its size until it is
// on top again.
void Navigator::cover(QWidget* page)
{
    m_coveredPolicies.insert(page, page->sizePolicy());
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void Navigator::uncover(QWidget* page)
{
    if (const auto policy = m_coveredPolicies.find(page); policy != m_coveredPolicies.end()) {
        page->setSizePolicy(*policy);
        m_coveredPolicies.erase(policy);
    }
}

void Navigator::discard(QWidget* page)
{
    m_coveredPolicies.remove(page);
    m_stack->removeWidget(page);
    page->hide();
    page->deleteLater();
}

// Ends the fade when it has run its course, or early when another transition starts, so that no page is left
// half transparent.
void Navigator::endFade()
{
    if (m_fade)
        m_fade->stop();
    if (m_fadingPage)
        m_fadingPage->setGraphicsEffect(nullptr);
    m_fade.clear();
    m_fadingPage.clear();
}

QPointer<Navigator> appNavigator()
{
    return currentAppNavigator();
}

void setAppNavigator(Navigator* navigator)
{
    currentAppNavigator() = navigator;
}

} // namespace larkmend::ui
