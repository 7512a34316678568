/*
 * Draws icons as characters of a font, so they stay sharp at any size. glyphButton builds on
 * glyphIcon, whose engine calls drawGlyph each time the icon is painted or turned into a pixmap.
 */
#include "ui/icons.h"

#include "ui/data_files.h"
#include "ui/theme.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QToolButton>

namespace larkmend::ui {

namespace {

// Loaded on first use: icons are drawn long before and apart from the theme.
const QString& iconFontFamily()
{
    // The static runs its initialiser once, so the font file is registered a single time. The
    // first call needs a running QGuiApplication, as the font database does.
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(dataFilePath(QStringLiteral("fonts/MaterialIcons-Regular.ttf")));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A failed load yields no families; the fixed name then lets an installed font of that
        // name serve.
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}

class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(Glyph glyph, const QColor& color)
        : m_glyph(glyph)
        , m_color(color)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Disabled alone changes the colour; the other modes draw in m_color.
        drawGlyph(*painter, rect, m_glyph, mode == QIcon::Disabled ? Theme::border : m_color);
    }

    // The default pixmap would start from an uncleared one.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_color); }

private:
    Glyph m_glyph;
    QColor m_color;
};

} // namespace

void drawGlyph(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color)
{
    QFont font(iconFontFamily());
    // A 24 by 16 rectangle gives a 16 px font. The floor of 1 is there because Qt refuses a pixel
    // size of zero or less.
    font.setPixelSize(qMax(1, qRound(qMin(rect.width(), rect.height()))));
    // Saved and restored, so the caller's font, pen and hints survive the call.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    // One UTF-16 unit is enough, since Glyph is a char16_t.
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(char16_t(glyph))));
    painter.restore();
}

QIcon glyphIcon(Glyph glyph, const QColor& color)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(glyph, color));
}

QToolButton* glyphButton(Glyph glyph, const QColor& color, const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(glyphIcon(glyph, color));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace larkmend::ui
