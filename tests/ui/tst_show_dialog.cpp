/*
 * Runs the awaitable dialog helpers with real dialogs and checks what the waiting coroutine
 * receives. Since await blocks the test, the user's part is queued beforehand with a zero timer
 * and runs once the event loop turns. The cases cover result codes, a dialog destroyed with its
 * parent, and the buttons of a confirmation.
 */
#include "await.h"
#include "test_registry.h"

#include "ui/confirm_dialog.h"
#include "ui/show_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

struct Answer {
    // Differs from both Rejected (0) and Accepted (1), so a result that was never assigned cannot
    // pass for an answer.
    int result = -1;
    QString name;
};

// A screen's use of a dialog that returns a value: the value is read right after the await.
QCoro::Task<Answer> askForName(QDialog* dialog, QLineEdit* input)
{
    // The input belongs to the dialog and may be deleted with it during the wait. The guarded
    // pointer then turns null and the name stays empty instead of being read from freed memory.
    const QPointer<QLineEdit> name(input);
    Answer answer;
    answer.result = co_await ui::showDialog(dialog);
    answer.name = name ? name->text() : QString();
    co_return answer;
}

QPushButton* buttonLabelled(QWidget* parent, const QString& label)
{
    // The first button with exactly this text wins; null comes back when there is none.
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (button->text() == label)
            return button;
    return nullptr;
}

} // namespace

class ShowDialogTest : public QObject {
    Q_OBJECT

private slots:
    void resumesWithTheResult_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("accepted") << int(QDialog::Accepted) << QStringLiteral("Asha");
        QTest::newRow("rejected") << int(QDialog::Rejected) << QStringLiteral("Asha");
        // A code outside the standard two must come through done() unchanged.
        QTest::newRow("own code") << 7 << QStringLiteral("Ravi");
    }

    void resumesWithTheResult()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QWidget screen;
        screen.show();
        const QPointer<QDialog> dialog = new QDialog(&screen);
        auto* input = new QLineEdit(dialog);
        bool shownModal = false;
        // Capturing locals by reference works because await keeps this function on the stack until
        // the dialog has finished, which only this callback brings about.
        QTimer::singleShot(0, dialog, [&] {
            shownModal = dialog->isVisible() && dialog->isModal();
            input->setText(name);
            dialog->done(code);
        });

        const Answer answer = await(askForName(dialog, input));
        QVERIFY(shownModal);
        QCOMPARE(answer.result, code);
        QCOMPARE(answer.name, name);
        // The name was read from the input after the dialog closed, so deletion has to come later
        // than the resume. The retry runs the event loop until it happens.
        QTRY_VERIFY(dialog.isNull());
    }

    // Waiting on finished() alone would never come back when the dialog dies with its screen.
    void aDialogDestroyedWithItsParentCountsAsRejected()
    {
        auto* screen = new QWidget;
        screen->show();
        auto* dialog = new QDialog(screen);
        // Deletes the screen while showDialog is waiting, which takes the child dialog along
        // before any button or done() could end it.
        QTimer::singleShot(0, [screen] { delete screen; });
        QCOMPARE(await(ui::showDialog(dialog)), int(QDialog::Rejected));
    }

    void confirmAnswersWithTheButtonPressed_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << QStringLiteral("Disconnect") << true;
        QTest::newRow("cancel") << QStringLiteral("Cancel") << false;
        QTest::newRow("closed") << QString() << false;
    }

    void confirmAnswersWithTheButtonPressed()
    {
        QFETCH(QString, press);
        QFETCH(bool, answer);
        QWidget screen;
        screen.show();
        // The texts are copied while the dialog is open, since it may be gone once confirm has
        // answered.
        QStringList shownTexts;
        QTimer::singleShot(0, &screen, [&] {
            auto* dialog = screen.findChild<QDialog*>();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                shownTexts << label->text();
            // Closing the window presses no button, yet has to answer false just as Cancel does.
            if (press.isEmpty())
                dialog->close();
            else
                buttonLabelled(dialog, press)->click();
        });

        ui::Confirmation confirmation{
            .title = QStringLiteral("Confirm Disconnect"),
            .text = QStringLiteral("Are you sure?"),
            .confirmLabel = QStringLiteral("Disconnect"),
            .cancelLabel = QStringLiteral("Cancel"),
            .destructive = true,
        };
        QCOMPARE(await(ui::confirm(&screen, std::move(confirmation))), answer);
        QCOMPARE(shownTexts, QStringList({QStringLiteral("Confirm Disconnect"), QStringLiteral("Are you sure?")}));
    }
};

LARKMEND_TEST_MAIN(ShowDialogTest)
#include "tst_show_dialog.moc"
