/*
 * Shows a page's title in large bold type in the middle of an otherwise empty widget.
 */
#include "shell/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace larkmend::shell {

PlaceholderScreen::PlaceholderScreen(const QString& text, QWidget* parent)
    : QWidget(parent)
{
    auto* title = new QLabel(text, this);
    title->setObjectName(QStringLiteral("title"));
    QFont font = title->font();
    font.setPointSize(28);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below keep the label at mid-height; its own alignment centres it
    // sideways.
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
}

} // namespace larkmend::shell
