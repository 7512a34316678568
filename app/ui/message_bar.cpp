/*
 * Shows one message at a time along the bottom of a window and takes it away after its duration.
 * The bar saves the margins of the window's layout when it is made, widens the bottom one by its
 * own height then and at each resize of the window, and puts the saved margins back when it is
 * destroyed.
 */
#include "ui/message_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTimer>

namespace larkmend::ui {

namespace {

QString toneName(Tone tone)
{
    switch (tone) {
    case Tone::Success:
        return QStringLiteral("success");
    case Tone::Failure:
        return QStringLiteral("failure");
    case Tone::Plain:
        break;
    }
    return QStringLiteral("plain");
}

} // namespace

void showMessage(QWidget* anchor, const QString& text, Tone tone, std::chrono::milliseconds duration)
{
    if (!anchor)
        return;
    QWidget* window = anchor->window();
    const QList<MessageBar*> shown = window->findChildren<MessageBar*>(QString(), Qt::FindDirectChildrenOnly);
    // Deleted at once, not later: the old bar's destructor must restore the window's margins
    // before the new bar saves them, or the new one would take the widened margins for the
    // window's own.
    qDeleteAll(shown);
    auto* bar = new MessageBar(window, text, tone, duration);
    bar->show();
}

MessageBar::MessageBar(QWidget* window, const QString& text, Tone tone, std::chrono::milliseconds duration)
    : QFrame(window)
    , m_label(new QLabel(text, this))
    , m_tone(tone)
{
    setObjectName(QStringLiteral("messageBar"));
    setProperty("tone", toneName(tone));
    setAttribute(Qt::WA_StyledBackground);
    m_label->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 14);
    layout->addWidget(m_label);

    window->installEventFilter(this);
    if (QLayout* content = window->layout())
        m_contentMargins = content->contentsMargins();
    fitToWindow();
    raise();
    QTimer::singleShot(duration, this, &QObject::deleteLater);
}

MessageBar::~MessageBar()
{
    if (QWidget* window = parentWidget(); window && window->layout())
        window->layout()->setContentsMargins(m_contentMargins);
}

QString MessageBar::text() const
{
    return m_label->text();
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        fitToWindow();
    return QFrame::eventFilter(watched, event);
}

// The bottom margin is worked out from the saved margins each time, so resizes do not add up: a
// bar 48 high in a window 600 high sits at 552, and a saved margin of 16 becomes 64.
void MessageBar::fitToWindow()
{
    const QWidget* window = parentWidget();
    const int width = window->width();
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    setGeometry(0, window->height() - height, width, height);
    // The window's content makes room for the bar, so that no button or pager lies under it while it shows.
    if (QLayout* content = window->layout())
        content->setContentsMargins(m_contentMargins + QMargins(0, 0, 0, height));
}

} // namespace larkmend::ui
