#include "ui/title_bar.h"

#include "ui/icons.h"
#include "ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

namespace larkmend::ui {

TitleBar::TitleBar(const QString& title, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setIcon(glyphIcon(Glyph::ArrowBack, palette().color(QPalette::WindowText)));
    m_back->setIconSize(QSize(22, 22));
    m_back->setToolTip(QStringLiteral("Back (Esc)"));
    m_back->setAutoRaise(true);
    connect(m_back, &QToolButton::clicked, this, [this] {
        emit leaving();
        if (Navigator* navigator = Navigator::of(this))
            navigator->pop();
    });
    // The keys leave the page as its arrow does; only the shown page's bar answers them.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_back, &QToolButton::click);
    }

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("title"));
    QFont font = m_title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    m_title->setFont(font);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 16, 8);
    layout->addWidget(m_back);
    layout->addWidget(m_title, 1);
}

void TitleBar::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A report the shell shows as a page of its own has nothing to go back to.
    const Navigator* navigator = Navigator::of(this);
    m_back->setVisible(navigator && navigator->depth() > 1);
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
