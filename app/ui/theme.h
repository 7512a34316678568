#pragma once

#include <QColor>
#include <QFont>

#include <QString>

class QApplication;

namespace larkmend::ui {

// The application's one light theme; it applies whatever the system's light or dark setting is.
struct Theme {
    static constexpr QColor primary{30, 64, 175};
    static constexpr QColor secondary{14, 165, 233};
    // The secondary colour's pale tint, readable on the primary-to-secondary gradient of the brand panels.
    static constexpr QColor secondaryOnBrand{186, 230, 253};
    static constexpr QColor error{239, 68, 68};
    static constexpr QColor success{22, 163, 74};
    static constexpr QColor pageBackground{243, 244, 246};
    static constexpr QColor card{255, 255, 255};
    static constexpr QColor text{17, 24, 39};
    static constexpr QColor mutedText{107, 114, 128};
    static constexpr QColor fieldFill{241, 245, 249};
    static constexpr QColor border{209, 213, 219};
    // The edge of an input: plainly visible on the page and on a card.
    static constexpr QColor inputEdge{156, 163, 175};
    // The background of a message bar that is neither a success nor a failure.
    static constexpr QColor plainMessage{31, 41, 55};
    static constexpr int cornerRadius = 8;
};

// The colour as a style sheet value, with the alpha given (0 to 255).
QString cssColor(const QColor& color, int alpha = 255);

// The font in bold, its size multiplied by `scale`: the headings of screens, cards and dialogs.
QFont boldFont(QFont font, double scale = 1.0);

// Fusion style, the theme's palette and style sheet, and Noto Sans from the data folder beside the program as
// the application font when its files are there.
//
// The style sheet styles by property: a QFrame with the property card = true is a white card, a QPushButton is
// filled in the primary colour unless its property variant is "text" (or "outlined": a primary edge), and tone =
// "danger" draws a text button in the error colour.
void applyTheme(QApplication& application);

} // namespace larkmend::ui
