/*
 * Wraps a one-line edit as a form field, passing text to the edit and the edit's changes on to
 * inputEdited. The edit's echo mode is the only record of whether the text is hidden; showText()
 * sets it and redraws the eye to match.
 */
#include "ui/text_field.h"

#include "ui/theme.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace larkmend::ui {

namespace {

// An eye, crossed out while the text is hidden.
QIcon eyeIcon(bool crossed)
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::mutedText, 3));
    QPainterPath outline;
    outline.moveTo(4, 20);
    outline.quadTo(20, 2, 36, 20);
    outline.quadTo(20, 38, 4, 20);
    painter.drawPath(outline);
    // Set only after the outline is drawn, so that the pupil is filled and the eye around it is
    // not.
    painter.setBrush(Theme::mutedText);
    painter.drawEllipse(QPointF(20, 20), 5, 5);
    if (crossed)
        painter.drawLine(QPointF(7, 33), QPointF(33, 7));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

TextField::TextField(const QString& label, QWidget* parent)
    : FormField(label, parent)
    , m_edit(new QLineEdit(this))
{
    setInput(m_edit);
    // textChanged also fires when setText() changes the text, so changes made by code are reported
    // too.
    connect(m_edit, &QLineEdit::textChanged, this, &TextField::inputEdited);
}

QString TextField::text() const
{
    return m_edit->text();
}

void TextField::setText(const QString& text)
{
    m_edit->setText(text);
}

void TextField::setHint(const QString& hint)
{
    m_edit->setPlaceholderText(hint);
}

void TextField::setObscured(bool obscured)
{
    // The button is made once and from then on only shown or hidden, so repeated calls add no
    // second one.
    if (obscured && !m_toggle) {
        m_toggle = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        connect(m_toggle, &QAction::triggered, this, [this] { showText(m_edit->echoMode() == QLineEdit::Password); });
    }
    if (m_toggle)
        m_toggle->setVisible(obscured);
    showText(!obscured);
}

void TextField::showText(bool shown)
{
    m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    if (m_toggle)
        m_toggle->setIcon(eyeIcon(!shown));
}

void TextField::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    // The style sheet draws read-only inputs grey; its selectors are matched again only on a new polish.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}

} // namespace larkmend::ui
