/*
 * Draws on the signature dialog's pad by mouse, touch or pen and checks the PNG that drawSignature
 * returns. Each test starts the task, fetches the dialog through openedDialog, draws, presses
 * buttons and awaits the result last. Saved drawings are decoded again and judged by single pixels
 * and by the amount of ink. Other ways of leaving the dialog must give no value.
 */
#include "await.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "ui/signature_dialog.h"
#include "ui/signature_pad.h"

#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::buttonLabelled;

namespace {

enum class Input { Mouse, Touch, Pen };

// A straight line across the middle of the pad.
const QList<QPoint> kLine{{50, 100}, {120, 100}, {200, 100}, {280, 100}, {350, 100}};

// Moves name no button as their cause but report the left one as held, and the release reports
// none held, as Qt does for a real drag. With a single point there are no moves, so the press and
// release make a tap.
void drawWithMouse(ui::SignaturePad* pad, const QList<QPoint>& points)
{
    auto send = [pad](QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, pad->mapToGlobal(point), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pad, &event);
    };
    send(QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    for (const QPoint& point : points.mid(1))
        send(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

// Through the window system, as a touch screen delivers it; the pad sees the mouse events made of it.
void drawWithFinger(ui::SignaturePad* pad, const QList<QPoint>& points)
{
    // Being static, the device is created once and reused by later calls.
    static QPointingDevice* screen = QTest::createTouchDevice();
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // press, moves and release reach the pad one at a time.
    QTest::touchEvent(pad, screen).press(0, points.first(), pad);
    for (const QPoint& point : points.mid(1))
        QTest::touchEvent(pad, screen).move(0, point, pad);
    QTest::touchEvent(pad, screen).release(0, points.last(), pad);
}

void drawWithPen(ui::SignaturePad* pad, const QList<QPoint>& points)
{
    auto send = [pad](QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The pen presses at half strength, with tilt, tangential pressure, rotation and height
        // all at zero.
        QTabletEvent event(type, QPointingDevice::primaryPointingDevice(), point, pad->mapToGlobal(point), 0.5, 0, 0, 0,
                           0, 0, Qt::NoModifier, button, buttons);
        QApplication::sendEvent(pad, &event);
    };
    send(QEvent::TabletPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    for (const QPoint& point : points.mid(1))
        send(QEvent::TabletMove, point, Qt::NoButton, Qt::LeftButton);
    send(QEvent::TabletRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

void draw(ui::SignaturePad* pad, Input input, const QList<QPoint>& points)
{
    switch (input) {
    case Input::Mouse:
        drawWithMouse(pad, points);
        break;
    case Input::Touch:
        drawWithFinger(pad, points);
        break;
    case Input::Pen:
        drawWithPen(pad, points);
        break;
    }
}

// Counts each pixel that is not exactly opaque white, so the grey pixels of a smoothed edge count
// as ink, and a transparent background would count as well.
int inkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y) != Qt::white ? 1 : 0;
    return inked;
}

} // namespace

class SignatureDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(800, 600);
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
    }

    void cleanup() { m_screen.reset(); }

    void savesTheDrawingAsPng_data()
    {
        QTest::addColumn<Input>("input");
        QTest::newRow("mouse") << Input::Mouse;
        QTest::newRow("touch") << Input::Touch;
        QTest::newRow("pen") << Input::Pen;
    }

    void savesTheDrawingAsPng()
    {
        QFETCH(Input, input);
        auto drawing = ui::drawSignature(m_screen.get());
        ui::SignatureDialog* dialog = openedDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Draw Signature"));
        auto* pad = dialog->findChild<ui::SignaturePad*>("pad");
        // The points are given in pad coordinates. They can serve as pixel positions in the PNG
        // because the pad and the image are both 400 by 200.
        QCOMPARE(pad->size(), QSize(400, 200));
        draw(pad, input, kLine);
        QVERIFY(!pad->isEmpty());
        buttonLabelled(dialog, "Save")->click();

        // Save was clicked before this await, so the task must hold on to its answer until it is
        // asked for.
        const std::optional<QByteArray> png = await(std::move(drawing));
        QVERIFY(png);
        // The PNG signature starts with byte 0x89 and the letters PNG. The hex escape ends by
        // itself at "P", which is not a hex digit.
        QVERIFY(png->startsWith("\x89PNG"));
        const QImage image = QImage::fromData(*png, "PNG");
        QCOMPARE(image.size(), QSize(400, 200));
        // A black line about 3 wide along the stroke, white elsewhere.
        QCOMPARE(image.pixelColor(200, 100), QColor(Qt::black));
        // This point is 10 pixels above the stroke and the next one 30 pixels left of its start at
        // x = 50, so both must be untouched.
        QCOMPARE(image.pixelColor(200, 90), QColor(Qt::white));
        QCOMPARE(image.pixelColor(20, 100), QColor(Qt::white));
        // The stroke runs from x = 50 to 350, which is 300 pixels. The bounds therefore ask for
        // 900 to 1800 inked pixels, or an average thickness between 3 and 6 including soft edges.
        const int inked = inkedPixels(image);
        QVERIFY2(inked > 300 * 3 && inked < 300 * 6, qPrintable(QString::number(inked)));
    }

    // Nothing comes back unless a drawing is saved; the caller keeps the signature it has.
    void answersNoneWithoutASavedDrawing_data()
    {
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QStringList>("buttons");
        // Save on an empty pad has to end the task with no value; if it only refused, the await
        // below would hang.
        QTest::newRow("save an empty pad") << false << QStringList{"Save"};
        QTest::newRow("clear, then save") << true << QStringList{"Clear", "Save"};
        QTest::newRow("cancel a drawing") << true << QStringList{"Cancel"};
        QTest::newRow("dismissed") << true << QStringList{};
    }

    void answersNoneWithoutASavedDrawing()
    {
        QFETCH(bool, drawn);
        QFETCH(QStringList, buttons);
        auto drawing = ui::drawSignature(m_screen.get());
        ui::SignatureDialog* dialog = openedDialog();
        QVERIFY(dialog);
        auto* pad = dialog->findChild<ui::SignaturePad*>("pad");
        if (drawn)
            drawWithMouse(pad, kLine);
        for (const QString& button : buttons) {
            buttonLabelled(dialog, button)->click();
            // Clear must empty the pad and keep the dialog open, since the next button in the row
            // is still to be pressed.
            if (button == "Clear") {
                QVERIFY(pad->isEmpty());
                QVERIFY(dialog->isVisible());
            }
        }
        if (buttons.isEmpty())
            QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(await(std::move(drawing)), std::nullopt);
    }

    void aTapLeavesADot()
    {
        auto drawing = ui::drawSignature(m_screen.get());
        ui::SignatureDialog* dialog = openedDialog();
        QVERIFY(dialog);
        // One point means a press and a release without a move, so the pad must already leave ink
        // for the press or release itself.
        drawWithMouse(dialog->findChild<ui::SignaturePad*>("pad"), {{100, 50}});
        buttonLabelled(dialog, "Save")->click();
        const std::optional<QByteArray> png = await(std::move(drawing));
        QVERIFY(png);
        const QImage image = QImage::fromData(*png, "PNG");
        QVERIFY(image.pixelColor(100, 50) != QColor(Qt::white));
        // A dot under 30 pixels rules out a stray line from another position.
        QVERIFY(inkedPixels(image) < 30);
    }

private:
    // Call this after drawSignature, which creates the dialog. Null means that no dialog was found
    // or that it did not get onto the screen in time.
    ui::SignatureDialog* openedDialog()
    {
        auto* dialog = m_screen->findChild<ui::SignatureDialog*>();
        return dialog && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
    }

    std::unique_ptr<QWidget> m_screen;
};

LARKMEND_TEST_MAIN(SignatureDialogTest)
#include "tst_signature_dialog.moc"
