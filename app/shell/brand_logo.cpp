/*
 * Shows the logo mark as a pixmap in a label and, unless the name is switched off, a hand-painted
 * product name in two colours beside it. The name asks for its full width but accepts that of an
 * ellipsis, so a narrow row squeezes the text and not the mark. The other measures follow from the
 * one size: at 40 the gap is 10 and the name's font 18 pixels high.
 */
#include "shell/brand_logo.h"

#include "ui/data_files.h"
#include "ui/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace larkmend::shell {

namespace {

const QString kLeadingName = QStringLiteral("Lark");
const QString kTrailingName = QStringLiteral("mend");

// The product name in its two colours, elided rather than wrapped when it does not fit.
class ProductName : public QWidget {
public:
    ProductName(int pixelSize, const QColor& leadingColor, const QColor& trailingColor, QWidget* parent)
        : QWidget(parent)
        , m_leadingColor(leadingColor)
        , m_trailingColor(trailingColor)
    {
        QFont nameFont = font();
        nameFont.setPixelSize(pixelSize);
        nameFont.setBold(true);
        setFont(nameFont);
        // Painted text is invisible to a screen reader, so the name is given to it here.
        setAccessibleName(kLeadingName + kTrailingName);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(kLeadingName + kTrailingName), fontMetrics().height()};
    }

    QSize minimumSizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(QStringLiteral("…")), fontMetrics().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The whole name is cut first and split afterwards, so at most one ellipsis shows:
        // "Larkm…" is drawn as "Lark" and "m…", while "La…" falls wholly into the leading part and
        // leaves the second empty.
        const QString shown = fontMetrics().elidedText(kLeadingName + kTrailingName, Qt::ElideRight, width());
        const QString leading = shown.left(kLeadingName.size());
        QPainter painter(this);
        painter.setPen(m_leadingColor);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, leading);
        QRect rest = rect();
        rest.setLeft(fontMetrics().horizontalAdvance(leading));
        painter.setPen(m_trailingColor);
        painter.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter, shown.mid(leading.size()));
    }

private:
    QColor m_leadingColor;
    QColor m_trailingColor;
};

} // namespace

BrandLogo::BrandLogo(int size, BrandName name, QWidget* parent)
    : QWidget(parent)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap mark = QPixmap::fromImage(
        ui::dataImage(QStringLiteral("assets/icons/larkmend.svg"), QSize(size, size) * ratio, Qt::KeepAspectRatio));
    // Keeps the mark sharp on dense screens: at size 40 and ratio 2 the image is requested at 80 x
    // 80 and still covers 40 logical pixels. Without the ratio it would overflow the label.
    mark.setDevicePixelRatio(ratio);
    auto* markLabel = new QLabel(this);
    markLabel->setPixmap(mark);
    markLabel->setFixedSize(size, size);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(size / 4);
    layout->addWidget(markLabel);
    // On the blue brand panels the secondary colour itself would sink into the background: its pale tint shows.
    if (name == BrandName::Dark)
        layout->addWidget(new ProductName(qRound(size * 0.45), ui::Theme::text, ui::Theme::secondary, this));
    else if (name == BrandName::Light)
        layout->addWidget(new ProductName(qRound(size * 0.45), ui::Theme::card, ui::Theme::secondaryOnBrand, this));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace larkmend::shell
