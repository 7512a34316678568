#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace larkmend::ui {

// The small parts the settings pages are built of.

// A heading: the text in bold, `scale` times the font's size.
QLabel* boldLabel(const QString& text, double scale, QWidget* parent);
// A secondary text in the muted colour, wrapped.
QLabel* mutedLabel(const QString& text, QWidget* parent);
// A white card (the style sheet's card frame).
QFrame* card(QWidget* parent);

} // namespace larkmend::ui
