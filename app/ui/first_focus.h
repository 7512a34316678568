#pragma once

class QWidget;

namespace larkmend::ui {

// Gives the widget the keyboard focus the first time it is shown: a form opens with the focus in its first field
// even when it is built before it has a window to show in (a page of a navigator, a face of the home gate).
void focusWhenFirstShown(QWidget* widget);

} // namespace larkmend::ui
