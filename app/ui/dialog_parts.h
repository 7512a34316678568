#pragma once

#include <QString>

class QDialog;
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

} // namespace larkmend::ui
