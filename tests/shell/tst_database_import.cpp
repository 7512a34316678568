/*
 * Exercises database export and import by pressing the buttons of the settings screen and
 * answering the dialogs that follow. Before each test, init() writes two backups, one with a
 * single company and one with both, then builds an application root and logs in to the second
 * company. A successful import replaces the root's current page, so the tests look the gate up
 * again each time and compare it with the earlier one to tell whether a restart took place.
 */
#include "await.h"
#include "company_session.h"
#include "database_fixture.h"
#include "file_contents.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "data/database_backup.h"
#include "data/database_location.h"
#include "platform/standard_folders.h"
#include "shell/app_root.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/home_gate.h"
#include "shell/settings_screen.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::messageText;
using larkmend::test::openedDialog;

namespace {

} // namespace

class DatabaseImportTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        // In the folder the file dialogs open in.
        const QString backups = platform::StandardFolders::documents();
        QDir().mkpath(backups);
        // The order matters: the first backup is written before Sharma Repairs exists, so it lacks
        // the company that the session logs in to later.
        test::addOwnedCompany("Verma Electronics");
        m_vermaOnly = QDir(backups).filePath("verma_only.db");
        await(data::exportDatabaseSnapshot(data::AppDatabase::instance(), m_vermaOnly));
        test::addOwnedCompany("Sharma Repairs");
        m_both = QDir(backups).filePath("both.db");
        await(data::exportDatabaseSnapshot(data::AppDatabase::instance(), m_both));

        // The root is not kept in a member. It is built on this widget and reached afterwards
        // through AppRoot::instance().
        m_surface = std::make_unique<QWidget>();
        m_surface->resize(1100, 800);
        new shell::AppRoot(
            [](shell::AppScope& scope) -> QWidget* {
                // The gate gets one factory for its login face and one for its shell face. The
                // login face is a bare label because the tests log in through the session, while
                // the shell face is the real settings screen.
                return new shell::HomeGate(
                    scope,
                    [](shell::AppScope&) -> QWidget* {
                        auto* login = new QLabel("Login");
                        login->setObjectName("loginPage");
                        return login;
                    },
                    [](shell::AppScope& shellScope) -> QWidget* { return new shell::SettingsScreen(shellScope); });
            },
            m_surface.get());
        m_surface->show();
        // The login face has to be up first, so that the login below is what moves the gate on to
        // the settings.
        QVERIFY(QTest::qWaitFor([] { return gate() && gate()->face() == shell::HomeGate::Face::Login; }));
        QVERIFY(await(
            shell::AppRoot::instance()->scope().session().login("Sharma Repairs", "owner", test::kOwnerPassword)));
        QTRY_VERIFY(settings());
    }

    void cleanup()
    {
        // The widgets go before the database fixture they have been working on.
        m_surface.reset();
        m_db.reset();
    }

    void anImportRestartsAndKeepsTheSessionWhenItsCompanyIsThere()
    {
        // Kept only to compare addresses. The restart may destroy this gate, so it must not be
        // dereferenced afterwards.
        shell::HomeGate* before = gate();
        importThroughTheScreen(m_both);
        QVERIFY(QTest::qWaitFor([before] { return gate() && gate() != before && settings(); }));
        QCOMPARE(gate()->face(), shell::HomeGate::Face::Shell);
        // The imported file contains Sharma Repairs, so the session survives the restart.
        QCOMPARE(shell::AppRoot::instance()->scope().session().currentCompany()->name, "Sharma Repairs");
        QCOMPARE(messageText(m_surface.get()), "Database restored successfully!");
        // The import must leave the replaced database behind as a file whose path is derived from
        // the current one.
        QVERIFY(QFile::exists(data::previousDatabasePath(await(data::resolveDatabasePath()))));
    }

    void anImportWithoutTheSessionsCompanyShowsTheLogin()
    {
        shell::HomeGate* before = gate();
        importThroughTheScreen(m_vermaOnly);
        // A new gate alone is not enough; it must also have settled on the login face, since the
        // session's company is missing from this backup.
        QVERIFY(QTest::qWaitFor(
            [before] { return gate() && gate() != before && gate()->face() == shell::HomeGate::Face::Login; }));
        QVERIFY(!shell::AppRoot::instance()->scope().session().currentCompany());
        QCOMPARE(messageText(m_surface.get()), "Database restored successfully!");
        // There were two companies before the import, so a count of one shows that the data was
        // replaced and not merged.
        QCOMPARE(shell::AppRoot::instance()->scope().companies().companies().size(), 1);
    }

    void aRefusedImportSaysWhyAndChangesNothing()
    {
        const QString text = QDir(platform::StandardFolders::documents()).filePath("notes.txt");
        QVERIFY(test::writeFile(text, "not a database"));
        shell::HomeGate* before = gate();
        importThroughTheScreen(text);
        QTRY_COMPARE(messageText(m_surface.get()), "Import failed: The file is not a Larkmend database backup.");
        // The same gate means that no restart happened, and both companies are still listed.
        QCOMPARE(gate(), before);
        QCOMPARE(shell::AppRoot::instance()->scope().companies().companies().size(), 2);
    }

    void cancellingTheConfirmationImportsNothing()
    {
        settings()->tabs()->setCurrentIndex(shell::SettingsScreen::Database);
        test::buttonLabelled(settings(), "Import / Restore Backup")->click();
        QDialog* question = openedDialog<QDialog>();
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), "Restore Database Backup");
        test::buttonLabelled(question, "Cancel")->click();
        // Leaves time for a file dialog or message that might wrongly follow the cancel.
        QTest::qWait(50);
        QVERIFY(!openedDialog<QFileDialog>(nullptr, 200));
        QVERIFY(messageText(m_surface.get()).isEmpty());
    }

    void anExportWritesTheEncryptedBackupWhereChosen()
    {
        settings()->tabs()->setCurrentIndex(shell::SettingsScreen::Database);
        test::buttonLabelled(settings(), "Export Backup")->click();
        QFileDialog* saving = openedDialog<QFileDialog>();
        QVERIFY(saving);
        QCOMPARE(saving->windowTitle(), "Export Database Backup");
        // Only the suggested file name is checked, not the folder in front of it.
        QVERIFY(saving->selectedFiles().value(0).endsWith("/larkmend_backup.db"));
        const QString target = QDir(platform::StandardFolders::documents()).filePath("shop.db");
        choose(saving, target);
        QTRY_COMPARE(messageText(m_surface.get()), "Backup exported successfully!");
        // A plain SQLite file would begin with SQLite's own header, so this prefix shows that the
        // export is not a raw copy.
        QVERIFY(test::readFile(target).startsWith("LMENC"));

        // A cancelled export says nothing.
        delete m_surface->findChild<ui::MessageBar*>();
        test::buttonLabelled(settings(), "Export Backup")->click();
        saving = openedDialog<QFileDialog>();
        QVERIFY(saving);
        static_cast<QDialog*>(saving)->reject();
        QTest::qWait(50);
        QVERIFY(messageText(m_surface.get()).isEmpty());
    }

