#include "ui/title_bar.h"

#include "ui/icons.h"
#include "ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>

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
    const bool withBack = navigator && navigator->depth() > 1;
    m_back->setVisible(withBack);
    placeLeading(withBack);
}

void TitleBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

void TitleBar::setLeadingInset(int left)
{
    m_leadingInset = left;
    placeLeading(m_back->isVisibleTo(this));
}

void TitleBar::placeLeading(bool withBack)
{
    if (!m_leadingInset)
        return;
    // The arrow itself lines up, not its button: the button pads its icon, and the arrow leaves a sixth of its
    // square empty on the left.
    const int iconWidth = m_back->iconSize().width();
    const int arrowOffset = (m_back->sizeHint().width() - iconWidth) / 2 + iconWidth / 6;
    QMargins margins = layout()->contentsMargins();
    margins.setLeft(withBack ? std::max(0, *m_leadingInset - arrowOffset) : *m_leadingInset);
    layout()->setContentsMargins(margins);
}

void TitleBar::addTrailingWidget(QWidget* widget)
{
    layout()->addWidget(widget);
}

} // namespace larkmend::ui
