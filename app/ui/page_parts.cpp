/*
 * Creates labels and frames in a shared look, each as a child of the parent passed in.
 */
#include "ui/page_parts.h"

#include "ui/theme.h"

#include <QFrame>
#include <QLabel>

namespace larkmend::ui {

QLabel* boldLabel(const QString& text, double scale, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(boldFont(label->font(), scale));
    return label;
}

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Theme::mutedText)));
    return label;
}

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // Set before the frame is first polished, so that style sheet rules on the property apply
    // without a repolish.
    frame->setProperty("card", true);
    return frame;
}

} // namespace larkmend::ui
