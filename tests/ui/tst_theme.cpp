/*
 * Applies the theme to the application once and then checks it by what is really painted. Widgets
 * are shown, grabbed as images and compared with the Theme colours at chosen pixels. The palette,
 * the font and the font files are checked directly. Pixel positions come from widget coordinates,
 * which match the image at a device pixel ratio of 1.
 */
#include "test_registry.h"

#include "ui/theme.h"

#include "ui/dialog_parts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace larkmend;

namespace {

// Samples the middle column 3 pixels below the top edge, which keeps clear of the label in the
// centre. The image must be grabbed from the widget's parent, because geometry() is relative to
// it.
QColor colourAt(const QImage& image, const QWidget* widget)
{
    const QRect area = widget->geometry();
    return image.pixelColor(area.center().x(), area.top() + 3);
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the widgets built later all start out with
    // the theme.
    void initTestCase() { ui::applyTheme(*qApp); }

    void theApplicationTakesThePaletteAndNotoSans()
    {
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(ui::Theme::pageBackground));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(ui::Theme::primary));

        // The build copies the faces into the data folder beside the programs.
        const QDir fonts(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/fonts")));
        QVERIFY(fonts.exists(QStringLiteral("NotoSans-Regular.ttf")));
        QVERIFY(fonts.exists(QStringLiteral("NotoSans-Bold.ttf")));
        QCOMPARE(QApplication::font().family(), QStringLiteral("Noto Sans"));
        // The family name alone would also match with just the regular face loaded; this makes
        // sure that the bold one was registered.
        QVERIFY(QFontDatabase::styles(QStringLiteral("Noto Sans")).contains(QStringLiteral("Bold")));
    }

    // An opened drop-down draws its current entry in the selection colours, its text readable on them.
    void anOpenedDropDownMarksItsCurrentEntry()
    {
        QWidget page;
        auto* box = new QComboBox(&page);
        box->addItems({QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Card")});
        box->setCurrentIndex(0);
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(box);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        box->showPopup();
        QAbstractItemView* view = box->view();
        QTRY_VERIFY(view->isVisible());
        const QImage image = view->viewport()->grab().toImage();
        const QRect current = view->visualRect(view->model()->index(0, 0));
        int primary = 0;
        int light = 0;
        // Scans the middle line of the row, where background and text both occur. A QRect's
        // right() is its last pixel, hence the inclusive bound.
        for (int x = current.left(); x <= current.right(); ++x) {
            const QColor colour = image.pixelColor(x, current.center().y());
            primary += colour == QColor(ui::Theme::primary) ? 1 : 0;
            // Lightness runs to 255, so above 200 only near-white pixels count, which the text
            // needs to stand out from the selection colour.
            light += colour.lightness() > 200 ? 1 : 0;
        }
        // The text and its smoothed edges take some pixels, so over half the width in the exact
        // colour is enough to show that the row is filled.
        QVERIFY2(primary > current.width() / 2, qPrintable(QString::number(primary)));
        QVERIFY(light > 0); // the entry's text
        box->hidePopup();
    }

    void cardsAndButtonsTakeTheThemesColours()
    {
        QWidget page;
        auto* card = new QFrame(&page);
        // Style sheet rules match dynamic properties when a widget is polished, so they are set
        // before the page is shown; a later change would need a fresh polish.
        card->setProperty("card", true);
        card->setFixedSize(120, 60);
        auto* filled = new QPushButton(QStringLiteral("Log In"), &page);
        auto* danger = new QPushButton(QStringLiteral("Disconnect"), &page);
        danger->setProperty("tone", QStringLiteral("danger"));
        auto* text = new QPushButton(QStringLiteral("Register Company"), &page);
        text->setProperty("variant", QStringLiteral("text"));
        auto* layout = new QVBoxLayout(&page);
        // The casts give the list a single element type, which the compiler could not deduce from
        // a mix of frame and button pointers.
        for (QWidget* widget : {static_cast<QWidget*>(card), static_cast<QWidget*>(filled),
                                static_cast<QWidget*>(danger), static_cast<QWidget*>(text)})
            layout->addWidget(widget);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QImage image = page.grab().toImage();
        // This corner lies in the layout's margin, where no child widget covers the page.
        QCOMPARE(image.pixelColor(2, 2), QColor(ui::Theme::pageBackground));
        QCOMPARE(image.pixelColor(card->geometry().center()), QColor(ui::Theme::card));
        QCOMPARE(colourAt(image, filled), QColor(ui::Theme::primary));
        QCOMPARE(colourAt(image, danger), QColor(ui::Theme::error));
        // A text button has no fill of its own, so the sample must equal the page around it.
        QCOMPARE(colourAt(image, text), QColor(ui::Theme::pageBackground));
    }

    // A chooser's "Cancel" is a text button beside the filled "OK", though the box styles its buttons early.
    void aChoosersCancelIsATextButton()
    {
        QDialog dialog;
        QDialogButtonBox* buttons = ui::okCancelButtons(&dialog, QStringLiteral("Apply"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(buttons);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // The button box is grabbed rather than the dialog, since the buttons' geometry is
        // relative to the box.
        const QImage image = buttons->grab().toImage();
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Apply"));
        QCOMPARE(colourAt(image, buttons->button(QDialogButtonBox::Ok)), QColor(ui::Theme::primary));
        QCOMPARE(colourAt(image, buttons->button(QDialogButtonBox::Cancel)), QColor(ui::Theme::pageBackground));
    }
};

LARKMEND_TEST_MAIN(ThemeTest)
#include "tst_theme.moc"
