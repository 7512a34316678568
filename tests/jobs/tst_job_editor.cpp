/*
 * Drives the job editor in a navigator window against a test database, from booking a job to its
 * delivery and billing. Each test gets a fresh company with one client, one piece of equipment and
 * one technician, then logs in as some user, which creates the scope and the window, and only then
 * opens editors. A successful save closes the editor's page, so the tests watch the page vanish
 * and afterwards read the stored row back through the repository. Further tests cover what a role
 * may change, when the editor is read-only, and what happens to photos, unreadable columns and
 * deleted jobs.
 */
#include "await.h"
#include "client_picker.h"
#include "company_session.h"
#include "database_fixture.h"
#include "file_contents.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
#include "billing/payment_entry_dialog.h"
#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/inward_entries_state.h"
#include "data/inward_entry_repository.h"
#include "data/user_repository.h"
#include "documents/document_output.h"
#include "jobs/job_editor_screen.h"
#include "jobs/job_images_tab.h"
#include "jobs/job_part_row.h"
#include "parties/client_selector_field.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "ui/drop_down_field.h"
#include "ui/form_field.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/picker_field.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace larkmend;
using larkmend::test::await;

namespace {

// Used both to create the company and to log in to it, so the two have to name the same one.
const QString kCompany = QStringLiteral("Sharma Repairs");

// Whether a message bar of the window says the text (or, with `part`, a text holding it), once one does.
bool showsMessage(const QWidget* widget, const QString& text, bool part = false)
{
    // The window can hold several bars at once, for instance one from an earlier step, so each
    // poll looks through the whole set instead of taking the first.
    return QTest::qWaitFor([&] {
        const QList<ui::MessageBar*> bars = widget->window()->findChildren<ui::MessageBar*>();
        return std::any_of(bars.cbegin(), bars.cend(), [&](const ui::MessageBar* bar) {
            return part ? bar->text().contains(text) : bar->text() == text;
        });
    });
}

// A tab can be locked in three ways. The images tab keeps its own flag, a scrolling tab disables
// the content inside the scroll area while the area itself may stay enabled, and any other page is
// disabled as a whole. Checking isEnabled on the page alone would miss the first two.
bool tabIsReadOnly(const jobs::JobEditorScreen& editor, int index)
{
    QWidget* page = editor.tabs()->widget(index);
    if (auto* images = qobject_cast<jobs::JobImagesTab*>(page))
        return images->isReadOnly();
    if (auto* scroll = qobject_cast<QScrollArea*>(page))
        return !scroll->widget()->isEnabled();
    return !page->isEnabled();
}

} // namespace

class JobEditorTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_companyId = test::addOwnedCompany(kCompany);
        m_db = std::make_unique<sqlite::Database>(m_fixture->database());
        // job_id_start holds the last number used, not the next one. With 1 stored, a new job is
        // offered as JOB-2; its save raises the number to 2, and the next new job is JOB-3.
        await(m_db->rawUpdate("UPDATE companies SET job_id_style = 'JOB-', job_id_start = 1 WHERE id = ?",
                              {m_companyId}));
        m_clientId = test::addClient(*m_db, m_companyId, "Asha Traders");
        await(m_db->rawInsert("INSERT INTO equipments (company_id, name, is_deleted) VALUES (?, 'Laptop', 0)",
                              {m_companyId}));
        // The technician may open just the inwards page and logs in as "ravi", the name in lower
        // case.
        m_technicianId = addUser("Ravi", "Technician", {"inwards"});
    }

    void cleanup()
    {
        // The editors in the window were built on the scope, so the window goes first, then the
        // scope, and the database handle and its fixture last.
        m_window.reset();
        m_scope.reset();
        m_db.reset();
        m_fixture.reset();
    }

    // A new job: three tabs and the number the save will give; an existing one: six tabs and its number.
    void titleAndTabs()
    {
        logIn("owner");
        jobs::JobEditorScreen& fresh = open(std::nullopt);
        QCOMPARE(fresh.findChild<QLabel*>("title")->text(), QStringLiteral("New Job Entry (JOB-2)"));
        QCOMPARE(fresh.tabs()->count(), 3);
        QVERIFY(fresh.saveButton()->isEnabled());

        // The new job's editor stays in the navigator beneath this one, so each lookup is made on
        // its own editor and not on the window.
        jobs::JobEditorScreen& existing = open(storedJob());
        QCOMPARE(existing.findChild<QLabel*>("title")->text(), QStringLiteral("Manage Job: JOB-7"));
        QCOMPARE(existing.tabs()->count(), 6);
        QCOMPARE(existing.tabs()->tabText(5), QStringLiteral("Parts Consumed"));
        QVERIFY(existing.findChild<QToolButton*>("printShare"));
    }

    // Tab reaches the problems box in its turn and Space opens the choice of problems, as a click does.
    void theProblemsOpenFromTheKeyboard()
    {
        logIn("owner");
        jobs::JobEditorScreen& editor = open(std::nullopt);
        m_window->show();
        // Qt gives keyboard focus only within the active window; without this hasFocus would stay
        // false and no Tab press could reach the box.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* box = editor.findChild<QFrame*>("problemsBox");
        QVERIFY(box);
        editor.findChild<ui::TextField*>("productName")->lineEdit()->setFocus();
        // Each Tab goes to whichever widget has the focus by then. The limit of 20 presses ends
        // the walk if the box is not in the tab order.
        for (int presses = 0; presses < 20 && !box->hasFocus(); ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Space);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = editor.findChild<QDialog*>("problemDialog")) && dialog->isVisible());
        dialog->reject();
    }

    // Book a job with a photo, then open it again: parts, assignment, delivery; billed, it is read-only.
    void aJobFromIntakeToDelivery()
    {
        logIn("owner");
        jobs::JobEditorScreen& editor = open(std::nullopt);
        editor.setChosenClient(m_clientId);
        editor.setChosenEquipment("Laptop");
        editor.findChild<ui::TextField*>("productName")->setText("Dell");
        editor.setChosenProblems({"No Display"});
        editor.setComponentChecked("Adapter", true);
        const QString picked = m_fixture->environment().filePath("picked.jpg");
        QVERIFY(test::writeFile(picked, "photo"));
        await(editor.findChild<jobs::JobImagesTab*>()->saveJobImage(picked, "local"));
        // The pointer clears itself when the editor is destroyed, which is how a finished save is
        // recognised. From then on the editor reference must not be used.
        QPointer<jobs::JobEditorScreen> page(&editor);
        editor.saveButton()->click();
        QTRY_VERIFY(!page);
        QTRY_COMPARE(m_scope->session().currentCompany()->jobIdStart, 2);

        data::InwardEntry stored = *await(data::InwardEntryRepository().findInwardEntryByJobId(m_companyId, "JOB-2"));
        QCOMPARE(stored.status, QStringLiteral("Received"));
        // Name and model share one column, joined by " | ". The model was left empty, so the
        // separator ends the text.
        QCOMPARE(stored.productNameModel, QStringLiteral("Dell | "));
        QCOMPARE(stored.problems, QStringLiteral(R"(["No Display"])"));
        QCOMPARE(stored.receivingComponents, QStringLiteral(R"({"Adapter":"Yes"})"));
        QCOMPARE(stored.jobStatus, QStringLiteral("Pending"));
        QCOMPARE(stored.estimateDetails, QStringLiteral(R"({"amount":"","remarks":""})"));
        QVERIFY(stored.images.contains("local_"));
        QCOMPARE(open(std::nullopt).findChild<QLabel*>("title")->text(), QStringLiteral("New Job Entry (JOB-3)"));

        jobs::JobEditorScreen& managed = open(stored);
        QTRY_VERIFY(managed.isFilled());
        // The technicians are loaded in the background; the assignment further down needs Ravi to
        // be in the list.
        QTRY_COMPARE(managed.technicians().size(), 1);
        managed.addPart();
        managed.addPart();
        QList<jobs::JobPartRow*> rows = managed.partRows();
        // The first row is set to the "others" choice so that its name can be typed by hand. The
        // second row gets a price only.
        rows[0]->choose(jobs::JobPartRow::kOthers);
        type(rows[0]->customNameField(), "Screen");
        type(rows[0]->quantityField(), "2");
        type(rows[0]->priceField(), "100.5");
        type(rows[1]->priceField(), "50");
        // 2 x 100.50 for the screen plus 1 x 50.00 for the second row, whose quantity stays at its
        // default of 1, makes 251.00.
        QCOMPARE(managed.findChild<QLabel*>("billableTotal")->text(), QStringLiteral("Billable Amount: ₹251.00"));
        QCOMPARE(managed.findChild<QLabel*>("grandTotal")->text(), QStringLiteral("Total: ₹251.00"));

        managed.setAssignedTechnician(m_technicianId);
        managed.findChild<QPushButton*>("assign")->click();
        QVERIFY(showsMessage(&managed, "Successfully assigned to Ravi!"));
        // Polled, so the log row may be written after the message has appeared.
        QTRY_COMPARE(await(m_db->rawQuery("SELECT details FROM activity_logs WHERE action_type = 'ASSIGN_TECH'"))
                         .value(0)
                         .value("details")
                         .toString(),
                     QStringLiteral("Assigned job JOB-2 to technician Ravi"));

        // Marking the job as delivered is what opens the field for the person it is handed to, so
        // this comes before the name is typed.
        managed.setDelivered(true);
        QVERIFY(managed.findChild<ui::TextField*>("personToDeliver")->isEnabled());
        managed.findChild<ui::TextField*>("personToDeliver")->setText("Asha");
        page = &managed;
        managed.saveButton()->click();
        QTRY_VERIFY(!page);
        stored = *await(data::InwardEntryRepository().findInwardEntryByJobId(m_companyId, "JOB-2"));
        QCOMPARE(stored.assignedTo, m_technicianId);
        QCOMPARE(stored.isOutwarded, 1);
        QCOMPARE(stored.deliveryStatus, QStringLiteral("Delivered"));
        QCOMPARE(stored.personNameToDeliver, QStringLiteral("Asha"));
        // A row without a part name is stored too, with its default quantity, so the price in it
        // is not lost.
        QCOMPARE(stored.partsConsumed, QStringLiteral(R"([{"part":"Screen","qty":2,"price":100.5,"isBillable":true},)"
                                                      R"({"part":"","qty":1,"price":50.0,"isBillable":true}])"));
        // Saving an existing job must not use up a number: the counter stays at 2, where the
        // booking left it.
        QCOMPARE(m_scope->session().currentCompany()->jobIdStart, 2);

        // Billed through the bill editor: from then on every tab is read-only.
        billJob("Asha Traders", "JOB-2");
        // A failed check inside billJob returns from that helper only, so the test has to stop
        // itself here before it reads a job that was not billed.
        if (QTest::currentTestFailed())
            return;
        stored = *await(data::InwardEntryRepository().findInwardEntryByJobId(m_companyId, "JOB-2"));
        QCOMPARE(stored.status, QStringLiteral("Billed"));
        jobs::JobEditorScreen& billed = open(stored);
        // A billed job has no save button at all, so the accessor gives null and not a disabled
        // button.
        QVERIFY(!billed.saveButton());
        QCOMPARE(billed.findChild<QLabel*>("billedLabel")->text(), QStringLiteral("Billed (Read-Only)"));
        for (int tab = 0; tab < billed.tabs()->count(); ++tab)
            QVERIFY2(tabIsReadOnly(billed, tab), qPrintable(billed.tabs()->tabText(tab)));
    }

    // "Assign" stores the photos of the tab with the technician: leaving the editor afterwards without "Save Job"
    // keeps the photo's file, which the stored job names.
    void assignKeepsThePhotosItStored()
    {
        logIn("owner");
        jobs::JobEditorScreen& editor = open(storedJob());
        QTRY_VERIFY(editor.isFilled());
        // Assigning needs the technician to be loaded, and the form has to be filled before a
        // photo is added to it.
        QTRY_COMPARE(editor.technicians().size(), 1);
        const QString picked = m_fixture->environment().filePath("picked.jpg");
        QVERIFY(test::writeFile(picked, "photo"));
        auto* images = editor.findChild<jobs::JobImagesTab*>();
        await(images->saveJobImage(picked, "local"));
        const QString photo = images->references().value(0);
        QVERIFY(QFile::exists(photo));
        editor.setAssignedTechnician(m_technicianId);
        editor.findChild<QPushButton*>("assign")->click();
        QVERIFY(showsMessage(&editor, "Successfully assigned to Ravi!"));

        // Leaves the editor without saving, the moment at which photos that were not stored might
        // be cleaned up.
        m_window->pop();
        // Whatever leaving started on the pool has run.
        QTest::qWait(100);
        // waitForDone covers only tasks already started, hence the wait before it. The wait after
        // it runs the events those tasks may have posted back to this thread.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        const data::InwardEntry stored =
            *await(data::InwardEntryRepository().findInwardEntryByJobId(m_companyId, "JOB-7"));
        // The column holds JSON text, in which a path may be escaped, so just the file name is
        // looked for.
        QVERIFY(stored.images.contains(QFileInfo(photo).fileName()));
        QVERIFY(QFile::exists(photo));
    }

    // The client picker offers every client of the company, not the clients list's first page.
    void theClientPickerOffersEveryClient()
    {
        // Eleven more clients join the one from init, which makes twelve. They are stored before
        // the login, so the company's data is complete when the scope is created.
        for (int i = 2; i <= 12; ++i)
            test::addClient(*m_db, m_companyId, QStringLiteral("Client %1").arg(i));
        logIn("owner");
        jobs::JobEditorScreen& editor = open(std::nullopt);
        QCOMPARE(test::offeredClients(editor.findChild<ui::ClientSelectorField*>()).size(), 12);
    }

    // A job billed is read-only whatever the case its status was stored in.
    void aBilledJobOpensReadOnly_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("lower case") << "billed";
        QTest::newRow("upper case") << "BILLED";
    }
    void aBilledJobOpensReadOnly()
    {
        QFETCH(QString, status);
        logIn("owner");
        data::InwardEntry job = storedJob();
        // The row and the copy handed to the editor are both changed, so the result does not
        // depend on which of the two the editor goes by.
        await(m_db->rawUpdate("UPDATE inward_entries SET status = ? WHERE id = ?", {status, *job.id}));
        job.status = status;
        jobs::JobEditorScreen& editor = open(job);
        QVERIFY(!editor.saveButton());
        QCOMPARE(editor.findChild<QLabel*>("billedLabel")->text(), QStringLiteral("Billed (Read-Only)"));
        for (int tab = 0; tab < editor.tabs()->count(); ++tab)
            QVERIFY2(tabIsReadOnly(editor, tab), qPrintable(editor.tabs()->tabText(tab)));
    }

    // A job stored without a job status shows "Pending" and is saved so.
    void anEmptyJobStatusIsPending()
    {
        logIn("owner");
        data::InwardEntry job = storedJob();
        // Empties the status in the row and in the copy alike. The later check of the stored value
        // then shows that the save itself wrote "Pending".
        await(m_db->rawUpdate("UPDATE inward_entries SET job_status = '' WHERE id = ?", {*job.id}));
        job.jobStatus.clear();
        jobs::JobEditorScreen& editor = open(job);
        QTRY_VERIFY(editor.isFilled());
        QCOMPARE(editor.findChild<ui::DropDownField*>("jobStatus")->comboBox()->currentText(),
                 QStringLiteral("Pending"));
        QPointer<jobs::JobEditorScreen> page(&editor);
        editor.saveButton()->click();
        QTRY_VERIFY(!page);
        const data::InwardEntry stored =
            *await(data::InwardEntryRepository().findInwardEntryByJobId(m_companyId, "JOB-7"));
        QCOMPARE(stored.jobStatus, QStringLiteral("Pending"));
    }

    // A technician's tabs follow the matrix, and the save keeps the intake and the assignment as stored even when
    // the state was changed behind the widgets.
    void aTechnicianSavesOnlyTheWorkshopColumns()
    {
        logIn("ravi");
        const data::InwardEntry job = storedJob();
        jobs::JobEditorScreen& editor = open(job);
        QTRY_VERIFY(editor.isFilled());
        // One entry per tab, in tab order: the first four are locked for a technician, the last
        // two, ending with the parts, stay open.
        const QList<bool> readOnly{true, true, true, true, false, false};
        for (int tab = 0; tab < 6; ++tab)
            QCOMPARE(tabIsReadOnly(editor, tab), readOnly.at(tab));
        QVERIFY(!editor.findChild<QPushButton*>("acceptPayment"));

        // The setters get past the disabled widgets and change the editor's state directly. The
        // save must still drop the equipment and the assignment and keep the delivery, so locking
        // the widgets is not the sole guard.
        editor.setChosenEquipment("Phone");
        editor.setAssignedTechnician(m_technicianId);
        editor.setDelivered(true);
        QPointer<jobs::JobEditorScreen> page(&editor);
        editor.saveButton()->click();
        QTRY_VERIFY(!page);
        const data::InwardEntry stored =
            *await(data::InwardEntryRepository().findInwardEntryByJobId(m_companyId, "JOB-7"));
        QCOMPARE(stored.equipment, QStringLiteral("Laptop"));
        QVERIFY(!stored.assignedTo);
        QCOMPARE(stored.deliveryStatus, QStringLiteral("Delivered"));
    }

    // "Accept Payment" only for a user with the payments page.
    void acceptPaymentNeedsThePaymentsPage()
    {
        addUser("Meena", "Front Desk", {"inwards"});
        logIn("meena");
        QVERIFY(!open(storedJob()).findChild<QPushButton*>("acceptPayment"));
        // The window has to go before the scope. logIn replaces the scope first, which would leave
        // the old editor in the old window with a scope that no longer exists.
        m_window.reset();
        m_scope.reset();
        logIn("owner");
        jobs::JobEditorScreen& editor = open(storedJob());
        QVERIFY(editor.findChild<QPushButton*>("acceptPayment"));
        editor.findChild<QPushButton*>("acceptPayment")->click();
        billing::PaymentEntryDialog* payment = nullptr;
        QTRY_VERIFY((payment = editor.findChild<billing::PaymentEntryDialog*>()) && payment->isVisible());
        // The payment dialog starts with the client of the job already chosen.
        QCOMPARE(payment->clientField()->clientId(), m_clientId);
        payment->reject();
        // Waits until the dialog is gone and not merely hidden, so the next click starts with none
        // around.
        QTRY_VERIFY(!editor.findChild<billing::PaymentEntryDialog*>());

        // Without a client the same button gives a message in place of the dialog.
        editor.setChosenClient(std::nullopt);
        editor.findChild<QPushButton*>("acceptPayment")->click();
        QVERIFY(showsMessage(&editor, "Please select a client first"));
    }

    // A column that cannot be read is said, keeps its stored text, and does not stop the others.
    void aBrokenJsonColumnIsKeptAndSaid()
    {
        logIn("owner");
        data::InwardEntry job = storedJob();
        await(m_db->rawUpdate("UPDATE inward_entries SET problems = '[broken' WHERE id = ?", {*job.id}));
        job.problems = "[broken";
        jobs::JobEditorScreen& editor = open(job);
        // Checked right after opening, without waiting for the form to be filled: the columns are
        // parsed while the editor is being built.
        QVERIFY(editor.unreadableColumns().contains("problems"));
        QVERIFY(showsMessage(&editor, "problems", true));
        // The components column is still read, with its single entry "Adapter", although the
        // problems column failed.
        QCOMPARE(editor.receivingComponents().size(), 1);
        QTRY_VERIFY(editor.isFilled());
        // This choice must not reach the table: saving it would overwrite text the editor could
        // not read. The serial number set next shows that the rest of the save goes through.
        editor.setChosenProblems({"Dead"});
        editor.findChild<ui::TextField*>("serial")->setText("SN-1");
        QPointer<jobs::JobEditorScreen> page(&editor);
        editor.saveButton()->click();
        QTRY_VERIFY(!page);
        const data::InwardEntry stored =
            *await(data::InwardEntryRepository().findInwardEntryByJobId(m_companyId, "JOB-7"));
        QCOMPARE(stored.problems, QStringLiteral("[broken"));
        QCOMPARE(stored.serialNoImei, QStringLiteral("SN-1"));
    }

    // "Save Job" waits for the form (photos included); validation covers every tab and shows the first with an
    // error; a job deleted meanwhile is reported, not taken for saved.
    void saveWaitsValidatesEveryTabAndReportsAMissingJob()
    {
        logIn("owner");
        data::InwardEntry job = storedJob();
        // A local photo: the images folder is looked up before the form is filled.
        job.images = R"(["D:\\Larkmend\\local_1.jpg"])";
        // That lookup runs on the thread pool: holding the pool keeps the fill from finishing while the test looks.
        auto release = std::make_shared<QSemaphore>();
        // One blocking task per pool thread leaves no thread free for the folder lookup. The tasks
        // share ownership of the semaphore, so it lives as long as any of them still waits on it.
        const int poolThreads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < poolThreads; ++i)
            QThreadPool::globalInstance()->start([release] { release->acquire(); });
        jobs::JobEditorScreen& editor = open(job);
        QTest::qWait(50);
        // The two states are only noted here and checked after the release. A failed QVERIFY
        // returns at once, and doing so earlier would leave the pool's threads blocked for good.
        const bool filledMeanwhile = editor.isFilled();
        const bool enabledMeanwhile = editor.saveButton()->isEnabled();
        release->release(poolThreads);
        QVERIFY(!filledMeanwhile);
        QVERIFY(!enabledMeanwhile);
        QTRY_VERIFY(editor.saveButton()->isEnabled());

        editor.findChild<ui::TextField*>("productName")->setText("");
        // Moves to another tab so that the save has to lead back to tab 0, where the empty product
        // name is.
        editor.tabs()->setCurrentIndex(4);
        editor.saveButton()->click();
        QCOMPARE(editor.tabs()->currentIndex(), 0);
        QCOMPARE(editor.findChild<ui::TextField*>("productName")->message(), QStringLiteral("Required"));

        editor.findChild<ui::TextField*>("productName")->setText("Dell");
        // The row is removed behind the open editor, so the update finds nothing to change. The
        // editor must say so and stay open, which keeps what was entered.
        await(m_db->rawUpdate("DELETE FROM inward_entries WHERE id = ?", {*job.id}));
        editor.saveButton()->click();
        QVERIFY(showsMessage(&editor, "Job not found"));
        QVERIFY(editor.isVisible());
    }

