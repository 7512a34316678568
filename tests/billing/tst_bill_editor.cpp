/*
 * Tests the bill editor at two levels: BillEditorState on its own for the rules about lines,
 * stock, jobs, quotations and drafts, and the shown BillEditorScreen for saving, messages, dialogs
 * and layout. init fixes the clock and makes a database, then each test calls open() to log in and
 * fill the shop before it stores bills or builds an editor. Screen tests pass showEditor a saver:
 * the real service when stored rows matter, a recording or gated one when only the press does, or
 * none when nothing is saved. Results are checked both in the editor's state and by SQL on the
 * database, mostly with retrying macros because saves and loads finish later.
 */
#include "await.h"
#include "bill_saves.h"
#include "client_picker.h"
#include "company_session.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "record_keys.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "billing/bill_editor_dialogs.h"
#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
#include "billing/bill_save_service.h"
#include "billing/product_selector_field.h"
#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/company_repository.h"
#include "data/inward_entries_state.h"
#include "data/inward_entry_repository.h"
#include "data/payments_state.h"
#include "data/quotations_state.h"
#include "documents/document_output.h"
#include "parties/client_selector_field.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "shell/app_state.h"
#include "ui/drop_down_field.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/picker_field.h"
#include "ui/searchable_list_dialog.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

using namespace larkmend;
using billing::BillEditorState;
using billing::InvoiceEditorLine;
using test::await;
using test::lastMessage;

namespace {

// The fixed present of all tests. The year in numbers such as INV-2025-2, the payment date
// 2025-06-10 and the milliseconds in a saved draft's number follow from it, so changing it means
// changing those expectations too.
const QDateTime kNow(QDate(2025, 6, 10), QTime(11, 30));

// Writes editor lines as one comparable string, with the job in brackets only on lines that came
// from one: two screens at 1500 from JOB-A give "LCD Screenx2@1500 [JOB-A]", a mouse added by hand
// gives "Mousex1@250". The line order is part of the comparison.
QString describe(const QList<InvoiceEditorLine>& lines)
{
    QStringList out;
    for (const InvoiceEditorLine& line : lines)
        out << QStringLiteral("%1x%2@%3%4")
                   .arg(line.product.name)
                   .arg(line.quantity)
                   .arg(line.unitPrice)
                   .arg(line.sourceJobId ? QStringLiteral(" [") + *line.sourceJobId + QLatin1Char(']') : QString());
    return out.join(QStringLiteral(", "));
}

// What a press hands the saver: a bill or a draft, and its lines as product id, quantity and price.
QString describe(const data::BillSave& save)
{
    QStringList out;
    for (const data::BillLine& line : save.lines)
        out << QStringLiteral("%1x%2@%3").arg(line.item.productId).arg(line.item.quantity).arg(line.item.unitPrice);
    return (save.invoice.isDraft ? QStringLiteral("draft: ") : QStringLiteral("bill: ")) + out.join(", ");
}

// A save that only notes what it was handed, then refuses, so the editor keeps the bill for the next press.
class RecordingSaver : public billing::BillSaver {
public:
    // The co_return after the throw is never reached, but it makes the function a coroutine. The
    // exception therefore travels in the task and is raised where the editor awaits the save, as a
    // failure of a real save would be, and not out of the call itself.
    QCoro::Task<data::SavedBill> saveBill(shell::AppScope&, data::BillSave save) override
    {
        presses << describe(save);
        throw std::runtime_error("only noted");
        co_return data::SavedBill{};
    }
    QStringList presses;
};

// A save that lasts until the test lets it end, stored or with a failure.
class GatedSaver : public QObject, public billing::BillSaver {
    Q_OBJECT
public:
    QCoro::Task<data::SavedBill> saveBill(shell::AppScope&, data::BillSave) override
    {
        // Counted before the wait, so a test can see that a save has begun while it is still
        // running. The task then sleeps until ended is emitted: true raises "disk full", false
        // returns an empty SavedBill. A save begun later needs an emission of its own.
        ++started;
        auto ending = qCoro(this, &GatedSaver::ended);
        const bool failed = co_await ending;
        if (failed)
            throw std::runtime_error("disk full");
        co_return data::SavedBill{};
    }

    int started = 0;

signals:
    void ended(bool failed);
};

} // namespace

