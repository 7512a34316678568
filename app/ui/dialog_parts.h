#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace larkmend::ui {

// A bold title, `scale` times the body text.
QLabel* headingLabel(const QString& text, double scale = 1.25);

// The row at the foot of a form dialog: "Cancel", which rejects the dialog, and the save button (returned, for
// the dialog to connect), both right-aligned.
struct DialogButtons {
    QHBoxLayout* row;
    QPushButton* save;
};
DialogButtons dialogButtons(QDialog* dialog, const QString& saveLabel);

// The "OK" / "Cancel" pair of a small chooser (a date, a range, a time), wired to accept and reject: "Cancel" is a
// text button as in the form dialogs, and "OK" reads `okLabel` when one is given.
QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okLabel = {});

} // namespace larkmend::ui
