#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace larkmend::ui {

struct Confirmation {
    QString title;
    QString text;
    QString confirmLabel;
    // None: a notice with the one button.
    QString cancelLabel;
    // The confirm button is drawn in the error colour, for actions that remove or disconnect.
    bool destructive = false;
};

// Asks a yes-or-no question in a dialog over the parent's window: true when the confirm button was pressed;
// the cancel button, closing the dialog or the parent going away count as no.
// Build the Confirmation into a named local before awaiting (no braced list inside co_await).
QCoro::Task<bool> confirm(QWidget* parent, Confirmation confirmation);

} // namespace larkmend::ui
