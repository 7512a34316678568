#pragma once

class QDialog;
class QHBoxLayout;
class QString;

namespace larkmend::ui {

// The top row of a dialog: its title in bold and a close button at the end that closes it without a result.
QHBoxLayout* dialogTitleRow(QDialog* dialog, const QString& title);

} // namespace larkmend::ui
