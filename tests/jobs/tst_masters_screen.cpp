/*
 * Works the masters screen as a user would: equipments, problems and categories on three tabs,
 * with adding, renaming and deleting through dialogs. Rows are stored through the repository
 * before showScreen() loads the page; names(), rowButton(), openDialog() and assertMessage() then
 * read or press the live widgets, found by object name, tooltip or label. A write ends some time
 * after the click that starts it, so its effect is awaited with a QTRY_ macro. Where the widgets
 * alone prove too little, the stored rows are read back as well.
 */
#include "await.h"
#include "session_fixture.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "jobs/masters_screen.h"
#include "platform/app_error.h"
#include "ui/message_bar.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using test::await;
using test::buttonLabelled;

class MastersScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_session = std::make_unique<test::SessionFixture>();
        m_company = m_session->companyId();
    }

    void cleanup()
    {
        // The flag sits on the one shared AppDatabase, and aFailedAddIsReported() leaves it set.
        // Unless it is cleared here, whether that test passed or not, the writes of later tests
        // would be refused too.
        data::AppDatabase::instance().setRestoring(false);
        m_screen.reset();
        m_session.reset();
    }

    void listsEachMasterByNameInTheDatabasesOrder()
    {
        // Stored out of order on purpose. Comparing character codes gives Desktop (D is 68), both
        // Mobiles (M is 77) and then laptop (l is 108); an order that ignores case would put
        // laptop before Mobile.
        for (const char* name : {"laptop", "Mobile", "Desktop", "Mobile"})
            await(m_business.insertEquipment({.companyId = m_company, .name = name}));
        await(m_business.insertCategory({.companyId = m_company, .name = "Batteries"}));
        // The only problem belongs to the other company, so the Problems tab must come out empty.
        await(m_business.insertProblem({.companyId = m_session->otherCompanyId(), .name = "Dead"}));
        showScreen();

        QTabWidget* tabs = m_screen->tabs();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Equipments"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Problems"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Categories"));
        QCOMPARE(tabs->currentIndex(), 0);
        // Capitals first; duplicates are listed.
        QCOMPARE(names(0), QStringList({"Desktop", "Mobile", "Mobile", "laptop"}));
        QCOMPARE(names(2), QStringList{"Batteries"});
        QVERIFY(names(1).isEmpty());
        auto* empty = tabs->widget(1)->findChild<QLabel*>("empty");
        QCOMPARE(empty->text(), QStringLiteral("No Problem found. Add one above."));
        // A label on a hidden tab has its text but is not visible, so the tab has to be current
        // before isVisible() can tell anything.
        tabs->setCurrentIndex(1);
        QVERIFY(empty->isVisible());
    }

    // The name is trimmed; a blank one keeps the dialog open; the same name twice gives two entries. The
    // message comes after the write has ended.
    void addingTrimsAndAllowsDuplicates()
    {
        showScreen();
        QPushButton* add = buttonLabelled(m_screen->tabs()->widget(0), "Add Equipment");
        QVERIFY(add);
        QDialog* dialog = openDialog(add);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Equipment"));
        auto* field = dialog->findChild<QLineEdit*>("name");
        QCOMPARE(field->placeholderText(), QStringLiteral("Enter Equipment name"));
        // The user can type at once, without clicking into the field.
        QCOMPARE(dialog->focusWidget(), field);
        field->setText("   ");
        buttonLabelled(dialog, "Add")->click();
        // A refused click gives no signal to wait for. The short pause lets a wrongly accepted one
        // close the dialog before the check.
        QTest::qWait(50);
        QVERIFY(dialog->isVisible());

        field->setText("  Laptop ");
        buttonLabelled(dialog, "Add")->click();
        QTRY_COMPARE(names(0), QStringList{"Laptop"});
        assertMessage("Equipment 'Laptop' added.", ui::Tone::Success);

        dialog = openDialog(add);
        dialog->findChild<QLineEdit*>("name")->setText("Laptop");
        // Return in the field does the same as the Add button, here with a name that already
        // exists.
        QTest::keyClick(dialog->findChild<QLineEdit*>("name"), Qt::Key_Return);
        QTRY_COMPARE(names(0), QStringList({"Laptop", "Laptop"}));
        // The list shows only what the widgets hold; the stored rows show that the blanks were cut
        // before the write and that two rows exist.
        const QList<data::Equipment> stored = await(m_business.listEquipments(m_company));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.first().name, QStringLiteral("Laptop"));
    }

    void renamingChangesOnlyThatRow()
    {
        // The second problem is there to show that a rename leaves its neighbours alone.
        await(m_business.insertProblem({.companyId = m_company, .name = "No display"}));
        await(m_business.insertProblem({.companyId = m_company, .name = "Water damage"}));
        showScreen();
        m_screen->tabs()->setCurrentIndex(1);
        QDialog* dialog = openDialog(rowButton(1, "No display", "Edit"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Problem"));
        auto* field = dialog->findChild<QLineEdit*>("name");
        QCOMPARE(field->text(), QStringLiteral("No display"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Enter new Problem name"));
        field->setText(" ");
        buttonLabelled(dialog, "Save")->click();
        QTest::qWait(50);
        QVERIFY(dialog->isVisible());
        field->setText(" Dead display ");
        buttonLabelled(dialog, "Save")->click();
        // "Dead display" sorts before "Water damage" just as "No display" did, so the row keeps
        // its place and only its text changes.
        QTRY_COMPARE(names(1), QStringList({"Dead display", "Water damage"}));
        assertMessage("Problem renamed to 'Dead display'.", ui::Tone::Success);
    }

    // A write by id stays in the current company: a rename or delete of a row that is not the company's
    // changes nothing and says so.
    void writesByIdStayInTheCompany()
    {
        // Stored for the session's own company at first, because the page has to list it before it
        // changes hands.
        const qint64 theirs = await(m_business.insertEquipment({.companyId = m_company, .name = "Printer"}));
        showScreen();
        // The row passes to the other company while the page shows it.
        await(m_session->database().database().rawUpdate("UPDATE equipments SET company_id = ? WHERE id = ?",
                                                         {m_session->otherCompanyId(), theirs}));
        // The raw update went past the state that feeds the page, so the old row is still listed
        // and its buttons still carry its id. The company check therefore has to happen in the
        // write.
        QDialog* dialog = openDialog(rowButton(0, "Printer", "Edit"));
        dialog->findChild<QLineEdit*>("name")->setText("Scanner");
        buttonLabelled(dialog, "Save")->click();
        QTRY_VERIFY(m_screen->findChild<ui::MessageBar*>());
        assertMessage("Failed to rename Equipment: Equipment not found in this company", ui::Tone::Failure);

        // Clicking a disabled button does nothing, so the delete waits until the button can be
        // pressed again after the rename.
        QTRY_VERIFY(rowButton(0, "Printer", "Delete")->isEnabled());
        confirmDelete(rowButton(0, "Printer", "Delete"));
        // The rename's message may still be up. The text itself is awaited here, since
        // assertMessage() would be content with that earlier bar and compare its text at once.
        QTRY_COMPARE(m_screen->findChild<ui::MessageBar*>()->text(),
                     QStringLiteral("Failed to delete Equipment: Equipment not found in this company"));
        // Neither write reached the row: it is still live under its new company, with its old
        // name.
        const QList<data::Equipment> theirList = await(m_business.listEquipments(m_session->otherCompanyId()));
        QCOMPARE(theirList.size(), 1);
        QCOMPARE(theirList.first().name, QStringLiteral("Printer"));

        // The holder says the same to any caller.
        data::BusinessDataState& business = m_session->scope().businessData();
        // No category was stored in this test, so the id matches nothing. Called without the
        // screen, the failure arrives as an exception out of await() and not as a message.
        QVERIFY_THROWS_EXCEPTION(platform::AppError,
                                 await(business.updateCategory(data::Id<data::Category>(theirs + 100), "X")));
    }

    void deletingAsksFirst()
    {
        await(m_business.insertCategory({.companyId = m_company, .name = "Batteries"}));
        await(m_business.insertCategory({.companyId = m_company, .name = "Screens"}));
        showScreen();
        m_screen->tabs()->setCurrentIndex(2);

        QDialog* dialog = openDialog(rowButton(2, "Batteries", "Delete"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Confirm Delete"));
        // The question is looked for among all the labels of the dialog, so its place in the
        // layout does not matter.
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Are you sure you want to delete 'Batteries'?"));
        buttonLabelled(dialog, "Cancel")->click();
        // Cancelling leaves no trace to wait for either; after the pause both rows must still be
        // listed and no message shown.
        QTest::qWait(50);
        QCOMPARE(names(2), QStringList({"Batteries", "Screens"}));
        QVERIFY(!m_screen->findChild<ui::MessageBar*>());

        confirmDelete(rowButton(2, "Batteries", "Delete"));
        QTRY_COMPARE(names(2), QStringList{"Screens"});
        assertMessage("Category 'Batteries' deleted.", ui::Tone::Success);
        // The row stays, hidden.
        const sqlite::Rows rows = await(m_session->database().database().rawQuery(
            "SELECT is_deleted FROM categories WHERE name = 'Batteries'", {}));
        QCOMPARE(rows.first().value("is_deleted").toInt(), 1);
    }

    void aFailedAddIsReported()
    {
        showScreen();
        QPushButton* add = buttonLabelled(m_screen->tabs()->widget(0), "Add Equipment");
        QDialog* dialog = openDialog(add);
        dialog->findChild<QLineEdit*>("name")->setText("Laptop");
        // Set only now, with the page loaded and the dialog open, so that the add is the one step
        // to meet the restoring database.
        data::AppDatabase::instance().setRestoring(true);
        buttonLabelled(dialog, "Add")->click();
        QTRY_VERIFY(m_screen->findChild<ui::MessageBar*>());
        assertMessage("Failed to add Equipment: Database is currently being restored. Please wait.", ui::Tone::Failure);
        // After a failure the page can be used again: the button is enabled, and the name that was
        // not stored is not listed.
        QVERIFY(add->isEnabled());
        QVERIFY(names(0).isEmpty());
    }

private:
    // Returns once the page is loaded: the window is exposed, the state has taken up the session's
    // company and its own load has ended. The last fetch is awaited as well, so callers can check
    // names() straight away without a QTRY_ macro.
    void showScreen()
    {
        m_screen = std::make_unique<jobs::MastersScreen>(m_session->scope());
        m_screen->resize(800, 600);
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
        data::BusinessDataState& business = m_session->scope().businessData();
        QTRY_COMPARE(business.currentCompanyId(), m_company);
        QTRY_VERIFY(!business.isLoading());
        await(business.fetchAll());
    }

    // The names on one tab in the order of its entry widgets; 0 is equipments, 1 problems, 2
    // categories. It reads the widgets anew at each call, which is what lets QTRY_COMPARE wait on
    // it.
    QStringList names(int tab) const
    {
        QStringList shown;
        for (QWidget* entry : m_screen->tabs()->widget(tab)->findChildren<QWidget*>("entry"))
            shown << entry->findChild<QLabel*>("name")->text();
        return shown;
    }

    // Finds a row by its shown name and the button in it by tooltip. Of several rows with the same
    // name the first is taken; null means that no such row or button is there.
    QToolButton* rowButton(int tab, const QString& name, const QString& tip) const
    {
        for (QWidget* entry : m_screen->tabs()->widget(tab)->findChildren<QWidget*>("entry")) {
            if (entry->findChild<QLabel*>("name")->text() != name)
                continue;
            for (QToolButton* button : entry->findChildren<QToolButton*>())
                if (button->toolTip() == tip)
                    return button;
        }
        return nullptr;
    }

    // Clicks, then lets events run until a dialog is visible. click() has to return while the
    // dialog is open, so this does not suit one that blocks in exec(). The result is null if no
    // dialog appeared in time. An earlier dialog must be gone first, or the search may find that
    // one.
    QDialog* openDialog(QAbstractButton* button)
    {
        button->click();
        QDialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = m_screen->findChild<QDialog*>()) && dialog->isVisible(); });
        return dialog;
    }

    // Returns right after the confirming click, without waiting for the delete; the caller awaits
    // the outcome.
    void confirmDelete(QAbstractButton* button)
    {
        QDialog* dialog = openDialog(button);
        QVERIFY(dialog);
        buttonLabelled(dialog, "Delete")->click();
    }

    // Waits for a bar to exist, not for its text to change, so it suits the first message of a
    // test. Text and tone are both compared, as the tone alone sets a failure apart from a
    // success.
    void assertMessage(const QString& text, ui::Tone tone)
    {
        QTRY_VERIFY(m_screen->findChild<ui::MessageBar*>());
        auto* bar = m_screen->findChild<ui::MessageBar*>();
        QCOMPARE(bar->text(), text);
        QVERIFY(bar->tone() == tone);
    }

    std::unique_ptr<test::SessionFixture> m_session;
    std::unique_ptr<jobs::MastersScreen> m_screen;
    // One repository serves all the tests; the company id given with each call decides whose rows
    // it works on.
    const data::BusinessRepository m_business;
    qint64 m_company = 0;
};

LARKMEND_TEST_MAIN(MastersScreenTest)
#include "tst_masters_screen.moc"
