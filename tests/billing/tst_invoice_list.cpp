/*
 * Drives the invoice list through its real widgets against a session made anew for each test, and
 * checks both what is shown and what is stored. Most data is written through the repositories
 * before showList puts the screen in a navigator. From there a test clicks, types or resizes, and
 * waits with QTRY checks, because reads and relayouts finish later. The stored result is then read
 * back with plain SQL through count and text. Status rules are checked separately on a bare
 * invoice, with no screen.
 */
#include "await.h"
#include "bill_saves.h"
#include "session_fixture.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "billing/bill_editor_screen.h"
#include "billing/invoice_list_screen.h"
#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/client_repository.h"
#include "data/clients_state.h"
#include "parties/client_rules.h"
#include "shell/app_state.h"
#include "shell/page_registry.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/pager.h"
#include "ui/record_list_view.h"
#include "ui/search_field.h"
#include "ui/summary_cards.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using test::await;
using test::lastMessage;

class InvoiceListTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so no bill or
    // client is carried from one case to the next.
    void init()
    {
        // The session comes first: the helpers below store rows under its company id, and
        // addInvoice needs the product id for its item.
        m_session = std::make_unique<test::SessionFixture>();
        m_company = m_session->companyId();
        m_anil = addClient("Anil Kumar");
        m_bina = addClient("Bina Rao");
        m_router = addProduct("Router");
    }

    void cleanup()
    {
        // The navigator goes before the session, because the screen inside it works on the
        // session's scope. m_screen is left pointing at nothing until the next showList sets it.
        m_navigator.reset();
        m_session.reset();
    }

    void listOpensFromItsPageKey()
    {
        const shell::PageInfo* page = shell::findPage(QStringLiteral("billing"));
        QVERIFY(page && page->factory);
        // The screen is made without a parent, so the unique_ptr has to delete it.
        std::unique_ptr<QWidget> screen(page->factory(m_session->scope()));
        QVERIFY(qobject_cast<billing::InvoiceListScreen*>(screen.get()));
    }

    // Each row gives a total, a paid amount and the expected status. The rows sit on both sides of
    // each boundary: zero, the exact total and one paisa below it.
    void statusFollowsThePaidAmount_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("status");
        QTest::newRow("nothing paid") << 100.0 << 0.0 << "Unpaid";
        QTest::newRow("part paid") << 100.0 << 40.0 << "Partial";
        QTest::newRow("paid") << 100.0 << 100.0 << "Paid";
        QTest::newRow("paid beyond") << 100.0 << 150.0 << "Paid";
        // 1 x 119.78 at 18 % is 141.3404; ₹141.34 paid settles it to the paisa.
        QTest::newRow("paid to the paisa") << 119.78 * 1.18 << 141.34 << "Paid";
        // The total rounds to 141.34, so 141.33 leaves one paisa open and the bill is still partly
        // paid.
        QTest::newRow("a paisa short") << 119.78 * 1.18 << 141.33 << "Partial";
        // 0.004 rounds to 0.00, so an amount too small to be a paisa does not turn the bill into a
        // partly paid one.
        QTest::newRow("less than a paisa paid") << 100.0 << 0.004 << "Unpaid";
    }

    void statusFollowsThePaidAmount()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(QString, status);
        data::Invoice invoice;
        invoice.totalAmount = total;
        invoice.paidAmount = paid;
        QCOMPARE(billing::invoicePaymentStatus(invoice), status);
    }

    // 25 bills: three pages, the last showing 21-25; the cards sum every bill the search finds (and say so while
    // they do), and a bill of a deleted client keeps that client's name.
    void pagesAndCardsCoverTheWholeList()
    {
        // Odd numbers are paid in full and even ones not at all: 24 bills of 100 make 2400 in
        // total, with 12 x 100 = 1200 paid.
        for (int i = 1; i <= 24; ++i)
            addInvoice(QStringLiteral("INV-%1").arg(i), m_anil, 100, i % 2 ? 100 : 0, QDate(2025, 1, i));
        // The client is deleted only after the bill is stored, so the bill refers to a client that
        // existed when it was written.
        const qint64 gone = addClient("Gopal");
        addInvoice("INV-25", gone, 1000, 400, QDate(2025, 2, 1));
        // The draft has the latest date and the largest total, so it would show up at once in the
        // first row, the count or the sums if drafts were let in.
        addInvoice("DRAFT-1", m_anil, 5000, 0, QDate(2025, 2, 2), true);
        await(data::ClientRepository().markClientDeleted(m_company, data::Id<data::Client>(gone)));
        {
            // Until the sums are read the cards say they are being worked out, not ₹0.00.
            const std::unique_ptr<QWidget> opening(new billing::InvoiceListScreen(m_session->scope()));
            // The cards are read straight after construction with no wait between, as a wait would
            // let the sums arrive and replace the dots.
            const auto* cards = opening->findChild<ui::SummaryCards*>();
            QCOMPARE((QStringList{cards->value(0), cards->value(1), cards->value(2)}), (QStringList{"…", "…", "…"}));
        }
        showList(1000);

        // Total 2400 + 1000 = 3400, paid 1200 + 400 = 1600, and 3400 - 1600 = 1800 is still due.
        // The draft's 5000 is in none of them.
        QTRY_COMPARE(cardValues(), (QStringList{"₹3400.00", "₹1600.00", "₹1800.00"}));
        auto* pager = m_screen->findChild<ui::Pager*>();
        QCOMPARE(pager->pageCount(), 3);
        auto* table = m_screen->findChild<QTableView*>("invoicesTable");
        // The newest bill comes first, so row 0 is INV-25 of 1 February, which belongs to the
        // deleted client.
        QTRY_COMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("Gopal"));
        QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("-"));
        // The pager's signal counts pages from 1, while currentPage in the state counts from 0.
        // Page 3 of 25 bills at ten a page holds the last five.
        emit pager->pageRequested(3);
        QTRY_COMPARE(table->model()->rowCount(), 5);
        QVERIFY(m_screen->findChild<ui::RecordListView*>()->showsTable());
        QVERIFY(shownText(pager).contains(QStringLiteral("Showing 21-25 of 25 entries")));

        // A search goes back to the first page; the cards follow it.
        QTest::keyClicks(m_screen->findChild<ui::SearchField*>(), "gopal");
        // The list was on its last page, which a single hit does not reach. Without the return to
        // page 0 the one bill found would not be shown.
        QTRY_COMPARE(businessData().bills().pagedInvoices().list().totalCount, 1);
        QCOMPARE(businessData().bills().pagedInvoices().list().currentPage, 0);
        QTRY_COMPARE(cardValues(), (QStringList{"₹1000.00", "₹400.00", "₹600.00"}));

        // Narrower than 900 the bills are cards with their status.
        m_screen->window()->resize(899, 800);
        auto* view = m_screen->findChild<ui::RecordListView*>();
        // 899 is one pixel below the limit.
        QTRY_VERIFY(view->showsCards());
        QCOMPARE(view->cards().first()->findChild<QLabel*>("statusChip")->text(), QStringLiteral("Partial"));
        QCOMPARE(buttonNames(view->cards().first()), (QStringList{"edit", "share", "print", "delete"}));

        // The three summary cards stay side by side down to 600 pixels, then scroll sideways at 220 each.
        auto* cards = m_screen->findChild<ui::SummaryCards*>();
        QVERIFY(!cards->isSideways());
        QCOMPARE(cards->columns(), 3);
        // The cards widget is resized by itself, not the window, and is checked without a wait, so
        // the switch has to happen within the resize. 599 and 600 are the two sides of the limit.
        cards->resize(599, cards->height());
        QVERIFY(cards->isSideways());
        // The search for frames also finds labels, since QLabel is a QFrame, so the "card"
        // property picks out the real cards.
        for (const QFrame* card : cards->findChildren<QFrame*>())
            if (card->property("card").toBool())
                QCOMPARE(card->maximumWidth(), ui::SummaryCards::kSidewaysCardWidth);
        cards->resize(600, cards->height());
        QVERIFY(!cards->isSideways());
    }

    // Delete asks first, then says what it did; the bill's job is open again.
    void deleteAsksAndReopensTheJob()
    {
        // The job is stored as "Billed", so a later "Received" can only come from the delete.
        const qint64 job = addJob();
        addInvoice("INV-1", m_anil, 100, 0, QDate(2025, 1, 1), false, job);
        showList(1000);
        auto* table = m_screen->findChild<QTableView*>("invoicesTable");
        QTRY_COMPARE(table->model()->rowCount(), 1);
        // The row's buttons live in a widget laid over column 0, not in the model, so they are
        // reached through indexWidget.
        auto* remove = table->indexWidget(table->model()->index(0, 0))->findChild<QToolButton*>("delete");
        remove->click();
        QDialog* question = test::waitForDialog(*m_screen, QStringLiteral("Delete Invoice Record"));
        QVERIFY(question);
        test::buttonLabelled(question, "Cancel")->click();
        // Nothing is expected to change after Cancel, so there is no condition to wait for. The
        // fixed pause gives a wrongly started delete time to reach the database.
        QTest::qWait(50);
        QCOMPARE(count("SELECT is_deleted FROM invoices"), 0);

        // The same button is pressed again, which relies on Cancel leaving the table's row widgets
        // in place.
        remove->click();
        QVERIFY(test::answerDialog(*m_screen, QStringLiteral("Delete Invoice Record"),
                                   QStringLiteral("Are you sure you want to delete Invoice 'INV-1'?\n"
                                                  "This will revert any stock changes associated with this invoice."),
                                   QStringLiteral("Delete")));
        QTRY_COMPARE(lastMessage(m_screen), QStringLiteral("green: Invoice 'INV-1' deleted successfully."));
        // Deleting only marks the row: the invoice is still in the table with is_deleted set to 1.
        QCOMPARE(count("SELECT is_deleted FROM invoices"), 1);
        QCOMPARE(text("SELECT status FROM inward_entries"), QStringLiteral("Received"));
        QTRY_VERIFY(m_screen->findChild<ui::RecordListView*>()->showsEmptyState());
    }

    // The cards follow what changes while the list is shown: a bill saved, and a client renamed under a search by
    // the client's name.
    void theCardsFollowWritesWhileShown()
    {
        addInvoice("INV-1", m_anil, 100, 0, QDate(2025, 1, 1));
        showList(1000);
        QTRY_COMPARE(cardValues(), (QStringList{"₹100.00", "₹0.00", "₹100.00"}));

        // This bill is saved through the bills state, the one whose paged list the screen shows,
        // and not through the repository as addInvoice does.
        data::Invoice bill{.companyId = m_company, .clientId = m_bina, .invoiceNumber = "INV-2", .totalAmount = 50};
        bill.paidAmount = 20;
        bill.date = {QDateTime(QDate(2025, 1, 2), QTime(10, 0))};
        await(businessData().bills().saveBill(test::billSave(bill, {})));
        // 100 + 50 = 150 in total, 0 + 20 = 20 paid, and 130 due.
        QTRY_COMPARE(cardValues(), (QStringList{"₹150.00", "₹20.00", "₹130.00"}));

        QTest::keyClicks(m_screen->findChild<ui::SearchField*>(), "rao");
        QTRY_COMPARE(cardValues(), (QStringList{"₹50.00", "₹20.00", "₹30.00"}));
        data::ClientsState& clients = m_session->scope().clients();
        // The stored client is read first and only its name changed, so the update writes the
        // other fields back as they were.
        data::Client renamed = await(data::ClientRepository().listClientsById(m_company, {m_bina})).constFirst();
        renamed.name = "Bina Iyer";
        QVERIFY(await(clients.updateClient(renamed)));
        // The search text is still "rao", which "Bina Iyer" does not contain. The sums fall to
        // zero though no bill has changed.
        QTRY_COMPARE(cardValues(), (QStringList{"₹0.00", "₹0.00", "₹0.00"}));
    }

    void editOpensTheBillEditor()
    {
        addInvoice("INV-1", m_anil, 100, 0, QDate(2025, 1, 1));
        showList(1000);
        auto* table = m_screen->findChild<QTableView*>("invoicesTable");
        QTRY_COMPARE(table->model()->rowCount(), 1);
        table->indexWidget(table->model()->index(0, 0))->findChild<QToolButton*>("edit")->click();
        // The editor opens as a page of the same navigator, so it is looked for there and not
        // among the dialogs.
        QTRY_VERIFY(qobject_cast<billing::BillEditorScreen*>(m_navigator->currentPage()));
    }

