#pragma once

#include "ui/icons.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace larkmend::shell {

// One clickable row of the navigation menus: an icon, its text and, optionally, a trailing icon. A compact row
// shows the icon alone, centred, with the text as its tooltip; a nested row (a group's entry) is indented under
// its group and a little shorter, so that the longest group fits the window unfolded. The owner decides how the
// row looks.
class MenuRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        ui::Glyph glyph = ui::Glyph::Dashboard;
        std::optional<ui::Glyph> trailingGlyph;
        QColor color; // of the icon and the text
        bool bold = false;
        bool tinted = false; // a light background in the primary colour
        bool compact = false;
        bool nested = false;
    };

    explicit MenuRow(const QString& text, QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont textFont() const;
    int indent() const;

    Look m_look;
    bool m_hovered = false;
};

} // namespace larkmend::shell
