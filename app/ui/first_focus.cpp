#include "ui/first_focus.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace larkmend::ui {

namespace {

// Waits for the widget's first Show, then focuses it once the show has run its course and goes away.
class FirstShowFocus : public QObject {
public:
    explicit FirstShowFocus(QWidget* widget)
        : QObject(widget)
        , m_widget(widget)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show) {
            m_widget->removeEventFilter(this);
            QTimer::singleShot(0, m_widget, [widget = m_widget] {
                if (widget->isVisible())
                    widget->setFocus(Qt::OtherFocusReason);
            });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_widget;
};

} // namespace

void focusWhenFirstShown(QWidget* widget)
{
    if (widget->isVisible())
        widget->setFocus(Qt::OtherFocusReason);
    else
        new FirstShowFocus(widget);
}

} // namespace larkmend::ui