// One object runs all the tests, so whatever a test leaves in the members is there for the next
// unless init, cleanup or open() replaces it.
class BillEditorTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The clock is fixed before anything is created, so no record gets the real time. The
        // session is not made here but in open(), which lets a test store preferences first.
        platform::Clock::setForTests([] { return kNow; });
        m_db = std::make_unique<test::DatabaseFixture>();
    }

    void cleanup()
    {
        // Taken down in the reverse order of use: the pages work on the session's scope, and the
        // session on the database. Resetting a pointer that a test never filled does nothing. The
        // empty function at the end takes the fixed time away again.
        m_navigator.reset();
        m_session.reset();
        m_db.reset();
        platform::Clock::setForTests({});
    }

    // A new bill gets the next number of the company's counter and, with GST on, its default rate.
    void startsANewBill_data()
    {
        QTest::addColumn<bool>("gst");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("tax");
        // The number offered is the company's counter plus one: a new shop has a counter of 1 and
        // so offers 2. The second row shows that a company's own style replaces the whole
        // "INV-2025-" part and that the tax falls to "0" without GST.
        QTest::newRow("gst on") << true << ""
                                << "INV-2025-2"
                                << "18.0";
        QTest::newRow("gst off, own style") << false << "SHOP/24-25/"
                                            << "SHOP/24-25/2"
                                            << "0";
    }

    void startsANewBill()
    {
        QFETCH(bool, gst);
        QFETCH(QString, style);
        QFETCH(QString, number);
        QFETCH(QString, tax);
        platform::Preferences* prefs = await(platform::Preferences::instance());
        // Stored before open(), so the setting is already in place when the session and the editor
        // are created.
        await(prefs->setBool(QStringLiteral("isGstEnabled"), gst));
        open();
        if (!style.isEmpty()) {
            // The style goes in through a changed copy of the company and the companies state, and
            // before the editor state exists, so that start() finds it.
            data::Company company = *session().currentCompany();
            company.billingIdStyle = style;
            await(companies().updateCompany(company));
        }
        BillEditorState state(scope(), std::nullopt);
        await(state.start());
        QCOMPARE(state.title(), QStringLiteral("Create Bill / Invoice"));
        QCOMPARE(state.mainButtonText(), QStringLiteral("GENERATE BILL"));
        QCOMPARE(state.invoiceNumberText(), number);
        QCOMPARE(state.taxText(), tax);
        QVERIFY(!state.canSave());
        // After a save: a fresh bill with the next number; discount, tax and date stay.
        state.setDiscountText("5");
        // Linking the job brings both a client and lines, which is what turns canSave from false
        // to true here. Paid amount and payment mode are then moved off their defaults, so the
        // checks after the reset can tell "Cash" and "0" apart from values that were never
        // touched.
        state.linkInwardJob(m_jobA);
        QVERIFY(state.canSave());
        state.setPaidText("40");
        state.setPaymentMode("UPI");
        state.resetBillEditor(true);
        QVERIFY(!state.selectedClientId() && !state.linkedJob() && state.lines().isEmpty());
        QCOMPARE(state.paymentMode(), QStringLiteral("Cash"));
        QCOMPARE(state.paidText(), QStringLiteral("0"));
        // A typed discount keeps its text, "5", whereas one loaded from a stored bill shows as
        // "10.0".
        QCOMPARE(state.discountText(), QStringLiteral("5"));
        QCOMPARE(state.taxText(), tax);
    }

    // Without a current company the number counts the live bills the business data's company has: drafts and
    // deleted bills are not counted.
    void withoutACompanyTheNumberCountsTheBills()
    {
        open();
        storeBill(false, QStringLiteral("A-1"), std::nullopt, {});
        // Three bills and a draft are stored and one bill is deleted, which leaves A-1 and A-3.
        // Two live bills make the next number 3; counting the deleted one would give 4, and
        // counting the draft as well 5.
        const data::Invoice deleted = storeBill(false, QStringLiteral("A-2"), std::nullopt, {});
        storeBill(false, QStringLiteral("A-3"), std::nullopt, {});
        storeBill(true, QStringLiteral("DRAFT-1"), std::nullopt, {});
        await(scope().businessData().deleteInvoice(data::Id<data::Invoice>(*deleted.id)));
        // The id is read before the logout, then given to the business data alone. The session has
        // no current company from here on, so the number cannot come from a company's counter.
        const qint64 companyId = m_session->companyId();
        await(session().logout());
        scope().businessData().setCurrentCompany(companyId);
        BillEditorState state(scope(), std::nullopt);
        state.resetBillEditor(true);
        // Retried, because the count has to come from the database before the number can show.
        QTRY_COMPARE(state.invoiceNumberText(), QStringLiteral("INV-2025-3"));
    }

    // On a large shop the client and job lists take seconds: the number and the tax show at once, the page
    // disabled with its busy sign until the lists (and a stored bill's lines) are in.
    void numberAndTaxComeBeforeTheLists_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("number");
        QTest::newRow("new bill") << false << "INV-2025-2";
        QTest::newRow("stored bill") << true << "INV-2025-50";
    }

    void numberAndTaxComeBeforeTheLists()
    {
        QFETCH(bool, stored);
        QFETCH(QString, number);
        open();
        std::optional<data::Invoice> bill;
        // The bill is stored before the database is held up; afterwards this await would wait for
        // a job that only the test itself can end.
        if (stored)
            bill = storeBill(false, number, std::nullopt, {item("Fan", 1, 90)});
        // Every read waits behind this job until the test ends it: the lists are slow to come.
        QSemaphore listsHeld;
        // The job blocks inside the database until the semaphore is released, and reads asked for
        // later queue up behind it. That gives a slow database of exactly the length the test
        // needs, without any timing.
        QCoro::Task<void> holding = m_db->database().run([&listsHeld](sqlite::Executor&) { listsHeld.acquire(); });
        bool held = true;
        // A failing check returns from the test at once. The guard then still releases the job and
        // waits for it, and being declared after the semaphore it runs before the semaphore is
        // destroyed, which the job holds by reference. The flag keeps the guard from awaiting the
        // moved task a second time after the normal release below.
        const auto letGo = qScopeGuard([&] {
            if (held) {
                listsHeld.release();
                await(std::move(holding));
            }
        });
        // The last argument tells showEditor not to wait for the start, which cannot finish while
        // the database is held.
        billing::BillEditorScreen* screen = showEditor(nullptr, 1100, bill, false);
        auto* numberField = test::fieldLabelled<ui::TextField>(screen, "Invoice No");
        QTRY_COMPARE(numberField->text(), number);
        QCOMPARE(screen->state().taxText(), QStringLiteral("18.0"));
        QCOMPARE(test::fieldLabelled<ui::DropDownField>(screen, "Tax (%)")->comboBox()->currentText(),
                 QStringLiteral("18.0"));
        // The other half of the rule: number and tax are readable, but the page takes no input,
        // since a line or client entered now would meet lists that are not loaded.
        QVERIFY(!screen->state().isStarted());
        QVERIFY(screen->findChild<QWidget*>("startBusy")->isVisible());
        QVERIFY(!numberField->isEnabled());

        // Cleared before the release, so the guard leaves the task alone from here on.
        held = false;
        listsHeld.release();
        await(std::move(holding));
        QTRY_VERIFY(screen->state().isStarted());
        QVERIFY(!screen->findChild<QWidget*>("startBusy")->isVisible());
        QVERIFY(numberField->isEnabled());
        QCOMPARE(numberField->text(), number);
        if (stored) {
            QCOMPARE(screen->state().clientFieldText(), QStringLiteral("Asha Traders"));
            QCOMPARE(describe(screen->state().lines()), QStringLiteral("Fanx1@90"));
        }
    }

    void linkingAJobTakesItsBillableParts()
    {
        open();
        BillEditorState state(scope(), std::nullopt);
        // The newest job comes first: addJob dates each one by the last letter of its id, and B is
        // one second after A. JOB-C would be the newest of all, but it is not delivered and so is
        // not offered.
        await(state.start());
        // Only delivered jobs, and once a client is chosen only that client's.
        QCOMPARE(jobIds(state.offeredJobs()), QStringLiteral("JOB-B,JOB-A"));
        // JOB-A lists three parts. "lcd screen" finds the product "LCD Screen" despite its case
        // and gives 2 at 1500; "Labour" is marked as not billable and gives no line; "Hinge" names
        // nothing but itself and becomes 1 at 0. The subtotal is 2 x 1500 plus the job's own
        // amount of 500, so 3500.
        state.linkInwardJob(m_jobA);
        QCOMPARE(state.selectedClientId(), std::optional(m_asha));
        // The job's client is read as it is linked.
        QTRY_COMPARE(state.clientFieldText(), QStringLiteral("Asha Traders"));
        QCOMPARE(describe(state.lines()), QStringLiteral("LCD Screenx2@1500 [JOB-A], Hingex1@0 [JOB-A]"));
        QCOMPARE(state.totals().subtotal, 3000 + 500.0);
        // Linking the job also chose Asha as the client, so Ravi's JOB-B is no longer offered.
        QCOMPARE(jobIds(state.offeredJobs()), QStringLiteral("JOB-A"));

        // Job lines are never limited by stock (the screen has a stock of 1).
        QVERIFY(!state.stepLineQuantity(0, +1));
        // Another job replaces the first one's lines; none removes them and keeps the client.
        state.addLine({.product = product("Mouse"), .quantity = 1, .unitPrice = 250});
        state.linkInwardJob(m_jobB);
        QCOMPARE(describe(state.lines()), QStringLiteral("Mousex1@250, Fanx1@90 [JOB-B]"));
        QCOMPARE(state.selectedClientId(), std::optional(m_ravi));
        // Lines go by the job they came from: the fan of JOB-B leaves with it, while the mouse has
        // no job and stays through both changes. The client is the one JOB-B brought, not the Asha
        // of before.
        state.linkInwardJob(std::nullopt);
        QCOMPARE(describe(state.lines()), QStringLiteral("Mousex1@250"));
        QCOMPARE(state.selectedClientId(), std::optional(m_ravi));

        // Picking another client unlinks the job and keeps its lines.
        state.linkInwardJob(m_jobB);
        // Choosing a client differs from unlinking the job: the fan stays and keeps its JOB-B
        // mark. The subtotal is only 250 + 90 = 340, because the 500 of the job itself goes with
        // the link.
        state.selectClient(m_asha);
        QVERIFY(!state.linkedJob());
        QCOMPARE(describe(state.lines()), QStringLiteral("Mousex1@250, Fanx1@90 [JOB-B]"));
        QCOMPARE(state.totals().subtotal, 340.0);
    }

    // The stock that BusinessDataState holds limits a stock line.
    void stockRuleUsesTheHeldStock()
    {
        open();
        BillEditorState state(scope(), std::nullopt);
        await(state.start());
        const data::Product mouse = product("Mouse"); // opening stock 2
        QCOMPARE(mouse.stock, 2);
        // addLine, like stepLineQuantity, answers with a message when it refuses and with nothing
        // when it accepts. Two mice equal the stock and pass. One more is counted together with
        // the two already on the bill, and 3 exceeds 2, so the second call is refused although its
        // own quantity is only 1.
        QVERIFY(!state.addLine({.product = mouse, .quantity = 2, .unitPrice = 250}));
        QCOMPARE(state.addLine({.product = mouse, .quantity = 1, .unitPrice = 250}),
                 std::optional(QStringLiteral("Cannot exceed available stock (2)")));
        QCOMPARE(state.stepLineQuantity(0, +1), std::optional(QStringLiteral("Cannot exceed available stock (2)")));
        // The narrow edit dialog applies no stock rule.
        state.editBillLine(0, " SN-1 ", "5", "abc");
        QCOMPARE(describe(state.lines()), QStringLiteral("Mousex5@250"));
        QCOMPARE(state.lines().first().serial, QStringLiteral("SN-1"));
    }

    // Opening a stored bill: lines of its job only where the job's parts name the product, so unlinking the job
    // keeps the stock lines and the stock rule still applies to them.
    void editingABillKeepsItsStockLinesApartFromItsJob()
    {
        open();
        // The stored items carry no mark of their job. On loading, the screen matches a part of
        // JOB-A by name and gets the mark, the mouse matches none and stays a stock line. The
        // job's hinge is not on the bill and is appended, while Labour, not billable, is left out.
        const data::Invoice bill = storeBill(false, QStringLiteral("INV-2025-9"), m_jobA,
                                             {item("LCD Screen", 2, 1500), item("Mouse", 1, 250)});
        BillEditorState state(scope(), bill);
        await(state.start());
        QCOMPARE(state.title(), QStringLiteral("Edit Bill / Invoice"));
        QCOMPARE(state.mainButtonText(), QStringLiteral("UPDATE BILL"));
        QVERIFY(!state.offersLoading());
        QCOMPARE(state.invoiceNumberText(), QStringLiteral("INV-2025-9"));
        QCOMPARE(state.discountText(), QStringLiteral("10.0"));
        QCOMPARE(state.paidText(), QStringLiteral("100.0"));
        QVERIFY(state.discountIsPercent());
        QCOMPARE(state.linkedJob()->jobId, QStringLiteral("JOB-A"));
        // The job's billable part not on the bill yet is added.
        QCOMPARE(describe(state.lines()), QStringLiteral("LCD Screenx2@1500 [JOB-A], Mousex1@250, Hingex1@0 [JOB-A]"));
        // The bill sold one of the two mice.
        QCOMPARE(state.stepLineQuantity(1, +1), std::optional(QStringLiteral("Cannot exceed available stock (1)")));
        // Unlinking takes away the screen too, although it was on the stored bill, because the
        // match made it a line of the job. Had every line been marked, the mouse would have gone
        // as well.
        state.unlinkInwardJob();
        QCOMPARE(describe(state.lines()), QStringLiteral("Mousex1@250"));
    }

    void editingABillOfAGoneClientSaysUnknownClient()
    {
        open();
        data::Invoice bill = storeBill(false, QStringLiteral("INV-2025-3"), std::nullopt, {item("Mouse", 1, 250)});
        // Changed only in this copy; the stored row still belongs to Asha. The id of no client
        // stays selected, so the bill keeps its owner's id even though no name can be shown.
        bill.clientId = 4242;
        BillEditorState state(scope(), bill);
        await(state.start());
        QCOMPARE(state.clientFieldText(), QStringLiteral("Unknown Client"));
        QCOMPARE(state.selectedClientId(), std::optional<qint64>(4242));
        // A stored line whose product is no longer held shows as "Unknown Product" at its price.
        data::Quotation quotation;
        quotation.companyId = m_session->companyId();
        quotation.clientId = m_asha;
        // This quotation is never stored: the method takes header and lines as given, which lets
        // the test hand in a product id that nothing has. The line is kept with its price and
        // quantity, but its product has no id.
        state.loadQuotationIntoBill(quotation, {{.productId = 999, .quantity = 1, .unitPrice = 70}});
        QCOMPARE(describe(state.lines()), QStringLiteral("Unknown Productx1@70"));
        QVERIFY(!state.lines().first().product.id);
    }

    // A quotation replaces the lines and comes in percent mode; one of another client unlinks the job.
    void loadingAQuotation()
    {
        open();
        // The expected texts below come from storeQuotation, which gives each quotation 5 %
        // discount, 12 % tax and a delivery charge of 30.
        const data::Quotation quotation = storeQuotation(m_ravi, {item("Keyboard", 2, 450), item("Mouse", 1, 250)});
        BillEditorState state(scope(), std::nullopt);
        await(state.start());
        state.linkInwardJob(m_jobA);
        // Amount mode and a paid sum are set first, so the checks prove that loading puts them
        // back to percent and "0". The linked JOB-A is Asha's while the quotation is Ravi's, which
        // is the case that unlinks.
        state.setDiscountIsPercent(false);
        state.setPaidText("300");
        // Asha is the selected client through her job, yet Ravi's quotation is offered: this list
        // is not narrowed to the client.
        QCOMPARE(await(state.offeredQuotations()).size(), 1);
        await(state.loadQuotation(quotation));
        QCOMPARE(describe(state.lines()), QStringLiteral("Keyboardx2@450, Mousex1@250"));
        QVERIFY(!state.linkedJob());
        QVERIFY(state.discountIsPercent());
        QCOMPARE(state.discountText(), QStringLiteral("5.0"));
        QCOMPARE(state.taxText(), QStringLiteral("12.0"));
        QCOMPARE(state.deliveryText(), QStringLiteral("30.0"));
        QCOMPARE(state.paidText(), QStringLiteral("0"));
        QCOMPARE(state.loadedQuotationId(), quotation.id);
        QCOMPARE(state.clientFieldText(), QStringLiteral("Ravi Kumar"));

        // A quotation of the job's own client keeps the job linked, with its amount in the subtotal.
        state.linkInwardJob(m_jobB);
        await(state.loadQuotation(quotation));
        QCOMPARE(state.linkedJob()->jobId, QStringLiteral("JOB-B"));
        // Two keyboards at 450, a mouse at 250 and the 500 of JOB-B make 1650. The fan that JOB-B
        // had brought is not in the sum, because the quotation's lines replaced it.
        QCOMPARE(state.totals().subtotal, 900 + 250 + 500.0);
    }

    // A draft: finalise mode, its job's parts, and a real number in place of its own "DRAFT-" one.
    void loadingADraft_data()
    {
        QTest::addColumn<QString>("draftNumber");
        QTest::addColumn<QString>("shownNumber");
        // A number typed by the user survives the loading. One that begins with "DRAFT-" is
        // replaced by the next number of the company, 2 in a new shop.
        QTest::newRow("typed number") << "INV-2025-40"
                                      << "INV-2025-40";
        QTest::newRow("draft number") << "DRAFT-1749535200000"
                                      << "INV-2025-2";
    }

    void loadingADraft()
    {
        QFETCH(QString, draftNumber);
        QFETCH(QString, shownNumber);
        open();
        // The draft holds one screen where the job names two. The line keeps the draft's 1: the
        // job decides which lines are its own and adds what is missing, but does not overwrite a
        // quantity.
        storeBill(true, draftNumber, m_jobA, {item("Mouse", 1, 250), item("LCD Screen", 1, 1500)});
        BillEditorState state(scope(), std::nullopt);
        await(state.start());
        state.setDiscountIsPercent(false);
        const QList<data::Invoice> drafts = await(state.draftBills());
        QCOMPARE(drafts.size(), 1);
        await(state.loadDraft(drafts.first()));
        QCOMPARE(state.mode(), billing::BillEditorMode::FinalizeDraft);
        QCOMPARE(state.title(), QStringLiteral("Finalize Draft Bill"));
        QCOMPARE(state.mainButtonText(), QStringLiteral("GENERATE BILL"));
        QCOMPARE(state.invoiceNumberText(), shownNumber);
        QVERIFY(state.discountIsPercent());
        QCOMPARE(describe(state.lines()), QStringLiteral("Mousex1@250, LCD Screenx1@1500 [JOB-A], Hingex1@0 [JOB-A]"));
        // A quotation loaded afterwards makes it a new bill again.
        await(state.loadQuotation(storeQuotation(m_asha, {item("Mouse", 1, 250)})));
        QCOMPARE(state.mode(), billing::BillEditorMode::Create);
        // Deleting the draft on screen leaves a new bill rather than one finalising a deleted draft.
        await(state.loadDraft(drafts.first()));
        await(state.deleteDraft(drafts.first()));
        QCOMPARE(state.mode(), billing::BillEditorMode::Create);
        QVERIFY(await(state.draftBills()).isEmpty());
        // Deleting changes the mode only; the lines stay on screen, so the work can still be saved
        // as a new bill.
        QCOMPARE(describe(state.lines()), QStringLiteral("Mousex1@250, LCD Screenx1@1500 [JOB-A], Hingex1@0 [JOB-A]"));
    }

    // GENERATE BILL stores the bill with its job part made a product, raises the counter, records the payment
    // with the bill, sets the job billed, resets the editor to the next number and offers the document.
    void generatesABill()
    {
        open();
        billing::BillEditorScreen* screen = showEditor(std::make_shared<billing::BillSaveService>(), 1100);
        BillEditorState& state = screen->state();
        // Read before the press, like the number below, because a successful save changes both.
        const qint64 counter = session().currentCompany()->billingIdStart;
        state.linkInwardJob(m_jobA);
        state.addLine(InvoiceEditorLine{.product = product("Mouse"), .quantity = 1, .unitPrice = 250});
        state.setPaidText("500");
        state.setPaymentMode("UPI");
        const QString number = state.invoiceNumberText();
        test::buttonLabelled(screen, QStringLiteral("GENERATE BILL"))->click();
        QTRY_COMPARE(lastMessage(screen), "green: Invoice " + number + " generated successfully!");

        QCOMPARE(session().currentCompany()->billingIdStart, counter + 1);
        // Two steps are in this sum: the save raised the counter by one, and the offered number is
        // one above the counter. From a counter of 1 the bill took INV-2025-2, the counter is now
        // 2 and the editor offers INV-2025-3.
        QCOMPARE(state.invoiceNumberText(), QStringLiteral("INV-2025-%1").arg(counter + 2));
        QVERIFY(!state.selectedClientId() && !state.linkedJob() && state.lines().isEmpty());
        // Exactly one payment, with the mode chosen in the editor and the day of the fixed clock.
        // Its remark names the bill, and the list check further down finds it by that remark.
        QCOMPARE(rows("SELECT amount, payment_mode, date, remarks, type FROM payments"),
                 QStringList{"500|UPI|2025-06-10|Payment for " + number + "|Bill Adjustment"});
        QCOMPARE(rows("SELECT status FROM inward_entries WHERE job_id = 'JOB-A'"), QStringList{"Billed"});
        // The hinge existed only as a part of the job. The bill needs a product id for it, so the
        // save creates the product at the line's price of 0.
        QCOMPARE(rows("SELECT name, description, price FROM products WHERE name = 'Hinge'"),
                 QStringList{"Hinge|Auto-created from inward job|0"});
        QCOMPARE(rows("SELECT paid_amount FROM invoices WHERE invoice_number = '" + number + "'"), QStringList{"500"});
        // The output dialog may be a window of its own or a child of the screen, so both places
        // are searched.
        QTRY_VERIFY(test::shownTopLevel<billing::DocumentOutputDialog>() ||
                    screen->findChild<billing::DocumentOutputDialog*>());
        // The payment and the billed job reach their lists without the editor reloading them.
        QTRY_COMPARE(test::keysOf(scope().payments().page().pageRows, &data::Payment::remarks),
                     QStringList{"Payment for " + number});
        QTRY_VERIFY(!jobIds(scope().inwardEntries().unbilledEntries()).contains(QStringLiteral("JOB-A")));
        // Each job is looked up on its own: only the linked one may be billed, neither Ravi's
        // delivered JOB-B nor the open JOB-C.
        for (const QString& jobId : {QStringLiteral("JOB-A"), QStringLiteral("JOB-B"), QStringLiteral("JOB-C")})
            QCOMPARE(await(scope().inwardEntries().lookupInwardEntryByJobId(m_session->companyId(), jobId))->isBilled(),
                     jobId == QStringLiteral("JOB-A"));
    }

    // UPDATE BILL rewrites the bill only: no payment, no counter; the paid amount is read-only and there is no
    // draft button; the page closes once the output dialog is done, not before.
    void updatesABill()
    {
        open();
        const data::Invoice bill = storeBill(false, QStringLiteral("INV-2025-9"), m_jobA,
                                             {item("LCD Screen", 2, 1500), item("Mouse", 1, 250)});
        const qint64 counter = session().currentCompany()->billingIdStart;
        billing::BillEditorScreen* screen = showEditor(std::make_shared<billing::BillSaveService>(), 1100, bill);
        // Becomes null when the page is destroyed, which is how the end of the test sees the page
        // close without touching a dead pointer.
        QPointer<billing::BillEditorScreen> alive(screen);
        QVERIFY(!test::buttonLabelled(screen, QStringLiteral("SAVE DRAFT"))->isVisible());
        QVERIFY(screen->findChild<QLineEdit*>(QStringLiteral("paidAmount"))->isReadOnly());
        screen->state().setDeliveryText("50");
        test::buttonLabelled(screen, QStringLiteral("UPDATE BILL"))->click();
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("green: Invoice INV-2025-9 updated successfully!"));
        QCOMPARE(rows("SELECT COUNT(*) FROM invoices"), QStringList{"1"});
        // The new delivery charge is stored and the paid amount is still the 100 that storeBill
        // put there. Together with the single invoice row this shows an update in place rather
        // than a second bill.
        QCOMPARE(rows("SELECT delivery_charge, paid_amount FROM invoices"), QStringList{"50|100"});
        QCOMPARE(rows("SELECT COUNT(*) FROM payments"), QStringList{"0"});
        QCOMPARE(session().currentCompany()->billingIdStart, counter);
        billing::DocumentOutputDialog* output = nullptr;
        // The search is repeated on every retry, because the dialog appears only after the success
        // message.
        QTRY_VERIFY((output = screen->findChild<billing::DocumentOutputDialog*>()) && output->isVisible());
        // Gives the page time to close too early, if it were going to; without the pause the next
        // check could pass just before that happened.
        QTest::qWait(50);
        QCOMPARE(m_navigator->currentPage(), screen);
        output->reject();
        QTRY_VERIFY(alive.isNull());
    }

    // The checks say what is missing and store nothing; a number taken by another bill is refused whole.
    void refusesWhatCannotBeSaved()
    {
        open();
        billing::BillEditorScreen* screen = showEditor(std::make_shared<billing::BillSaveService>(), 1100);
        BillEditorState& state = screen->state();
        // A line is needed before anything else, as the button is disabled without one. The checks
        // then answer one at a time: first the missing client, then the number, for which three
        // spaces count as empty.
        state.addLine(InvoiceEditorLine{.product = product("Mouse"), .quantity = 1, .unitPrice = 250});
        auto* generate = test::buttonLabelled(screen, QStringLiteral("GENERATE BILL"));
        generate->click();
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("red: Please select a client"));
        state.selectClient(m_asha);
        state.setInvoiceNumberText("   ");
        generate->click();
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("red: Invoice Number is required"));

        storeBill(false, "INV-7", std::nullopt, {});
        // Read after INV-7 is stored, so the comparison measures the refused press alone. The
        // number is typed with spaces around it and still collides, which shows that it is trimmed
        // before it is compared.
        const qint64 counter = session().currentCompany()->billingIdStart;
        state.setInvoiceNumberText(" INV-7 ");
        generate->click();
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("red: Invoice number 'INV-7' already exists."));
        QCOMPARE(rows("SELECT COUNT(*) FROM invoices"), QStringList{"1"});
        QCOMPARE(rows("SELECT billing_id_start FROM companies"), QStringList{QString::number(counter)});
        // The refused bill is still in the editor, ready to be saved under another number.
        QCOMPARE(describe(state.lines()), QStringLiteral("Mousex1@250"));
    }

    // A quantity below 1 or an amount beyond ₹99,99,99,99,999.99 (a bar code scanned into the rate field) never
    // becomes a line: not from the entry row, the add dialog or the edit dialog.
    void refusesQuantitiesBelowOneAndHugeAmounts_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        // The limit has eleven digits before the point. The 13-digit bar code in the third row is
        // far beyond it as a rate, and would be even with a quantity of 1.
        const QString tooLarge = QStringLiteral("Amount cannot exceed ₹99,99,99,99,999.99");
        QTest::newRow("negative") << "-3"
                                  << "100"
                                  << "Quantity must be at least 1";
        QTest::newRow("zero") << "0"
                              << "100"
                              << "Quantity must be at least 1";
        QTest::newRow("bar code as rate") << "2"
                                          << "8901030865278" << tooLarge;
        QTest::newRow("rate beyond the limit") << "1"
                                               << "10000000000000" << tooLarge;
    }
    void refusesQuantitiesBelowOneAndHugeAmounts()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        open();
        BillEditorState state(scope(), std::nullopt);
        await(state.start());
        state.setEntryQuantity(quantity);
        state.setEntryRate(rate);
        // The entry row takes its quantity and rate from the two setters and adds the line as soon
        // as a product is chosen. The keyboard has a stock of 10, so no refusal here can come from
        // the stock rule.
        QCOMPARE(state.chooseEntryRowProduct(product("Keyboard")), std::optional(message));
        QVERIFY(state.lines().isEmpty());
        QCOMPARE(state.addLine(
                     {.product = product("Keyboard"), .quantity = quantity.toLongLong(), .unitPrice = rate.toDouble()}),
                 std::optional(message));
        QVERIFY(state.lines().isEmpty());

        QVERIFY(!state.addLine({.product = product("Keyboard"), .quantity = 1, .unitPrice = 450}));
        // The edit is refused as a whole: the valid serial "SN-9" is not taken over either, as the
        // last check shows.
        QCOMPARE(state.editBillLine(0, "SN-9", quantity, rate), std::optional(message));
        QCOMPARE(describe(state.lines()), QStringLiteral("Keyboardx1@450"));
        QVERIFY(state.lines().first().serial.isEmpty());
    }

    // The save checks again what reached the bill past the entry, and every sum: nothing is stored.
    void theSaveRefusesWhatTheEntryWouldHave()
    {
        open();
        billing::BillEditorScreen* screen = showEditor(std::make_shared<billing::BillSaveService>(), 1100);
        BillEditorState& state = screen->state();
        state.selectClient(m_asha);
        data::Quotation quotation;
        quotation.companyId = m_session->companyId();
        quotation.clientId = m_asha;
        data::QuotationItem none;
        none.productId = productId("Keyboard");
        // A loaded quotation is not checked line by line as an entry is, so a quantity of 0 gets
        // onto the bill this way and only the save is left to stop it.
        none.quantity = 0;
        none.unitPrice = 450;
        state.loadQuotationIntoBill(quotation, {none});
        auto* generate = test::buttonLabelled(screen, QStringLiteral("GENERATE BILL"));
        generate->click();
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("red: Quantity must be at least 1"));

        state.removeBillLine(0);
        QVERIFY(!state.addLine({.product = product("Keyboard"), .quantity = 1, .unitPrice = 450}));
        // Here the line is valid and the delivery charge, with its 14 digits, breaks the limit.
        // The charge is accepted while it is typed and refused on saving, for a draft just as for
        // a bill.
        state.setDeliveryText("99999999999999");
        generate->click();
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("red: Amount cannot exceed ₹99,99,99,99,999.99"));
        test::buttonLabelled(screen, QStringLiteral("SAVE DRAFT"))->click();
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("red: Amount cannot exceed ₹99,99,99,99,999.99"));
        // Bill and items are counted apart, so items left behind without their bill would show as
        // well.
        QCOMPARE(rows("SELECT COUNT(*) FROM invoices"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM invoice_items"), QStringList{"0"});
    }

    // A bill generated from a loaded quotation marks the quotation billed; a draft saved from one does not.
    void aQuotationIsBilledByTheBillNotTheDraft_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("billed");
        QTest::newRow("bill") << "GENERATE BILL"
                              << "1";
        QTest::newRow("draft") << "SAVE DRAFT"
                               << "0";
    }
    void aQuotationIsBilledByTheBillNotTheDraft()
    {
        QFETCH(QString, button);
        QFETCH(QString, billed);
        open();
        const data::Quotation quotation = storeQuotation(m_ravi, {item("Keyboard", 1, 450)});
        billing::BillEditorScreen* screen = showEditor(std::make_shared<billing::BillSaveService>(), 1100);
        await(screen->state().loadQuotation(quotation));
        test::buttonLabelled(screen, button)->click();
        // Either button must succeed, and their messages differ, so only the colour is compared
        // before the table is read.
        QTRY_VERIFY(lastMessage(screen).startsWith(QStringLiteral("green: ")));
        // Reads the flag of this quotation by its stored id, from the database rather than from
        // the copy loaded above, which was made before the press.
        QCOMPARE(rows(QStringLiteral("SELECT is_billed FROM quotations WHERE id = %1").arg(*quotation.id)),
                 QStringList{billed});
    }

    // SAVE DRAFT stores the bill as a draft under a "DRAFT-" number and nothing else.
    void savesADraft()
    {
        open();
        billing::BillEditorScreen* screen = showEditor(std::make_shared<billing::BillSaveService>(), 1100);
        BillEditorState& state = screen->state();
        const qint64 counter = session().currentCompany()->billingIdStart;
        state.linkInwardJob(m_jobA);
        // A payment typed into a draft is not kept: the row has 0 paid and no payment exists. The
        // number is emptied because a draft, unlike a bill, can be saved without one.
        state.setPaidText("500");
        state.setInvoiceNumberText("");
        test::buttonLabelled(screen, QStringLiteral("SAVE DRAFT"))->click();
        // The editor names a draft by the current time in milliseconds, which the fixed clock
        // makes predictable.
        const QString number = "DRAFT-" + QString::number(kNow.toMSecsSinceEpoch());
        QTRY_COMPARE(lastMessage(screen), "green: Draft '" + number + "' saved successfully!");
        QCOMPARE(rows("SELECT invoice_number, is_draft, paid_amount FROM invoices"), QStringList{number + "|1|0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM payments"), QStringList{"0"});
        QCOMPARE(rows("SELECT status FROM inward_entries WHERE job_id = 'JOB-A'"), QStringList{"Received"});
        QCOMPARE(rows("SELECT billing_id_start FROM companies"), QStringList{QString::number(counter)});
        // The counter has not moved, so the editor offers the very number it offered before: the
        // draft used none up.
        QCOMPARE(state.invoiceNumberText(), QStringLiteral("INV-2025-%1").arg(counter + 1));
    }

    // While a save runs every save button is disabled and a second press starts nothing; after the save, ended
    // well or not, they are enabled again.
    void noSecondSaveWhileOneRuns_data()
    {
        QTest::addColumn<bool>("edits");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("fails");
        // The columns say whether a stored bill is being edited, which button is pressed and how
        // the save ends. Both endings are needed, because the buttons have to come back by either
        // path.
        QTest::newRow("draft, saved") << false << "SAVE DRAFT" << false;
        QTest::newRow("draft, failed") << false << "SAVE DRAFT" << true;
        QTest::newRow("update, failed") << true << "UPDATE BILL" << true;
    }

    void noSecondSaveWhileOneRuns()
    {
        QFETCH(bool, edits);
        QFETCH(QString, pressed);
        QFETCH(bool, fails);
        open();
        std::optional<data::Invoice> bill;
        if (edits)
            bill = storeBill(false, QStringLiteral("INV-2025-9"), std::nullopt, {item("Mouse", 1, 250)});
        auto saver = std::make_shared<GatedSaver>();
        billing::BillEditorScreen* screen = showEditor(saver, 1100, bill);
        // A client and a line are needed in each row, since the save buttons are disabled while
        // the bill cannot be saved.
        screen->state().selectClient(m_asha);
        screen->state().addLine(InvoiceEditorLine{.product = product("Keyboard"), .quantity = 1, .unitPrice = 450});
        QList<QPushButton*> buttons;
        for (QPushButton* button : screen->findChildren<QPushButton*>())
            if (QStringList{"GENERATE BILL", "UPDATE BILL", "SAVE DRAFT"}.contains(button->text()))
                buttons << button;
        // Each footer holds a main button and a draft button. Hidden ones are counted too, as
        // findChildren does not look at visibility; a changed count means that the checks below no
        // longer cover every button.
        QCOMPARE(buttons.size(), 4); // the wide and the narrow footer's
        // Two separate questions rather than one and its opposite: with some buttons enabled and
        // others not, both answer false and the test fails either way.
        const auto enabled = [&buttons] {
            return std::all_of(buttons.cbegin(), buttons.cend(), [](QPushButton* each) { return each->isEnabled(); });
        };
        const auto disabled = [&buttons] {
            return std::none_of(buttons.cbegin(), buttons.cend(), [](QPushButton* each) { return each->isEnabled(); });
        };
        QVERIFY(enabled());

        QPushButton* button = test::buttonLabelled(screen, pressed);
        button->click();
        QTRY_COMPARE(saver->started, 1);
        QVERIFY(disabled());
        // A real mouse event on the pressed button and clicks on the others, all while the first
        // save is still waiting in the saver. A label that this mode does not have gives null and
        // is skipped.
        QTest::mouseClick(button, Qt::LeftButton);
        for (const QString& other : {QStringLiteral("GENERATE BILL"), QStringLiteral("SAVE DRAFT")})
            if (QPushButton* each = test::buttonLabelled(screen, other))
                each->click();
        // Lets the event loop run, so a second save that was wrongly started would have been
        // counted by now.
        QTest::qWait(20);
        QCOMPARE(saver->started, 1);
        QVERIFY(disabled());

        // Only this emission lets the save end, so everything checked above surely happened while
        // it was running.
        emit saver->ended(fails);
        QTRY_VERIFY(lastMessage(screen).startsWith(QLatin1String(fails ? "red: " : "green: ")));
        if (!fails) {
            // A stored bill leaves the editor empty for the next one.
            screen->state().selectClient(m_asha);
            // Without a new line the buttons would stay disabled for want of something to save,
            // and the check would say nothing about the finished save. After a failure the bill is
            // still there and needs no refilling.
            screen->state().addLine(InvoiceEditorLine{.product = product("Keyboard"), .quantity = 1, .unitPrice = 450});
        }
        QTRY_VERIFY(enabled());
        button->click();
        QTRY_COMPARE(saver->started, 2);
        // Ends the second save as well, so that no save is left waiting when cleanup destroys the
        // screen.
        emit saver->ended(false);
    }

    // The screen: the pickers offer every live client and product; the entry row, the stock message, the
    // tax list and the save press.
    void composesABillUpToTheSavePress()
    {
        open();
        auto saver = std::make_shared<RecordingSaver>();
        billing::BillEditorScreen* screen = showEditor(saver, 1100);
        QVERIFY(!screen->isNarrowLayout());
        QCOMPARE(screen->state().taxText(), QStringLiteral("18.0"));

        auto* client = screen->findChild<ui::ClientSelectorField*>();
        QCOMPARE(test::offeredClients(client).size(), 12); // more than a page of the clients list
        auto* mainButton = test::buttonLabelled(screen, QStringLiteral("GENERATE BILL"));
        QVERIFY(!mainButton->isEnabled());

        // The entry row's product picker offers every product and adds the choice at once.
        typeInto(screen, "entryQuantity", "2");
        QTest::mouseClick(screen->findChild<QLineEdit*>("entryProduct"), Qt::LeftButton);
        auto* dialog = screen->findChild<billing::ProductSearchDialog*>();
        QVERIFY(dialog);
        auto* list = dialog->findChild<QListWidget*>("items");
        // The 4 named products and the 10 spares of open().
        QCOMPARE(list->count(), 14);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("search"), "keyb");
        choose(list, test::shownListItems(list).first());
        QTRY_COMPARE(describe(screen->state().lines()), QStringLiteral("Keyboardx2@450"));
        // The quantity goes back to 1 once the line is added, so the next product does not inherit
        // the 2.
        QCOMPARE(screen->findChild<QLineEdit*>("entryQuantity")->text(), QStringLiteral("1"));

        // Beyond the stock the message names the stock held.
        typeInto(screen, "entryQuantity", "3");
        QTest::mouseClick(screen->findChild<QLineEdit*>("entryProduct"), Qt::LeftButton);
        dialog = screen->findChild<billing::ProductSearchDialog*>();
        QTest::keyClicks(dialog->findChild<QLineEdit*>("search"), "mouse");
        list = dialog->findChild<QListWidget*>("items");
        choose(list, test::shownListItems(list).first());
        // Three mice against a stock of 2: the dialog offers the product all the same, the refusal
        // comes with the choice and the bill keeps its single line.
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("red: Cannot exceed available stock (2)"));
        QCOMPARE(describe(screen->state().lines()), QStringLiteral("Keyboardx2@450"));

        // The entry row without a product.
        screen->findChild<QToolButton*>("entryAdd")->click();
        QCOMPARE(lastMessage(screen), QStringLiteral("red: Select a product first"));

        // The tax list shows the rate in use, also one that is not among the five.
        auto* tax = screen->findChild<ui::DropDownField*>("taxRateDropdown");
        // 7.5 is added as a sixth entry, so the field can show the rate in use rather than an
        // empty or a wrong one.
        screen->state().setTaxText("7.5");
        QCOMPARE(tax->currentText(), QStringLiteral("7.5"));
        QCOMPARE(tax->comboBox()->count(), 6);
        tax->comboBox()->setCurrentIndex(tax->comboBox()->findText("12.0"));
        // Changing the index from code does not emit activated, which QComboBox sends for a user's
        // choice only. The test sends it itself, and this is what carries the rate into the state.
        emit tax->comboBox()->activated(tax->comboBox()->currentIndex());
        QCOMPARE(screen->state().taxText(), QStringLiteral("12.0"));

        // A line is enough to enable the button. The missing client is reported on the press, so
        // the user learns what is still needed.
        QVERIFY(mainButton->isEnabled());
        mainButton->click();
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("red: Please select a client"));
        screen->state().selectClient(m_asha);
        mainButton->click();
        // The recording saver has noted the bill and thrown; the message ends with the text of its
        // exception. Because the save failed the editor keeps its content, and the draft press
        // below hands over the same line.
        QTRY_VERIFY(lastMessage(screen).endsWith(QStringLiteral("only noted")));
        test::buttonLabelled(screen, QStringLiteral("SAVE DRAFT"))->click();
        const QString keyboard = QStringLiteral("%1x2@450").arg(productId("Keyboard"));
        QTRY_COMPARE(saver->presses, (QStringList{"bill: " + keyboard, "draft: " + keyboard}));
    }

    // The wide layout's "Edit" keeps the line until the edited values are confirmed, so a job part is never lost.
    void wideEditKeepsTheLineUntilConfirmed()
    {
        open();
        billing::BillEditorScreen* screen = showEditor(nullptr, 1100);
        screen->state().linkInwardJob(m_jobA);
        QCOMPARE(describe(screen->state().lines()), QStringLiteral("LCD Screenx2@1500 [JOB-A], Hingex1@0 [JOB-A]"));
        // The second edit button belongs to the hinge, the second line. Its values are copied into
        // the entry row, which then serves to edit the line and not to add one.
        editButtons(screen).at(1)->click();
        QCOMPARE(screen->findChild<QLineEdit*>("entryProduct")->text(), QStringLiteral("Hinge"));
        QCOMPARE(screen->findChild<QLineEdit*>("entryRate")->text(), QStringLiteral("0.0"));
        // Still on the bill while it is edited; cancelling leaves it as it was.
        QCOMPARE(screen->state().lines().size(), 2);
        visibleTool(screen, QStringLiteral("Cancel Edit"))->click();
        QCOMPARE(describe(screen->state().lines()), QStringLiteral("LCD Screenx2@1500 [JOB-A], Hingex1@0 [JOB-A]"));

        editButtons(screen).at(1)->click();
        typeInto(screen, "entryRate", "120");
        // Return in the rate field confirms the edit. The line keeps its place and its job mark,
        // which the unlinking below proves: the edited hinge leaves together with the screen.
        QTest::keyClick(screen->findChild<QLineEdit*>("entryRate"), Qt::Key_Return);
        QCOMPARE(describe(screen->state().lines()), QStringLiteral("LCD Screenx2@1500 [JOB-A], Hingex1@120 [JOB-A]"));
        screen->state().unlinkInwardJob();
        QVERIFY(screen->state().lines().isEmpty());
    }

    void layoutFollowsTheWidth()
    {
        open();
        billing::BillEditorScreen* screen = showEditor(nullptr, 850);
        QVERIFY(!screen->isNarrowLayout());
        QVERIFY(screen->findChild<QWidget*>("wideFooter")->isVisible());
        QVERIFY(!test::buttonLabelled(screen, QStringLiteral("Add Item"))->isVisible());
        // 850 pixels is the narrowest wide layout and 849 the widest narrow one, so these two
        // sizes pin the limit exactly.
        m_navigator->resize(849, 760);
        QTRY_VERIFY(screen->isNarrowLayout());
        QVERIFY(screen->findChild<QWidget*>("narrowFooter")->isVisible());
        QVERIFY(screen->findChild<QWidget*>("billAdjustmentsForm")->isVisible());
        QVERIFY(!screen->findChild<QLineEdit*>("entryProduct")->isVisible());
        // The wide footer does not hold a window made narrow at once above the narrow width.
        m_navigator->resize(1280, 760);
        QTRY_VERIFY(!screen->isNarrowLayout());
        m_navigator->resize(700, 760);
        QTRY_VERIFY(screen->isNarrowLayout());
        // A footer with a larger minimum width would keep the window from shrinking to 700, even
        // after the layout had changed.
        QCOMPARE(m_navigator->width(), 700);

        // The narrow "Add Item to Bill" dialog.
        test::buttonLabelled(screen, QStringLiteral("Add Item"))->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<QDialog*>("addLineItem")));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Item to Bill"));
        test::buttonLabelled(dialog, QStringLiteral("Add"))->click();
        QCOMPARE(lastMessage(dialog), QStringLiteral("red: Please select a product and enter quantity & price"));
        auto* field = dialog->findChild<billing::ProductSelectorField*>();
        // Stands for a choice in the picker without opening its dialog: the field gets the
        // product, and the signal tells the dialog around it, which then fills in the price.
        field->setProductId(productId("Fan"));
        emit field->productChosen(productId("Fan"));
        QCOMPARE(test::fieldLabelled<ui::TextField>(dialog, "Price (₹)")->text(), QStringLiteral("90.00"));
        test::buttonLabelled(dialog, QStringLiteral("Add"))->click();
        QTRY_COMPARE(describe(screen->state().lines()), QStringLiteral("Fanx1@90"));
        // One fan at 90 with the default 18 % tax: 90 x 1.18 = 106.20.
        QCOMPARE(screen->findChild<QLabel*>("narrowTotal")->text(), QStringLiteral("₹106.20"));
    }

    // The items table sits at the top of its card and the card ends with its rows, however tall the page; in a
    // window too narrow for its 800 pixels the serial column goes first, so the rate and the total stay in view
    // whole, with no sideways scrolling; a wider window brings the serial back.
    void itemsTableFitsItsCard()
    {
        open();
        billing::BillEditorScreen* screen = showEditor(nullptr, 1100);
        auto* table = screen->findChild<QScrollArea*>("billItemsTable");
        QTRY_VERIFY(table->isVisible());
        // A pixel above the table and one below are allowed; anything more means that the card has
        // stretched beyond its rows.
        QVERIFY(table->y() <= 1);
        QVERIFY(table->parentWidget()->height() - table->height() <= 2);

        screen->state().linkInwardJob(m_jobA);
        // Nine keyboards are within the stock of 10, so the line is accepted. The odd price gives
        // a long total, 9 x 12345.5 = 111109.50, which is among the texts that may not be cut in
        // the narrow window.
        QVERIFY(!screen->state().addLine({.product = product("Keyboard"), .quantity = 9, .unitPrice = 12345.5}));
        m_navigator->resize(700, 680);
        QTRY_VERIFY(screen->isNarrowLayout());
        QTRY_VERIFY(test::shownLabels(table->widget(), QStringLiteral("SERIAL/SKU")).isEmpty());
        QTRY_VERIFY(!table->horizontalScrollBar()->isVisible());
        // An empty answer means that none of these texts is cut; otherwise the failure names the
        // first one that is.
        QCOMPARE(
            test::firstCutText(table, {"RATE", "TOTAL", "₹500.00", "₹12345.50", "₹111109.50", "₹1500.00", "₹3000.00"}),
            QString());
        QTRY_VERIFY(table->parentWidget()->height() - table->height() <= 2);

        // Still the narrow layout, but with room for the serial column again: the column follows
        // the space for the table, not the switch between the layouts.
        m_navigator->resize(849, 680);
        QTRY_VERIFY(!test::shownLabels(table->widget(), QStringLiteral("SERIAL/SKU")).isEmpty());
        QVERIFY(screen->isNarrowLayout());
    }

    // Deleting a draft asks first and says what happened once it is done; the list then opens again.
    void deletingADraftAsksFirst()
    {
        open();
        const QString number = QStringLiteral("DRAFT-1749535200000");
        storeBill(true, number, m_jobA, {item("Mouse", 1, 250)});
        // The second draft has a number that does not look like a draft's. It must survive the
        // deletion, and it is the single entry in the list that opens afterwards.
        storeBill(true, QStringLiteral("INV-2025-50"), std::nullopt, {item("Fan", 1, 90)});
        billing::BillEditorScreen* screen = showEditor(nullptr, 1100);
        visibleTool(screen, QStringLiteral("Load Draft"))->click();
        // Turns null when the dialog is destroyed, so the later search cannot mistake the old
        // dialog for the reopened one.
        QPointer<billing::LoadChoiceDialog> drafts;
        QTRY_VERIFY((drafts = screen->findChild<billing::LoadChoiceDialog*>()));
        QTRY_VERIFY(drafts->isVisible());

        deleteButtonOf(drafts, number)->click();
        QDialog* question = nullptr;
        QTRY_VERIFY((question = confirmation()));
        QVERIFY(labelTexts(question).contains(QStringLiteral("Delete draft '%1'?").arg(number)));
        // Cancelling must leave both drafts in place and the list open, for the next delete press
        // goes to the same dialog.
        test::buttonLabelled(question, QStringLiteral("Cancel"))->click();
        QTRY_VERIFY(!confirmation());
        QCOMPARE(await(scope().businessData().getDraftBills()).size(), 2);

        deleteButtonOf(drafts, number)->click();
        QTRY_VERIFY((question = confirmation()));
        test::buttonLabelled(question, QStringLiteral("Delete"))->click();
        QTRY_COMPARE(lastMessage(screen), QStringLiteral("green: Draft '%1' deleted").arg(number));
        QCOMPARE(await(scope().businessData().getDraftBills()).size(), 1);
        // The old list goes away and a new one is built, so its count of 1 comes from a fresh
        // reading of the drafts.
        QTRY_VERIFY(!drafts);
        billing::LoadChoiceDialog* reopened = nullptr;
        QTRY_VERIFY((reopened = screen->findChild<billing::LoadChoiceDialog*>()) && reopened->isVisible());
        QCOMPARE(reopened->findChild<QListWidget*>("choices")->count(), 1);
        reopened->reject();
    }

