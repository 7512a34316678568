/*
 * Builds a heading row with a close button whose click rejects the dialog, the same outcome as a
 * cancel.
 */
#include "ui/dialog_title_row.h"

#include "ui/icons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace larkmend::ui {

QHBoxLayout* dialogTitleRow(QDialog* dialog, const QString& title)
{
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading->setFont(font);
    auto* close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("close"));
    close->setIcon(glyphIcon(Glyph::Close, dialog->palette().color(QPalette::WindowText)));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // Keeps the button out of the tab order, so the keyboard focus starts in the dialog's content.
    close->setFocusPolicy(Qt::NoFocus);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    // The stretch gives the heading the spare width, which pushes the button to the far end.
    row->addWidget(heading, 1);
    row->addWidget(close);
    return row;
}

} // namespace larkmend::ui
