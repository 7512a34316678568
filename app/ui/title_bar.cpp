#include "ui/title_bar.h"

#include "ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace larkmend::ui {

TitleBar::TitleBar(const QString& title, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("back"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->pop();
    });

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("title"));
    QFont font = m_title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    m_title->setFont(font);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 16, 8);
    layout->addWidget(back);
    layout->addWidget(m_title, 1);
}

void TitleBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

void TitleBar::addTrailingWidget(QWidget* widget)
{
    layout()->addWidget(widget);
}

} // namespace larkmend::ui
