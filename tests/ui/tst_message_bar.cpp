/*
 * Checks the message bar that ui::showMessage puts up: its text, colour and place, the room the
 * content makes for it, its replacement by a newer message and its removal after a duration. Each
 * test gets a fresh window with one child screen in a layout and passes that child to showMessage,
 * then looks the bar up by type below the window. A null result from that lookup is how the tests
 * see that the bar is gone.
 */
#include "test_registry.h"

#include "ui/message_bar.h"
#include "ui/theme.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace larkmend;
using namespace std::chrono_literals;

// Test data columns carry their values by meta type, so Tone is declared as one here, outside any
// namespace as the macro requires.
Q_DECLARE_METATYPE(larkmend::ui::Tone)

class MessageBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::applyTheme(*qApp); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_screen = new QWidget(m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void showsAlongTheWindowsBottomInTheTonesColour_data()
    {
        QTest::addColumn<ui::Tone>("tone");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("success") << ui::Tone::Success << QColor(ui::Theme::success);
        QTest::newRow("failure") << ui::Tone::Failure << QColor(ui::Theme::error);
        QTest::newRow("plain") << ui::Tone::Plain << QColor(ui::Theme::plainMessage);
    }

    void showsAlongTheWindowsBottomInTheTonesColour()
    {
        QFETCH(ui::Tone, tone);
        QFETCH(QColor, colour);
        ui::showMessage(m_screen, QStringLiteral("Saved"), tone);

        auto* bar = m_window->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Saved"));
        // A pixel close to the top left corner has to carry the plain tone colour, so a border or
        // a rounded corner reaching it would fail here.
        QCOMPARE(bar->grab().toImage().pixelColor(2, 2), colour);
        // QRect::bottom() is the last row inside the rectangle, so a bar flush with the bottom of
        // a window 600 high ends at 599.
        QCOMPARE(bar->geometry().bottom(), m_window->height() - 1);
        QCOMPARE(bar->width(), m_window->width());

        m_window->resize(500, 400);
        // No event loop turn lies between the resize and this check, so the bar has to follow
        // before resize() returns.
        QCOMPARE(bar->geometry().bottom(), 399);
        QCOMPARE(bar->width(), 500);
    }

    // Nothing of the window's content lies under the bar while it shows; the content gets its room back after.
    void theContentMakesRoomForTheBar()
    {
        auto* button = new QPushButton(QStringLiteral("GENERATE BILL"), m_screen);
        auto* layout = new QVBoxLayout(m_screen);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        layout->addWidget(button);
        // The button is placed relative to the screen, so its bottom edge is mapped to the window
        // before it is compared with the bar.
        const auto bottomOf = [this](const QWidget* widget) {
            return widget->mapTo(m_window.get(), widget->rect().bottomLeft()).y();
        };
        QApplication::processEvents();
        // The gap is taken from the window's bottom, not as a y position, because the window
        // shrinks from 600 to 400 before the last check compares it.
        const int gap = m_window->height() - bottomOf(button);

        // Two seconds leave time for both layout checks while `bar` still points to a live widget,
        // and end within the five seconds QTRY_ waits by default.
        ui::showMessage(m_screen, QStringLiteral("Saved"), ui::Tone::Success, 2s);
        const auto* bar = m_window->findChild<ui::MessageBar*>();
        QTRY_VERIFY(bottomOf(button) < bar->geometry().top());
        m_window->resize(500, 400);
        QTRY_VERIFY(bottomOf(button) < bar->geometry().top());

        QTRY_VERIFY(!m_window->findChild<ui::MessageBar*>());
        QTRY_COMPARE(m_window->height() - bottomOf(button), gap);
    }

    void aNewMessageTakesThePlaceOfTheShownOne()
    {
        ui::showMessage(m_screen, QStringLiteral("Saved"), ui::Tone::Success);
        ui::showMessage(m_screen, QStringLiteral("Deleted"), ui::Tone::Failure);
        const QList<ui::MessageBar*> bars = m_window->findChildren<ui::MessageBar*>();
        // Nothing waits for the event loop, so the first bar must have left the window's children
        // by the time the second call returns.
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->text(), QStringLiteral("Deleted"));
        QCOMPARE(bars.first()->tone(), ui::Tone::Failure);
    }

    void goesAwayAfterItsDuration()
    {
        ui::showMessage(m_screen, QStringLiteral("Disconnected. Restarting app..."), ui::Tone::Plain, 20ms);
        QVERIFY(m_window->findChild<ui::MessageBar*>());
        QTRY_VERIFY(!m_window->findChild<ui::MessageBar*>());
    }

private:
    std::unique_ptr<QWidget> m_window;
    QWidget* m_screen = nullptr;
};

LARKMEND_TEST_MAIN(MessageBarTest)
#include "tst_message_bar.moc"
