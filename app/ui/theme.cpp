/*
 * Gives the application a single look out of the Theme constants: a palette for what the style
 * paints by itself and a style sheet for the widgets it selects. The sheet is a template whose
 * names in braces are replaced by colours, a radius and an icon path. applyTheme() then sets the
 * style, palette, font and sheet on the application, in that order.
 */
#include "ui/theme.h"

#include "platform/pdf/pdf_fonts.h"
#include "ui/data_files.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace larkmend::ui {

namespace {

QPalette themePalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Theme::pageBackground);
    palette.setColor(QPalette::WindowText, Theme::text);
    palette.setColor(QPalette::Base, Theme::card);
    palette.setColor(QPalette::AlternateBase, Theme::pageBackground);
    palette.setColor(QPalette::Text, Theme::text);
    palette.setColor(QPalette::PlaceholderText, Theme::mutedText);
    palette.setColor(QPalette::Button, Theme::card);
    palette.setColor(QPalette::ButtonText, Theme::text);
    palette.setColor(QPalette::Highlight, Theme::primary);
    palette.setColor(QPalette::HighlightedText, Theme::card);
    palette.setColor(QPalette::Link, Theme::primary);
    // Tool tips are light on dark, the reverse of the pages.
    palette.setColor(QPalette::ToolTipBase, Theme::plainMessage);
    palette.setColor(QPalette::ToolTipText, Theme::card);
    // These must follow the calls above: setColor() without a group writes the disabled colours as
    // well and would overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Theme::mutedText);
    palette.setColor(QPalette::Disabled, QPalette::Text, Theme::mutedText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Theme::mutedText);
    return palette;
}

