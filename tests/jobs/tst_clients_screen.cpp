/*
 * Drives the clients screen and the clients state behind it against a test database, and compares
 * what the user sees with what the table holds. Before each test a database fixture is opened and
 * then a company session on it; cleanup lets go of the screen, the session and the fixture in the
 * opposite order. Tests that need existing clients store them first and then show the screen,
 * which is built from the session's scope. Loads and writes finish later than the click that
 * starts them, so results are awaited or polled instead of being read once.
 */
#include "await.h"
#include "company_session.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "data/client_repository.h"
#include "data/clients_state.h"
#include "jobs/client_template.h"
#include "jobs/clients_screen.h"
#include "parties/client_form_dialog.h"
#include "platform/standard_folders.h"
#include "shell/page_registry.h"
#include "ui/confirm_dialog.h"
#include "ui/message_bar.h"
#include "ui/pager.h"
#include "ui/record_list_view.h"
#include "ui/text_field.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::buttonLabelled;
using larkmend::test::fieldLabelled;
using larkmend::test::openedDialog;

namespace {

// Fills a record the store accepts, which is why the creation time is set here: the upload test
// clears just that field to get a record refused. The opening balance of 150 is the value the list
// test expects to see as "150.00".
data::Client newClient(qint64 companyId, const QString& name)
{
    data::Client client;
    client.companyId = companyId;
    client.type = "Dealer";
    client.name = name;
    client.mobile = "9812345678";
    client.state = "Kerala";
    client.source = "Google";
    client.openingBalance = 150;
    client.createdAt = {QDateTime::currentDateTime()};
    return client;
}

// Counts straight from the table, past the state and the screen, so a stale list cannot hide a
// failed write. Soft-deleted rows are left out, so a delete lowers the count although its row
// stays.
qint64 countClients(const sqlite::Database& db)
{
    return await(db.rawQuery("SELECT COUNT(*) AS n FROM clients WHERE is_deleted = 0")).first().value("n").toLongLong();
}

// The message bar shown in the screen's window, once the write behind it has finished.
ui::MessageBar* messageBar(const QWidget* screen)
{
    ui::MessageBar* bar = nullptr;
    // The bar is searched for again on each poll because it appears only after the write has
    // ended. If none comes before qWaitFor gives up, the caller gets null and has to verify the
    // pointer before using it.
    const bool shown =
        QTest::qWaitFor([&] { return (bar = screen->window()->findChild<ui::MessageBar*>()) != nullptr; });
    return shown ? bar : nullptr;
}

} // namespace

