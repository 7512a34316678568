#include "ui/navigator.h"

#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace larkmend::ui {

namespace {

QPointer<Navigator>& currentAppNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}

// What a fade shows over the stack while it runs: the page before, and over it the page that comes, growing
// opaque. Pictures rather than the live page under an opacity effect, which draws a page's scroll areas only
// once the effect is gone, so that the page showed in two steps.
class FadeCover : public QWidget {
public:
    FadeCover(QPixmap before, QPixmap after, QWidget* parent)
        : QWidget(parent)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
        setObjectName(QStringLiteral("fadeCover"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.drawPixmap(0, 0, m_before);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_after);
    }

private:
    QPixmap m_before;
    QPixmap m_after;
    double m_opacity = 0.0;
};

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
    // A fade is seen only on screen.
    const bool fading = fade.count() > 0 && isVisible();
    QPixmap before;
    if (QWidget* below = currentPage()) {
        if (fading)
            before = below->grab();
        cover(below);
    }
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    if (fading)
        fadeIn(page, before, fade);
}

// The page is laid out at the stack's size now, so that its picture is the page as it will stand.
void Navigator::fadeIn(QWidget* page, const QPixmap& before, std::chrono::milliseconds fade)
{
    m_stack->layout()->activate();
    auto* cover = new FadeCover(before, page->grab(), this);
    cover->setGeometry(m_stack->geometry());
    cover->show();
    cover->raise();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(int(fade.count()));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, cover,
            [cover](const QVariant& opacity) { cover->setOpacity(opacity.toDouble()); });
    connect(animation, &QAbstractAnimation::finished, this, &Navigator::endFade);
    m_fadeCover = cover;
    m_fade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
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

// Ends the fade when it has run its course, or early when another transition starts or the window changes size
// (the pictures are of the old size): the page on top is then shown as it is.
void Navigator::endFade()
{
    if (m_fade)
        m_fade->stop();
    delete m_fadeCover;
    m_fade.clear();
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    endFade();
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
