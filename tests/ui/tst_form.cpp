/*
 * Exercises a login-like form of one drop-down and two text fields, from validation messages to
 * keyboard submission. init() builds a fresh window and form for each test and adds the fields in
 * the order company, username, password. That order decides which failing field gets the focus and
 * where Return moves next. Tests then set values or send key presses and look at messages, focus
 * and a counter of submissions.
 */
#include "test_registry.h"

#include "ui/drop_down_field.h"
#include "ui/form.h"
#include "ui/text_field.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace larkmend;

namespace {

// An empty result means the value passes. Surrounding spaces are ignored, so "   " fails like an
// empty text.
ui::Validator required(const QString& message)
{
    return [message](const QString& value) { return value.trimmed().isEmpty() ? message : QString(); };
}

} // namespace

class FormTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The window is the parent of the fields and deletes them, so the raw pointers below are
        // valid only until cleanup().
        m_window = std::make_unique<QWidget>();
        m_company = new ui::DropDownField(QStringLiteral("Select Company"), m_window.get());
        m_company->setItems({QStringLiteral("Asha Mobiles"), QStringLiteral("Ravi Repairs")});
        m_company->setValidator(required(QStringLiteral("Please select a company")));
        m_username = new ui::TextField(QStringLiteral("Username"), m_window.get());
        m_username->setValidator(required(QStringLiteral("Please enter username")));
        m_password = new ui::TextField(QStringLiteral("Password"), m_window.get());
        m_password->setObscured(true);
        // No trimming here, unlike required(): a password of one space is accepted.
        m_password->setValidator(
            [](const QString& value) { return value.isEmpty() ? QStringLiteral("Please enter password") : QString(); });
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(m_company);
        layout->addWidget(m_username);
        layout->addWidget(m_password);
        // A new form drops the fields, the submit function and the submit field of the test
        // before.
        m_form = ui::Form();
        m_form.add(m_company);
        m_form.add(m_username);
        m_form.add(m_password);
        m_window->show();
        // A widget has the keyboard focus only in an active window, so the hasFocus() checks would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void validateShowsEachMessageAndFocusesTheFirstFailingField()
    {
        // Company is empty and username only spaces, so both fail, while the password " " passes.
        // Both messages show at once, but the focus goes to company as the first that fails.
        m_username->setText(QStringLiteral("   "));
        m_password->setText(QStringLiteral(" "));
        QVERIFY(!m_form.validate());
        QCOMPARE(m_company->message(), QStringLiteral("Please select a company"));
        QCOMPARE(m_username->message(), QStringLiteral("Please enter username"));
        QCOMPARE(m_password->message(), QString());
        QVERIFY(m_company->comboBox()->hasFocus());

        // With company filled, username becomes the first failing field and takes the focus.
        m_company->setCurrentText(QStringLiteral("Ravi Repairs"));
        QVERIFY(!m_form.validate());
        QCOMPARE(m_company->message(), QString());
        QVERIFY(m_username->lineEdit()->hasFocus());

        m_username->setText(QStringLiteral("admin"));
        QVERIFY(m_form.validate());
        QCOMPARE(m_username->message(), QString());
    }

    void aMessageShowsUnderItsInput()
    {
        QVERIFY(!m_form.validate());
        const auto* message = m_username->findChild<QLabel*>(QStringLiteral("fieldMessage"));
        QVERIFY(message->isVisible());
        // Both rectangles are relative to the same parent, the field, so they can be compared
        // directly.
        QVERIFY(message->geometry().top() > m_username->lineEdit()->geometry().bottom());
    }

    void theEyeButtonShowsAndHidesThePassword()
    {
        QLineEdit* input = m_password->lineEdit();
        QCOMPARE(input->echoMode(), QLineEdit::Password);
        // value(0) gives null when the field has no action, which the next check reports instead
        // of a crash.
        QAction* eye = input->actions().value(0);
        QVERIFY(eye);
        eye->trigger();
        QCOMPARE(input->echoMode(), QLineEdit::Normal);
        eye->trigger();
        QCOMPARE(input->echoMode(), QLineEdit::Password);
    }

    // A drop-down picks its first item by itself when filled; a form must still see "none chosen".
    void newItemsKeepTheChoiceOnlyWhileTheyHoldIt()
    {
        // init() has filled the list without choosing, and the text is still empty.
        QCOMPARE(m_company->currentText(), QString());
        m_company->setCurrentText(QStringLiteral("Ravi Repairs"));
        // The chosen name moves from second to first place and is still chosen, so the choice is
        // kept by text, not by position.
        m_company->setItems({QStringLiteral("Ravi Repairs"), QStringLiteral("Zen Care")});
        QCOMPARE(m_company->currentText(), QStringLiteral("Ravi Repairs"));
        m_company->setItems({QStringLiteral("Zen Care")});
        QCOMPARE(m_company->currentText(), QString());
    }

    // Return or Enter in any field submits, as a desktop form does; other keys type.
    void returnOrEnterInAFieldSubmits()
    {
        int submitted = 0;
        m_form.setSubmit([&submitted] { ++submitted; });
        QTest::keyClick(m_username->lineEdit(), Qt::Key_Return);
        QTest::keyClick(m_password->lineEdit(), Qt::Key_Enter);
        // The drop-down submits too. With no submit field set, the three key presses from three
        // fields give three submissions, even though validation would fail.
        QTest::keyClick(m_company->comboBox(), Qt::Key_Return);
        QCOMPARE(submitted, 3);
        QTest::keyClicks(m_username->lineEdit(), QStringLiteral("ab"));
        QCOMPARE(submitted, 3);
        QCOMPARE(m_username->text(), QStringLiteral("ab"));
    }

    // With a submit field, Return moves to the next shown field and only that field submits.
    void returnMovesOnUntilTheSubmitField()
    {
        int submitted = 0;
        m_form.setSubmit([&submitted] { ++submitted; });
        // From here on Return submits only in the password field. In the others it moves the focus
        // along the order in which they were added.
        m_form.setSubmitField(m_password);
        QTest::keyClick(m_company->comboBox(), Qt::Key_Return);
        QVERIFY(m_username->lineEdit()->hasFocus());
        QTest::keyClick(m_username->lineEdit(), Qt::Key_Enter);
        QVERIFY(m_password->lineEdit()->hasFocus());
        QCOMPARE(submitted, 0);
        QTest::keyClick(m_password->lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted, 1);

        // With username hidden, Return in company skips it and lands on password, and the count
        // stays at 1.
        m_username->hide();
        QTest::keyClick(m_company->comboBox(), Qt::Key_Return);
        QVERIFY(m_password->lineEdit()->hasFocus());
        QCOMPARE(submitted, 1);
    }

    // A message goes as soon as its field holds a value that passes, and not before.
    void aMessageClearsOnceTheFieldIsValid()
    {
        QVERIFY(!m_form.validate());
        // The text is now a single space, which still fails after trimming, so the message stays.
        // The "a" typed next makes it " a", which passes.
        QTest::keyClicks(m_username->lineEdit(), QStringLiteral(" "));
        QCOMPARE(m_username->message(), QStringLiteral("Please enter username"));
        QTest::keyClicks(m_username->lineEdit(), QStringLiteral("a"));
        QCOMPARE(m_username->message(), QString());
        m_company->setCurrentText(QStringLiteral("Asha Mobiles"));
        QCOMPARE(m_company->message(), QString());
        // Each field clears only its own message, so the untouched password keeps its one.
        QCOMPARE(m_password->message(), QStringLiteral("Please enter password"));
    }

private:
    std::unique_ptr<QWidget> m_window;
    ui::DropDownField* m_company = nullptr;
    ui::TextField* m_username = nullptr;
    ui::TextField* m_password = nullptr;
    ui::Form m_form;
};

LARKMEND_TEST_MAIN(FormTest)
#include "tst_form.moc"