// Qt Test runs init before and cleanup after each test slot on this one object, so each test
// begins with its own database and can expect exact counts, such as 0 after a failed save.
class ClientsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_session = std::make_unique<test::CompanySession>();
    }

    void cleanup()
    {
        // The screen was built from the session's scope, so it goes before the session, and the
        // database fixture goes last.
        m_screen.reset();
        m_session.reset();
        m_fixture.reset();
    }

    void thePageKeyOpensTheClientsList()
    {
        // Goes through the page registry as the shell would, so a wrong key, an absent factory or
        // a factory for another screen each fails here.
        const shell::PageInfo* page = shell::findPage("clients");
        QVERIFY(page && page->factory);
        std::unique_ptr<QWidget> screen(page->factory(m_session->scope()));
        QVERIFY(qobject_cast<jobs::ClientsScreen*>(screen.get()));
    }

    void listsTenAPageAsATableOrAsCards()
    {
        // 25 clients at ten a page give pages of 10, 10 and 5 rows. The client stored last is
        // listed first, hence "Client 25" in the top row.
        storeClients(25);
        jobs::ClientsScreen& screen = showScreen(1000);
        ui::RecordListView* list = screen.listView();
        QTRY_COMPARE(list->table()->model()->rowCount(), 10);
        QVERIFY(list->showsTable());
        QCOMPARE(list->table()->model()->index(0, 1).data().toString(), QStringLiteral("Client 25"));
        QCOMPARE(list->table()->model()->index(0, 7).data().toString(), QStringLiteral("150.00"));
        // The type is drawn by a widget laid over the cell, so its text is read from the label in
        // that widget and not from the model.
        QCOMPARE(list->table()->indexWidget(list->table()->model()->index(0, 2))->findChild<QLabel*>()->text(),
                 QStringLiteral("Dealer"));

        // Pages count from 0: two clicks lead from page 0 to page 2, whose rows are 21 to 25. With
        // no page after it, the next button must be disabled.
        list->pager()->findChild<QToolButton*>("nextPage")->click();
        list->pager()->findChild<QToolButton*>("nextPage")->click();
        QTRY_COMPARE(m_session->scope().clients().pagedClients().list().currentPage, 2);
        QTRY_COMPARE(list->pager()->findChild<QLabel*>("pagerSummary")->text(),
                     QStringLiteral("Showing 21-25 of 25 entries"));
        QVERIFY(!list->pager()->findChild<QToolButton*>("nextPage")->isEnabled());

        // Checks both sides of the limit: at exactly tableWidth the list is still a table, one
        // pixel narrower it turns to cards. The five cards are the last page's clients, so
        // resizing keeps the page.
        screen.resize(jobs::ClientsScreen::tableWidth, 700);
        QVERIFY(list->showsTable());
        screen.resize(jobs::ClientsScreen::tableWidth - 1, 700);
        QVERIFY(list->showsCards());
        QCOMPARE(list->cards().size(), 5);
    }

    void aSearchGoesBackToTheFirstPage()
    {
        storeClients(25);
        jobs::ClientsScreen& screen = showScreen(1000);
        QTRY_COMPARE(screen.listView()->table()->model()->rowCount(), 10);
        // Leaves the first page beforehand; otherwise finding page 0 after the search would prove
        // nothing.
        await(m_session->scope().clients().pagedClients().goToPage(companyId(), 2));
        QTest::keyClicks(screen.findChild<QLineEdit*>("searchField"), "Client 1");
        QTRY_COMPARE(m_session->scope().clients().pagedClients().list().searchQuery, QStringLiteral("Client 1"));
        QTRY_COMPARE(m_session->scope().clients().pagedClients().list().totalCount, 11); // 1, 10 to 19
        QCOMPARE(m_session->scope().clients().pagedClients().list().currentPage, 0);

        // These keys are added to the text already in the field, so the query becomes "Client
        // 1xyz", which matches no client.
        QTest::keyClicks(screen.findChild<QLineEdit*>("searchField"), "xyz");
        QTRY_VERIFY(screen.listView()->showsEmptyState());
        QVERIFY(!screen.listView()->pager()->isVisible());
    }

    void aDeleteIsConfirmedAndReportedAfterItsWrite()
    {
        // Eleven clients leave a single row on the second page. It is "Client 1", the first
        // stored, and deleting it empties that page.
        storeClients(11);
        jobs::ClientsScreen& screen = showScreen(1000);
        QTRY_COMPARE(screen.listView()->table()->model()->rowCount(), 10);
        await(m_session->scope().clients().pagedClients().goToPage(companyId(), 1));
        QTRY_COMPARE(screen.listView()->table()->model()->rowCount(), 1);

        const QTableView* table = screen.listView()->table();
        table->indexWidget(table->model()->index(0, 0))->findChild<QToolButton*>("deleteClient")->click();
        QDialog* question = openedDialog<QDialog>(&screen);
        QVERIFY(question);
        QStringList texts;
        for (const QLabel* label : question->findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{"Delete Client", "Are you sure you want to delete client 'Client 1'?"}));
        QVERIFY(!screen.window()->findChild<ui::MessageBar*>()); // nothing is said before the write
        buttonLabelled(question, "Delete")->click();

        const ui::MessageBar* bar = messageBar(&screen);
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Client 'Client 1' deleted successfully."));
        QCOMPARE(bar->tone(), ui::Tone::Success);
        QCOMPARE(countClients(m_fixture->database()), 10);
        // The emptied last page gives way to the one before it.
        QCOMPARE(m_session->scope().clients().pagedClients().list().currentPage, 0);
        QCOMPARE(screen.listView()->table()->model()->rowCount(), 10);
    }

    void aFailedSaveIsShownInRed()
    {
        jobs::ClientsScreen& screen = showScreen(1000);
        // Capturing starts before the dialog is opened, so the error line written by the failing
        // save is caught.
        test::ConsoleCapture console;
        buttonLabelled(&screen, "Add Client")->click();
        auto* form = openedDialog<jobs::ClientFormDialog>(&screen);
        QVERIFY(form);
        fieldLabelled<ui::TextField>(form, "Client Name *")->setText("Ravi Kumar");
        fieldLabelled<ui::TextField>(form, "Mobile Number *")->setText("9000012345");
        fieldLabelled<ui::PickerField>(form, "State")->setValue("Kerala");
        // Marking the database as being restored is what makes the save fail. It is set after the
        // form is filled in, so that just the save meets it.
        data::AppDatabase::instance().setRestoring(true);
        buttonLabelled(form, "Save Client")->click();

        const ui::MessageBar* bar = messageBar(&screen);
        // Reset before the checks below: a failed QVERIFY returns at once and would leave the
        // shared instance in the restoring state for the tests that follow.
        data::AppDatabase::instance().setRestoring(false);
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Failed to save client"));
        QCOMPARE(bar->tone(), ui::Tone::Failure);
        QVERIFY(console.lines().join('\n').contains("Error adding client: "));
        QCOMPARE(countClients(m_fixture->database()), 0);
    }

    void anUploadIsStoredInOneTransactionAllOrNone()
    {
        data::ClientsState& clients = m_session->scope().clients();
        // The holder loads the session's company first, every client too as for a list naming them; only what the
        // upload does counts.
        await(clients.fetchAllClients(companyId()));
        QTRY_VERIFY(!clients.isLoading());
        // The spy is created once loading has ended, so a change signalled by the first load is
        // not counted as one of the upload.
        QSignalSpy changes(&clients, &data::ClientsState::changed);
        QList<data::Client> batch{newClient(companyId().value(), "A"), newClient(companyId().value(), "B"),
                                  newClient(companyId().value(), "C")};
        // The bad record is the last of three, so the two before it are valid and would stay in
        // the table if each were stored on its own.
        batch[2].createdAt = {}; // a record the store refuses: nothing of the batch may stay
        QVERIFY_THROWS_EXCEPTION(std::exception, await(clients.addClients(companyId(), batch)));
        QCOMPARE(countClients(m_fixture->database()), 0);
        // A refused upload must also be silent: no change is signalled, as nothing changed.
        QCOMPARE(changes.count(), 0);

        batch[2].createdAt = {QDateTime::currentDateTime()};
        QCOMPARE(await(clients.addClients(companyId(), batch)), 3);
        QCOMPARE(countClients(m_fixture->database()), 3);
        // After a good upload the paged list and the full list must both know the three new
        // clients, not just the table.
        QCOMPARE(clients.pagedClients().list().totalCount, 3);
        QCOMPARE(clients.allClients().size(), 3);
    }

    void aWriteThatReachesNoClientFails()
    {
        test::ConsoleCapture console;
        data::Client ghost = newClient(companyId().value(), "Ghost");
        // No client is stored in this test, so id 999 matches no row. The update and the delete
        // then both return false, and each leaves one line on the console, two in total.
        ghost.id = 999;
        QVERIFY(!await(m_session->scope().clients().updateClient(ghost)));
        QVERIFY(!await(m_session->scope().clients().softDeleteClient(companyId(), data::Id<data::Client>(999))));
        QCOMPARE(console.lines().size(), 2);
    }

    void theTemplateSavedAndUploadedAddsItsSampleClient()
    {
        jobs::ClientsScreen& screen = showScreen(1000);
        const QString path = QDir(platform::StandardFolders::documents()).filePath("clients_upload_template.xlsx");

        buttonLabelled(&screen, "Download Sample")->click();
        QFileDialog* saving = openedDialog<QFileDialog>(&screen);
        QVERIFY(saving);
        QCOMPARE(saving->windowTitle(), QStringLiteral("Save Client Template"));
        QVERIFY(saving->selectedFiles().value(0).endsWith("clients_upload_template.xlsx"));
        // QFileDialog declares accept as protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own accept still runs.
        static_cast<QDialog*>(saving)->accept();
        const ui::MessageBar* saved = messageBar(&screen);
        QVERIFY(saved);
        QCOMPARE(saved->text(), "Template downloaded to " + path);
        QVERIFY(QFile::exists(path));

        buttonLabelled(&screen, "Bulk Upload")->click();
        // The dialog used for saving may still be a child of the screen, so the last file dialog
        // is taken, and only once it is visible.
        QTRY_VERIFY(!screen.findChildren<QFileDialog*>().isEmpty() &&
                    screen.findChildren<QFileDialog*>().last()->isVisible());
        QFileDialog* opening = screen.findChildren<QFileDialog*>().last();
        QCOMPARE(opening->windowTitle(), QStringLiteral("Select Client Excel File"));
        opening->selectFile(path);
        static_cast<QDialog*>(opening)->accept();
        QDialog* summary = nullptr;
        QTRY_VERIFY((summary = screen.findChild<QDialog*>("uploadSummary")) != nullptr && summary->isVisible());
        QStringList texts;
        for (const QLabel* label : summary->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Successfully Parsed: 1 clients"));
        QVERIFY(texts.contains("Failed Rows: 0 rows"));
        buttonLabelled(summary, "Import Valid Clients")->click();

        QTRY_COMPARE(countClients(m_fixture->database()), 1);
        // Polled because the bar from the download may still be showing when the import ends.
        QTRY_COMPARE(screen.window()->findChild<ui::MessageBar*>()->text(),
                     QStringLiteral("Imported 1 clients successfully!"));
        QTRY_COMPARE(screen.listView()->table()->model()->index(0, 1).data().toString(), QStringLiteral("John Doe"));
    }

private:
    data::CompanyId companyId() const { return data::CompanyId(m_session->companyId()); }

    // Writes through the repository and not through the clients state, so the state is not
    // involved. The tests therefore call it before showScreen, whose first load then finds the
    // rows.
    void storeClients(int count)
    {
        QList<data::Client> clients;
        for (int i = 1; i <= count; ++i)
            clients.append(newClient(m_session->companyId(), QStringLiteral("Client %1").arg(i)));
        await(data::ClientRepository().insertClients(clients));
    }

    // The width decides between table and cards, so each caller picks it. The reference stays
    // valid until cleanup or another call replaces the screen.
    jobs::ClientsScreen& showScreen(int width)
    {
        m_screen = std::make_unique<jobs::ClientsScreen>(m_session->scope());
        m_screen->resize(width, 700);
        m_screen->show();
        // QVERIFY cannot be used in a function that returns a value, and without a shown window
        // the visibility checks would mean nothing, so the run is aborted.
        if (!QTest::qWaitForWindowExposed(m_screen.get()))
            qFatal("screen not shown");
        return *m_screen;
    }

    std::unique_ptr<test::DatabaseFixture> m_fixture;
    std::unique_ptr<test::CompanySession> m_session;
    std::unique_ptr<jobs::ClientsScreen> m_screen;
};

LARKMEND_TEST_MAIN(ClientsScreenTest)
#include "tst_clients_screen.moc"