QString themeStyleSheet()
{
    // Where two rules weigh the same, the later one wins, so their order matters. A text button
    // with the tone "danger" first gets the error background, then the variant rule makes it
    // transparent again, and the rule naming both properties colours its text. Disabled, it turns
    // grey because that rule comes later still. In the same way the current page button keeps its
    // primary fill under the pointer, as its rule follows the hover rule.
    QString sheet = QStringLiteral(R"(
QFrame[card="true"], QDialog { background-color: {card}; border-radius: {radius}; }
QFrame[card="true"] { border: 1px solid {border}; }
QLineEdit, QComboBox, QDateEdit {
    background-color: {card}; border: 1px solid {inputEdge}; border-radius: {radius}; padding: 8px 10px;
}
QLineEdit:focus, QComboBox:focus, QDateEdit:focus { border-color: {primary}; }
QLineEdit[readOnly="true"] { color: {mutedText}; background-color: {fieldFill}; border-color: {border}; }
/* A list pop-up (not the menu-like one), so its current entry takes the selection colours. */
QComboBox { combobox-popup: 0; }
QComboBox, QDateEdit { padding-right: 32px; }
QComboBox::drop-down, QDateEdit::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right; width: 32px; border: none;
}
QComboBox::down-arrow, QDateEdit::down-arrow { image: url("{dropDownArrow}"); width: 18px; height: 18px; }
/* Calendars: the month and the year in bold on a plain bar; the arrows are the application's own icons. */
QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: {card}; }
QDateEdit QCalendarWidget { border: 1px solid {border}; }
QCalendarWidget QToolButton {
    color: {text}; font-weight: bold; background-color: transparent; border: none; border-radius: {radius};
    padding: 4px 8px;
}
QCalendarWidget QToolButton:hover { background-color: {primaryTint}; }
QCalendarWidget QToolButton#qt_calendar_monthbutton { padding-right: 22px; }
QCalendarWidget QToolButton::menu-indicator {
    image: url("{dropDownArrow}"); subcontrol-position: right center; width: 16px; height: 16px;
}
QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
QComboBox QAbstractItemView {
    background-color: {card}; color: {text}; selection-background-color: {primary}; selection-color: {card};
    outline: 0;
}
QComboBox QAbstractItemView::item { padding: 6px 10px; }
QLabel#fieldMessage { color: {error}; }
QPushButton {
    background-color: {primary}; color: {card}; border: none; border-radius: {radius}; padding: 8px 16px;
    font-weight: bold;
}
QPushButton:hover { background-color: {primaryHover}; }
QPushButton:disabled { background-color: {border}; color: {mutedText}; }
QPushButton[tone="danger"] { background-color: {error}; }
QPushButton[variant="text"] { background-color: transparent; color: {primary}; }
QPushButton[variant="text"]:hover { background-color: {primaryTint}; }
QPushButton[variant="text"][tone="danger"] { color: {error}; }
QPushButton[variant="text"]:disabled { background-color: transparent; color: {mutedText}; }
QPushButton[variant="outlined"] { background-color: transparent; color: {primary}; border: 1px solid {primary}; }
QPushButton[variant="outlined"]:hover { background-color: {primaryTint}; }
QPushButton#pageButton { background-color: transparent; color: {primary}; padding: 4px 10px; font-weight: normal; }
QPushButton#pageButton:hover { background-color: {primaryTint}; }
QPushButton#pageButton[current="true"] { background-color: {primary}; color: {card}; font-weight: bold; }
QFrame#messageBar { background-color: {plainMessage}; }
QFrame#messageBar[tone="success"] { background-color: {success}; }
QFrame#messageBar[tone="failure"] { background-color: {error}; }
QFrame#messageBar QLabel { color: {card}; }
)");
    // Each name includes its closing brace, so {primary} does not match inside {primaryHover}. The
    // hover colour raises the primary's brightness by 15 percent, its blue from 175 to about 201;
    // an alpha of 20 out of 255 leaves a tint of about 8 percent.
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("{primaryHover}"), cssColor(Theme::primary.lighter(115))},
        {QStringLiteral("{primaryTint}"), cssColor(Theme::primary, 20)},
        {QStringLiteral("{plainMessage}"), cssColor(Theme::plainMessage)},
        {QStringLiteral("{fieldFill}"), cssColor(Theme::fieldFill)},
        {QStringLiteral("{inputEdge}"), cssColor(Theme::inputEdge)},
        {QStringLiteral("{mutedText}"), cssColor(Theme::mutedText)},
        {QStringLiteral("{primary}"), cssColor(Theme::primary)},
        {QStringLiteral("{success}"), cssColor(Theme::success)},
        {QStringLiteral("{border}"), cssColor(Theme::border)},
        {QStringLiteral("{error}"), cssColor(Theme::error)},
        {QStringLiteral("{card}"), cssColor(Theme::card)},
        {QStringLiteral("{text}"), cssColor(Theme::text)},
        {QStringLiteral("{radius}"), QStringLiteral("%1px").arg(Theme::cornerRadius)},
        {QStringLiteral("{dropDownArrow}"), dataFilePath(QStringLiteral("assets/icons/arrow_drop_down.svg"))},
    };
    // Replaces every occurrence of a name. One that the sheet uses but the table lacks would stay
    // in the text and spoil its rule, so a new name needs an entry above.
    for (const auto& [name, value] : values)
        sheet.replace(name, value);
    return sheet;
}

} // namespace

// The alpha comes from the argument alone, not from the colour: the primary with 20 gives
// "rgba(30, 64, 175, 20)".
QString cssColor(const QColor& color, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// Expects a font sized in points, since pointSizeF() is -1 for one sized in pixels. A font of 10
// points with a scale of 1.5 becomes 15.
QFont boldFont(QFont font, double scale)
{
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

void applyTheme(QApplication& application)
{
    // The application takes ownership of the style. The palette follows it because a style can
    // bring colours of its own.
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(themePalette());
    // An empty family means that no font was registered, and the application keeps the font it
    // has. Otherwise only the family changes and the size stays.
    if (const QString family = platform::pdf::registerNotoSans(dataFilePath(QStringLiteral("fonts")));
        !family.isEmpty()) {
        QFont font = application.font();
        font.setFamily(family);
        application.setFont(font);
    }
    application.setStyleSheet(themeStyleSheet());
}

} // namespace larkmend::ui