private:
    // Null while there is no root or its current page is not a gate, which lets callers poll it
    // during a restart.
    static shell::HomeGate* gate()
    {
        shell::AppRoot* root = shell::AppRoot::instance();
        return root ? qobject_cast<shell::HomeGate*>(root->navigator().currentPage()) : nullptr;
    }

    // Null unless the current gate contains a settings screen, so a non-null result also tells
    // that the shell face was built.
    static shell::SettingsScreen* settings()
    {
        shell::HomeGate* current = gate();
        return current ? current->findChild<shell::SettingsScreen*>() : nullptr;
    }

    // Chooses the file once the dialog has taken it in, then presses its button.
    static void choose(QFileDialog* dialog, const QString& file)
    {
        // This is the object name of the line edit inside Qt's own file dialog, so the dialog must
        // be the widget version and not a native one.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(file);
        QTRY_COMPARE(dialog->selectedFiles().value(0), file);
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    }

    // Goes from the button through the overwrite question to the file dialog, and returns once the
    // file is chosen. The import may still be running then, so callers wait for its outcome. A
    // failed check in here leaves only this helper, not the calling test.
    void importThroughTheScreen(const QString& file)
    {
        settings()->tabs()->setCurrentIndex(shell::SettingsScreen::Database);
        test::buttonLabelled(settings(), "Import / Restore Backup")->click();
        QDialog* question = openedDialog<QDialog>();
        QVERIFY(question);
        test::buttonLabelled(question, "Overwrite")->click();
        QFileDialog* opening = openedDialog<QFileDialog>();
        QVERIFY(opening);
        QCOMPARE(opening->windowTitle(), "Select Larkmend Database Backup (.db)");
        choose(opening, file);
    }

    // Declared before the surface, so that it is destroyed after it even when cleanup() did not
    // run.
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<QWidget> m_surface;
    QString m_vermaOnly;
    QString m_both;
};

LARKMEND_TEST_MAIN(DatabaseImportTest)
#include "tst_database_import.moc"