private:
    // Types into the field as a user does, after emptying it.
    static void type(ui::TextField* field, const QString& text)
    {
        // Real key events are sent because QLineEdit reports them as edits by the user, which it
        // does not do for text set by code.
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
    }

    // Bills the client's delivered job as a user does: the client and the job picked in a new bill, GENERATE BILL.
    void billJob(const QString& client, const QString& jobId)
    {
        // The bill editor can be operated once it has emitted started, for which up to ten seconds
        // are allowed. The checks in here end just this helper, so the caller has to look at
        // currentTestFailed.
        auto* editor = new billing::BillEditorScreen(*m_scope);
        QSignalSpy started(editor, &billing::BillEditorScreen::started);
        m_window->push(editor);
        QVERIFY(started.wait(10000));
        // The character after the name or number is part of the search text, so "JOB-2" followed
        // by " - " cannot be taken for "JOB-20".
        QVERIFY(test::pickListItem(pickerBox(editor, "Select Client"), client + '\n'));
        QVERIFY(test::pickListItem(pickerBox(editor, "Link Inward Job"), jobId + " - "));
        // Picking the job loads it in the background; the bill is generated only once the job is
        // linked.
        QTRY_VERIFY(editor->state().linkedJob());
        test::buttonLabelled(editor, "GENERATE BILL")->click();
        QVERIFY(showsMessage(editor, "generated successfully!", true));
        auto* output = test::openedDialog<billing::DocumentOutputDialog>(editor);
        QVERIFY(output);
        // Closes the output dialog first and then the bill page, which brings the caller's window
        // back to the page it had before.
        output->reject();
        m_window->pop();
    }

    // The picker field wraps a combo box, and the list helper works on that inner box.
    static QWidget* pickerBox(const QWidget* parent, const QString& label)
    {
        return test::fieldLabelled<ui::PickerField>(parent, label)->findChild<QComboBox*>();
    }

    // The user gets the owner's password hash, so both log in with the same password. Returns the
    // id of the new row.
    qint64 addUser(const QString& name, const QString& role, const QStringList& permissions)
    {
        data::User user;
        user.companyId = m_companyId;
        user.fullName = name;
        user.username = name.toLower();
        user.password = test::ownerPasswordHash();
        user.role = role;
        user.permissions = permissions;
        user.createdAt = {QDateTime::currentDateTime()};
        return await(data::UserRepository().insertUser(user));
    }

    // Creates the scope before the window because open builds its editors from it. The empty
    // widget at the bottom of the navigator leaves a page to return to when an editor is popped.
    void logIn(const QString& username)
    {
        m_scope = test::loggedInScope(kCompany, username);
        m_window = std::make_unique<ui::Navigator>();
        m_window->push(new QWidget);
        m_window->resize(1000, 760);
        m_window->show();
    }

    // Without a job the editor starts a new one. The navigator holds the page, so the reference is
    // good only until the page is popped or a save closes it.
    jobs::JobEditorScreen& open(std::optional<data::InwardEntry> job)
    {
        auto* editor = new jobs::JobEditorScreen(*m_scope, std::move(job));
        m_window->push(editor);
        return *editor;
    }

    // Stores JOB-7 on the first call and returns the stored row on later ones, so a test may call
    // it repeatedly without adding a second job. The result is a copy: changing it does not touch
    // the table, which is why tests that alter a column also update the row.
    data::InwardEntry storedJob()
    {
        data::InwardEntry job;
        job.companyId = m_companyId;
        job.clientId = m_clientId;
        job.jobId = "JOB-7";
        job.equipment = "Laptop";
        job.productNameModel = "Dell | 3420";
        job.status = "Received";
        job.receivedOn = "2025-03-04";
        job.createdAt = {QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
        job.problems = R"(["No Display"])";
        job.receivingComponents = R"({"Adapter":"Yes"})";
        job.images = "[]";
        const std::optional<data::InwardEntry> stored =
            await(data::InwardEntryRepository().findInwardEntryByJobId(m_companyId, "JOB-7"));
        if (stored)
            return *stored;
        // The id comes from the insert. Without it the editor could not tell which row to update.
        job.id = await(data::InwardEntryRepository().insertInwardEntry(job));
        return job;
    }

    // Declared in the order in which they are built, so even without cleanup they would be
    // destroyed in reverse, the window first and the fixture last.
    std::unique_ptr<test::DatabaseFixture> m_fixture;
    std::unique_ptr<sqlite::Database> m_db;
    std::unique_ptr<shell::AppScope> m_scope;
    std::unique_ptr<ui::Navigator> m_window;
    qint64 m_companyId = 0;
    qint64 m_clientId = 0;
    qint64 m_technicianId = 0;
};

LARKMEND_TEST_MAIN(JobEditorTest)
#include "tst_job_editor.moc"