private:
    data::BusinessDataState& businessData() { return m_session->scope().businessData(); }

    qint64 addClient(const QString& name)
    {
        data::Client client;
        client.companyId = m_company;
        client.name = name;
        client.type = "Customer";
        client.createdAt = {QDateTime::currentDateTime()};
        return await(data::ClientRepository().insertClient(client));
    }

    qint64 addProduct(const QString& name)
    {
        data::Product product;
        product.companyId = m_company;
        product.name = name;
        product.price = 100;
        return await(data::BusinessRepository().insertProduct(product));
    }

    // Writes the job as a raw row. Its "JOB-1" is the text addInvoice puts into a linked bill, so
    // the two must stay equal.
    qint64 addJob()
    {
        const sqlite::Row job{{"company_id", m_company},
                              {"client_id", m_anil},
                              {"job_id", "JOB-1"},
                              {"equipment", "Laptop"},
                              {"product_name_model", "X1"},
                              {"serial_no_imei", "SN"},
                              {"received_on", "2025-01-01"},
                              {"part_no", ""},
                              {"problems", "[]"},
                              {"problem_description", ""},
                              {"remarks", ""},
                              {"receiving_components", ""},
                              {"status", "Billed"},
                              {"created_at", "2025-01-01T10:00:00.000"}};
        return await(m_session->database().database().insert("inward_entries", job));
    }

    // Stores a bill with one item of quantity 1 priced at the whole total, so the item and the
    // bill's total agree. The bill is written as given, with no check of paid against total.
    void addInvoice(const QString& number, qint64 client, double total, double paid, QDate date, bool draft = false,
                    std::optional<qint64> job = std::nullopt)
    {
        data::Invoice invoice;
        invoice.companyId = m_company;
        invoice.clientId = client;
        invoice.invoiceNumber = number;
        invoice.totalAmount = total;
        invoice.paidAmount = paid;
        invoice.isDraft = draft;
        invoice.date = {QDateTime(date, QTime(10, 0))};
        if (job) {
            invoice.inwardId = job;
            invoice.jobId = QStringLiteral("JOB-1");
        }
        data::InvoiceItem item;
        item.productId = m_router;
        item.quantity = 1;
        item.unitPrice = total;
        await(data::BusinessRepository().insertInvoice(invoice, {item}));
    }

    // Shows the list at the given window width, which decides between table and cards: 1000 is
    // above the limit of 900. It returns once the business data and the clients have loaded.
    void showList(int width)
    {
        m_navigator = std::make_unique<ui::Navigator>();
        m_navigator->resize(width, 800);
        m_screen = new billing::InvoiceListScreen(m_session->scope());
        m_navigator->push(m_screen);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
        QTRY_VERIFY(!businessData().isLoading());
        QTRY_VERIFY(!m_session->scope().clients().isLoading());
        // Leaves a moment for work queued by the finished loads before the test touches the
        // widgets.
        QTest::qWait(20);
    }

    // A query without rows also gives 0, as its empty text converts to 0.
    qint64 count(const char* sql) { return text(sql).toLongLong(); }

    // Returns the first value of the first row, so a query should select one column and match one
    // row.
    QString text(const char* sql)
    {
        const sqlite::Rows rows = await(m_session->database().database().rawQuery(QString::fromUtf8(sql)));
        return rows.isEmpty() ? QString() : rows.first().values().first().toString();
    }

    QStringList cardValues() const
    {
        const auto* cards = m_screen->findChild<ui::SummaryCards*>();
        return {cards->value(0), cards->value(1), cards->value(2)};
    }

    static QString shownText(const QWidget* widget)
    {
        QStringList texts;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u'\n');
    }

    // The names come in the order of the child widgets, so a comparison also checks the order of
    // the buttons.
    static QStringList buttonNames(const QWidget* actions)
    {
        QStringList names;
        for (const QToolButton* button : actions->findChildren<QToolButton*>())
            names << button->objectName();
        return names;
    }

    // Members are destroyed from the last to the first, so the navigator also goes before the
    // session when cleanup has not run.
    std::unique_ptr<test::SessionFixture> m_session;
    std::unique_ptr<ui::Navigator> m_navigator;
    billing::InvoiceListScreen* m_screen = nullptr;
    qint64 m_company = 0;
    qint64 m_anil = 0;
    qint64 m_bina = 0;
    qint64 m_router = 0;
};

LARKMEND_TEST_MAIN(InvoiceListTest)
#include "tst_invoice_list.moc"
