/*
 * Keeps the full text in the label and shortens it only while painting, so a resize needs no
 * recomputing.
 */
#include "ui/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace larkmend::ui {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text)
{
    // QLabel::setText is not virtual: a call through a QLabel pointer changes the text but leaves
    // the old tooltip.
    QLabel::setText(text);
    setToolTip(text);
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // Room for one wide letter and the ellipsis, where QLabel's own minimum would follow the text.
    return {fontMetrics().horizontalAdvance(QStringLiteral("W…")) + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

} // namespace larkmend::ui