private:
    shell::AppScope& scope() { return m_session->scope(); }

    // The rows the query answers, each as its values joined by "|".
    QStringList rows(const QString& sql)
    {
        // Asks the database itself, so a test sees what was stored and not what the states hold in
        // memory. Numbers become text as QVariant writes them: an amount of 500.0 compares as
        // "500".
        QStringList out;
        for (const sqlite::Row& row : await(m_db->database().rawQuery(sql))) {
            QStringList values;
            for (const QVariant& value : row.values())
                values << value.toString();
            out << values.join(u'|');
        }
        return out;
    }
    shell::SessionState& session() { return scope().session(); }
    shell::CompaniesState& companies() { return scope().companies(); }

    // The shop: 12 clients, 14 products (the mouse with a stock of 2), two delivered jobs and one still open.
    void open()
    {
        // Nothing that goes through the session may be called before this line, as scope() and its
        // users dereference the pointer.
        m_session = std::make_unique<test::CompanySession>();
        data::Company company = *session().currentCompany();
        company.state = QStringLiteral("Karnataka");
        await(companies().updateCompany(company));
        const qint64 companyId = m_session->companyId();
        for (int index = 0; index < 12; ++index) {
            data::Client client;
            client.companyId = companyId;
            // Only the first two clients have a part in the tests; the other ten make the list
            // longer than one page, which the picker test needs.
            client.name = index == 0   ? QStringLiteral("Asha Traders")
                          : index == 1 ? QStringLiteral("Ravi Kumar")
                                       : QStringLiteral("Client %1").arg(index);
            client.mobile = QStringLiteral("98000000%1").arg(index, 2, 10, QLatin1Char('0'));
            client.state = QStringLiteral("Karnataka");
            client.createdAt = {kNow.addSecs(index)};
            QVERIFY(await(scope().clients().addClient(client)));
        }
        // Saving a client only says whether it worked, so the ids of the two named clients are
        // taken from the list read back here.
        await(scope().clients().fetchAllClients(companyId));
        for (const data::Client& client : scope().clients().allClients()) {
            if (client.name == QStringLiteral("Asha Traders"))
                m_asha = *client.id;
            if (client.name == QStringLiteral("Ravi Kumar"))
                m_ravi = *client.id;
        }
        // The stocks matter as much as the prices: the screen's stock of 1 is below the job's 2,
        // the mouse runs out at 2, and the keyboard's 10 leaves room for the 9 of the table test.
        const QList<std::tuple<QString, double, qint64>> products{
            {"Mouse", 250, 2}, {"Keyboard", 450, 10}, {"LCD Screen", 1500, 1}, {"Fan", 90, 5}};
        for (const auto& [name, price, stock] : products)
            addProduct(name, price, stock);
        for (int index = 0; index < 10; ++index)
            addProduct(QStringLiteral("Spare %1").arg(index), 10, 1);
        // The parts cover the cases of reading a job: a product named in other letters, a part
        // that is not billable, and one with no quantity, price or billable mark at all.
        m_jobA = addJob(QStringLiteral("JOB-A"), m_asha, 1,
                        R"([{"part":"lcd screen","qty":2,"price":1500,"isBillable":true},)"
                        R"({"part":"Labour","qty":1,"price":300,"isBillable":false},{"part":"Hinge"}])");
        m_jobB = addJob(QStringLiteral("JOB-B"), m_ravi, 1, R"([{"part":"Fan","qty":1,"price":90}])");
        addJob(QStringLiteral("JOB-C"), m_ravi, 0, "[]");
        // The jobs went in through the repository, so the state's list is loaded now; without this
        // the editor would have none to offer. The two jobs are then read again, so the members
        // hold the stored records rather than those built here.
        await(scope().inwardEntries().loadUnbilledInwardEntries(companyId));
        m_jobA = *await(scope().inwardEntries().lookupInwardEntryByJobId(companyId, QStringLiteral("JOB-A")));
        m_jobB = *await(scope().inwardEntries().lookupInwardEntryByJobId(companyId, QStringLiteral("JOB-B")));
    }

    void addProduct(const QString& name, double price, qint64 stock)
    {
        data::Product product;
        product.companyId = m_session->companyId();
        product.name = name;
        product.price = price;
        // The opening stock is a separate argument and not a field set on the record; the products
        // read back later carry it as their stock.
        await(scope().businessData().addProduct(product, stock));
    }

    data::InwardEntry addJob(const QString& jobId, qint64 clientId, qint64 outwarded, const QString& parts)
    {
        data::InwardEntry job;
        job.companyId = m_session->companyId();
        job.clientId = clientId;
        job.jobId = jobId;
        job.equipment = QStringLiteral("Laptop");
        job.productNameModel = QStringLiteral("Dell | 5490");
        job.status = QStringLiteral("Received");
        // 1 marks a delivered job and 0 an open one; only delivered jobs are offered for a bill.
        job.isOutwarded = outwarded;
        job.finalBillAmount = 500;
        job.partsConsumed = parts;
        // The last letter's code in seconds gives each job its own time, 65 for A and 66 for B,
        // and so a fixed order in the lists. An empty job id would have no last letter.
        job.createdAt = {kNow.addSecs(jobId.back().unicode())};
        job.id = await(data::InwardEntryRepository().insertInwardEntry(job));
        return job;
    }

    data::Product product(const QString& name)
    {
        // Returns a copy of the product as it is held now, so a call after a sale sees the reduced
        // stock. An unknown name ends the whole run, since it can only be a slip in a test.
        for (const data::Product& product : scope().businessData().allProducts())
            if (product.name == name)
                return product;
        qFatal("no product %s", qPrintable(name));
    }

    qint64 productId(const QString& name) { return *product(name).id; }

    data::InvoiceItem item(const QString& name, qint64 quantity, double price)
    {
        return {.productId = productId(name), .quantity = quantity, .unitPrice = price};
    }

    // A stored bill or draft of Asha's (10 % off, 18 % tax, 100 paid), with the job when given.
    data::Invoice storeBill(bool draft, const QString& number, const std::optional<data::InwardEntry>& job,
                            const QList<data::InvoiceItem>& items)
    {
        data::Invoice bill;
        bill.companyId = m_session->companyId();
        bill.clientId = m_asha;
        bill.invoiceNumber = number;
        bill.date = {kNow.addDays(-1)};
        bill.isDraft = draft;
        bill.discountPercentage = 10;
        bill.taxPercentage = 18;
        // A draft has nothing paid. The total of 1234 is not worked out from the items, so it must
        // not be relied on as their sum.
        bill.paidAmount = draft ? 0 : 100;
        bill.totalAmount = 1234;
        if (job) {
            bill.jobId = job->jobId;
            bill.inwardId = job->id;
        }
        // The bill is saved through the bills state, so stock falls as in a real sale, and then
        // read back in its stored form. Drafts and bills are read in different ways. A bill that
        // is not found becomes an empty one, whose number does not match, and the run ends at
        // qFatal.
        const qint64 id = await(scope().businessData().bills().saveBill(test::billSave(bill, items))).invoiceId;
        const QList<data::Invoice> stored =
            draft
                ? await(scope().businessData().getDraftBills())
                : QList<data::Invoice>{
                      await(scope().businessData().getInvoice(data::Id<data::Invoice>(id))).value_or(data::Invoice())};
        for (const data::Invoice& each : stored)
            if (each.invoiceNumber == number)
                return each;
        qFatal("bill not stored");
    }

    data::Quotation storeQuotation(qint64 clientId, const QList<data::InvoiceItem>& items)
    {
        data::Quotation quotation;
        quotation.companyId = m_session->companyId();
        quotation.clientId = clientId;
        // Counted up for each quotation, so two within one test never share a number. The count is
        // not set back between tests, so no test should expect a certain quotation number.
        quotation.quotationNumber = QStringLiteral("QTN-2025-%1").arg(++m_quotations);
        quotation.date = {kNow};
        quotation.discountPercentage = 5;
        quotation.taxPercentage = 12;
        quotation.deliveryCharge = 30;
        QList<data::QuotationItem> lines;
        for (const data::InvoiceItem& each : items)
            lines.append({.productId = each.productId, .quantity = each.quantity, .unitPrice = each.unitPrice});
        const qint64 id = await(scope().quotations().addQuotation(quotation, lines));
        const std::optional<data::Quotation> stored =
            await(scope().businessData().getQuotation(data::Id<data::Quotation>(id)));
        if (!stored)
            qFatal("quotation not stored");
        return *stored;
    }

    // The editor shown on a navigator, once its start has run unless told not to wait.
    billing::BillEditorScreen* showEditor(std::shared_ptr<billing::BillSaver> saver, int width,
                                          std::optional<data::Invoice> invoice = std::nullopt, bool awaitStart = true)
    {
        m_navigator = std::make_unique<ui::Navigator>();
        m_navigator->resize(width, 760);
        // An empty page lies beneath the editor, so the navigator still has a page when the editor
        // closes itself after an update.
        m_navigator->push(new QWidget);
        auto* screen = new billing::BillEditorScreen(scope(), std::move(invoice), std::move(saver));
        QSignalSpy started(screen, &billing::BillEditorScreen::started);
        m_navigator->push(screen);
        m_navigator->show();
        // Visibility checks and mouse clicks need a window that is really shown. The start is
        // waited for up to ten seconds unless the caller declined; failing either ends the run,
        // because no later check would mean anything.
        if (!QTest::qWaitForWindowExposed(m_navigator.get()) || (awaitStart && !started.wait(10000)))
            qFatal("editor did not start");
        return screen;
    }

    static QString jobIds(const QList<data::InwardEntry>& jobs)
    {
        QStringList ids;
        for (const data::InwardEntry& job : jobs)
            ids << job.jobId;
        return ids.join(QLatin1Char(','));
    }

    static void typeInto(QWidget* screen, const char* name, const QString& text)
    {
        auto* edit = screen->findChild<QLineEdit*>(name);
        // Selects the old text so that the typed keys replace it; otherwise "2" typed after a "1"
        // would make 12.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    static void choose(QListWidget* list, const QString& text)
    {
        // The click goes to the viewport, which is the widget that receives a list's mouse events,
        // at the middle of the row with this text. No row with the text means no click, and the
        // caller's next check fails.
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == text)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    static QList<QToolButton*> editButtons(QWidget* screen)
    {
        QList<QToolButton*> buttons;
        // Every match is returned, in the order of the screen's children; callers take the
        // position for that of the line.
        for (QToolButton* button : screen->findChildren<QToolButton*>())
            if (button->toolTip() == QStringLiteral("Edit Item"))
                buttons << button;
        return buttons;
    }

    static QToolButton* visibleTool(QWidget* parent, const QString& toolTip)
    {
        // Tools with the same tip may exist hidden in the other layout, so only one that is
        // showing is returned, or null.
        for (QToolButton* button : parent->findChildren<QToolButton*>())
            if (button->isVisible() && button->toolTip() == toolTip)
                return button;
        return nullptr;
    }

    static QToolButton* deleteButtonOf(billing::LoadChoiceDialog* dialog, const QString& number)
    {
        auto* list = dialog->findChild<QListWidget*>("choices");
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text().startsWith(number + QLatin1Char('\n')))
                return list->itemWidget(list->item(row))->findChild<QToolButton*>();
        qFatal("no draft %s", qPrintable(number));
    }

    static QDialog* confirmation()
    {
        // The question is known by having both a Cancel and a Delete button. Null tells the
        // callers that it is not open yet, or closed again.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() &&
                                                               test::buttonLabelled(dialog, QStringLiteral("Cancel")) &&
                                                               test::buttonLabelled(dialog, QStringLiteral("Delete")))
                return dialog;
        return nullptr;
    }

    static QStringList labelTexts(QWidget* widget)
    {
        QStringList texts;
        for (QLabel* label : widget->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    // Declared in the order they are built, so even without cleanup they would be destroyed in the
    // right order: navigator, session, database.
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<test::CompanySession> m_session;
    std::unique_ptr<ui::Navigator> m_navigator;
    qint64 m_asha = 0;
    qint64 m_ravi = 0;
    data::InwardEntry m_jobA;
    data::InwardEntry m_jobB;
    int m_quotations = 0;
};

LARKMEND_TEST_MAIN(BillEditorTest)
#include "tst_bill_editor.moc"
