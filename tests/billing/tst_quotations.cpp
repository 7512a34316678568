/*
 * Runs the quotation repository, list screen, editor and recent-quotations dialog as one chain on
 * a session that is built anew for each test. Tests write rows through the repositories, open a
 * screen with showList() or openEditor(), act on widgets found by object name, then check the
 * shown text, the loaded state and the stored rows read by SQL. Repository calls and saves are
 * asynchronous, so await() finishes those the test holds, while the QTRY_ macros wait for work a
 * click or signal started. Company, client and product ids from init() are shared by the helpers.
 * Rows must exist before a screen opens, and tests that need them in the loaded business data call
 * fetchAll() first.
 */
#include "await.h"
#include "company_session.h"
#include "session_fixture.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "billing/product_selector_field.h"
#include "billing/quotation_editor_screen.h"
#include "billing/quotation_list_screen.h"
#include "billing/recent_quotations_dialog.h"
#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/client_repository.h"
#include "data/clients_state.h"
#include "data/quotations_state.h"
#include "platform/preferences.h"
#include "shell/app_state.h"
#include "shell/page_registry.h"
#include "ui/line_item_dialog.h"
#include "ui/message_bar.h"
#include "ui/pager.h"
#include "ui/record_list_view.h"
#include "ui/searchable_list_dialog.h"
#include "ui/summary_cards.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using test::await;
using test::lastMessage;

namespace {

// Numbers given to new quotations carry the year, so the expected texts take it from the clock and
// hold in whichever year the tests run.
int currentYear()
{
    return QDate::currentDate().year();
}

} // namespace

// Qt Test calls every private slot as a test, with init() and cleanup() around each one and around
// each row of a _data() table. The helpers stand in the plain private section so that the runner
// does not call them.
class QuotationsTest : public QObject {
    Q_OBJECT

private slots:
    // The order matters: the company id comes from the session, and addClient() and addProduct()
    // put it into each record. The two clients live in different states for the tax split, and
    // both product names contain an "e" for the ambiguous scan.
    void init()
    {
        m_session = std::make_unique<test::SessionFixture>();
        m_company = m_session->companyId();
        m_anil = addClient("Anil Kumar", "Kerala");
        m_bina = addClient("Bina Rao", "Karnataka");
        m_router = addProduct("Router", 1500, "WiFi 6");
        m_cable = addProduct("Cable", 80);
    }

    // Screens go before the scope they were built on. An editor may stand on m_scope instead of
    // the session's own scope, so both screens are gone before either scope is.
    void cleanup()
    {
        m_editor.reset();
        m_list.reset();
        m_scope.reset();
        m_session.reset();
    }

    // A failing item rolls the whole save back: no quotation row, no item row.
    void saveIsOneTransaction()
    {
        data::Quotation quotation = record("QTN-2025-1", 100);
        data::QuotationItem good;
        good.productId = m_router;
        good.quantity = 1;
        // The broken item comes second on purpose: by then the quotation and the good item could
        // already be written, so a save without a transaction would leave rows for the two counts
        // to find.
        data::QuotationItem broken;
        broken.productId = 999999; // no such product
        broken.quantity = 1;
        const data::BusinessRepository repository;
        QVERIFY_THROWS_EXCEPTION(std::exception, await(repository.insertQuotation(quotation, {good, broken})));
        QCOMPARE(count("SELECT COUNT(*) FROM quotations"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM quotation_items"), 0);
    }

    // A number a live quotation has is refused; a deleted quotation's number may be typed again.
    void typedNumberMustBeFree()
    {
        const data::BusinessRepository repository;
        const qint64 first = await(repository.insertQuotation(record("QTN-2025-1", 100), {item(m_router)}));
        // The type is part of the check here: a taken number has to arrive as an AppError, while
        // the failing item in the test above may raise any std::exception.
        QVERIFY_THROWS_EXCEPTION(platform::AppError,
                                 await(repository.insertQuotation(record("QTN-2025-1", 50), {item(m_cable)})));
        QCOMPARE(count("SELECT COUNT(*) FROM quotations"), 1);
        // Rewriting the quotation under its own number is fine.
        data::Quotation same = record("QTN-2025-1", 120);
        // The id tells the update which row is its own. Without leaving that row out, the check
        // for a free number would find QTN-2025-1 taken by the very quotation being rewritten.
        same.id = first;
        await(repository.updateQuotation(same, {item(m_cable)}));
        await(repository.softDeleteQuotation(m_company, data::Id<data::Quotation>(first)));
        await(repository.insertQuotation(record("QTN-2025-1", 70), {item(m_cable)}));
        // The delete only flags the row, so the plain COUNT(*) sees the deleted quotation and the
        // new one with the same number: 2.
        QCOMPARE(count("SELECT COUNT(*) FROM quotations"), 2);
    }

    // Only a bill marks a quotation billed: rewriting it keeps the mark.
    void rewriteKeepsTheBilledMark()
    {
        const data::BusinessRepository repository;
        const qint64 id = await(repository.insertQuotation(record("QTN-2025-1", 100), {item(m_router)}));
        await(repository.markQuotationBilled(m_company, data::Id<data::Quotation>(id)));
        data::Quotation again = record("QTN-2025-1", 100);
        again.id = id;
        // The incoming record says "not billed" outright. An update that copied this field to the
        // row would clear the mark, and the query below would give 0 instead of 1.
        again.isBilled = false;
        await(repository.updateQuotation(again, {item(m_router)}));
        // With one quotation in the table, count() returns the value of is_billed itself, not a
        // number of rows.
        QCOMPARE(count("SELECT is_billed FROM quotations"), 1);
    }

    // Looks the page up by its key as the shell's registry holds it, so a renamed key or a factory
    // that builds another screen fails here. The factory hands back a bare pointer, which the
    // unique_ptr takes over.
    void listOpensFromItsPageKey()
    {
        const shell::PageInfo* page = shell::findPage(QStringLiteral("quotations"));
        QVERIFY(page && page->factory);
        std::unique_ptr<QWidget> screen(page->factory(m_session->scope()));
        QVERIFY(qobject_cast<billing::QuotationListScreen*>(screen.get()));
    }

    // init() adds clients and products but no quotations, so the list opens empty without further
    // setup.
    void emptyListShowsZeroCardsAndNoPager()
    {
        showList(1000);
        QVERIFY(m_list->findChild<ui::RecordListView*>()->showsEmptyState());
        QVERIFY(!m_list->findChild<ui::Pager*>()->isVisible());
        QCOMPARE(cardValues(), (QStringList{"₹0.00", "0 quotes"}));
    }

    // The cards count every quotation the search finds, not the page; a deleted client counts as "Unknown".
    void cardsSummarizeEveryMatchingQuotation()
    {
        // Twenty quotations for Anil and five for Bina at 100 each give 2500; Gopal's 1000 makes
        // it 3500 over 26 quotations. At ten rows a page that is three pages, so a sum over the
        // visible page alone could not reach the expected value.
        for (int i = 1; i <= 25; ++i)
            addQuotation(QStringLiteral("QTN-2025-%1").arg(i), i <= 20 ? m_anil : m_bina, 100);
        // The client is deleted only after his quotation is stored, which leaves a live quotation
        // pointing at a deleted client.
        const qint64 gone = addClient("Gopal", "");
        addQuotation("QTN-2025-26", gone, 1000);
        await(data::ClientRepository().markClientDeleted(m_company, data::Id<data::Client>(gone)));
        showList(1000);
        QTRY_COMPARE(cardValues(), (QStringList{"₹3500.00", "26 quotes"}));
        QVERIFY(m_list->findChild<ui::RecordListView*>()->showsTable());
        QCOMPARE(m_list->findChild<ui::Pager*>()->pageCount(), 3);
        // The search is typed in lower case and still has to find "Bina Rao": five quotations of
        // 100, so ₹500.00.
        businessData().quotations().pagedQuotations().search(m_company, "bina");
        QTRY_COMPARE(cardValues(), (QStringList{"₹500.00", "5 quotes"}));
        businessData().quotations().pagedQuotations().search(m_company, "unknown");
        QTRY_COMPARE(cardValues(), (QStringList{"₹1000.00", "1 quotes"}));
        // The page's search joins every client, deleted ones too; the row shows "Unknown".
        businessData().quotations().pagedQuotations().search(m_company, "Gopal");
        QTRY_COMPARE(businessData().quotations().pagedQuotations().list().totalCount, 1);
        // The cards go by the name that is shown. The deleted client counts there as "Unknown", so
        // his old name finds nothing although the page itself has one row.
        QTRY_COMPARE(cardValues(), (QStringList{"₹0.00", "0 quotes"}));
        QCOMPARE(m_list->findChild<QTableView*>("quotationsTable")->model()->index(0, 3).data().toString(),
                 QStringLiteral("Unknown"));
    }

    // A billed quotation offers only share and print, in the table and on the cards.
    void billedRowsOnlyShareAndPrint()
    {
        // The billed quotation is stored first. Both have the same date from record(), and the
        // later one is listed on top, so the billed one is expected in row 1 of the table and as
        // card 1.
        const qint64 billed = addQuotation("QTN-2025-1", m_anil, 100);
        await(data::BusinessRepository().markQuotationBilled(m_company, data::Id<data::Quotation>(billed)));
        addQuotation("QTN-2025-2", m_anil, 100);
        showList(1000);
        auto* table = m_list->findChild<QTableView*>("quotationsTable");
        QTRY_COMPARE(table->model()->rowCount(), 2);
        // Column 0 holds no text but a widget with the action buttons, so the buttons are read
        // through indexWidget() and told apart by object name.
        QCOMPARE(buttonNames(table->indexWidget(table->model()->index(0, 0))),
                 (QStringList{"edit", "share", "print", "delete"}));
        QCOMPARE(buttonNames(table->indexWidget(table->model()->index(1, 0))), (QStringList{"share", "print"}));
        // Ties the button check to the right record: row 1 really is the billed quotation.
        QCOMPARE(table->model()->index(1, 2).data().toString(), QStringLiteral("QTN-2025-1"));
        // At 899 pixels the list gives up the table for cards, whereas the 1000 it was opened with
        // shows the table. The cards are built separately, so the rule for billed quotations is
        // checked on them again.
        m_list->resize(899, 700);
        auto* view = m_list->findChild<ui::RecordListView*>();
        QTRY_VERIFY(view->showsCards());
        QCOMPARE(buttonNames(view->cards().at(1)), (QStringList{"share", "print"}));
    }

    // The delete is said after it has gone through, and the page moves back from an emptied last page.
    void deleteSaysItsOutcomeAndClampsThePage()
    {
        // Eleven quotations fill one page of ten and leave a single row on the second. The newest
        // come first, so that row is QTN-2025-1, the first one added.
        for (int i = 1; i <= 11; ++i)
            addQuotation(QStringLiteral("QTN-2025-%1").arg(i), m_anil, 10);
        showList(1000);
        // The pager's signal counts pages from 1, but currentPage in the state counts from 0. Page
        // 2 here is index 1, and after the delete the state must be back at index 0.
        emit m_list->findChild<ui::Pager*>()->pageRequested(2);
        auto* table = m_list->findChild<QTableView*>("quotationsTable");
        QTRY_COMPARE(table->model()->rowCount(), 1);
        table->indexWidget(table->model()->index(0, 0))->findChild<QToolButton*>("delete")->click();
        QDialog* question = nullptr;
        // The lookup stands inside the retried expression, so it runs again until the dialog
        // exists and is visible; the click itself may return before that. The same pattern is used
        // for the other dialogs.
        QTRY_VERIFY((question = m_list->findChild<QDialog*>()) && question->isVisible());
        QCOMPARE(question->windowTitle(), QStringLiteral("Delete Quotation Record"));
        test::buttonLabelled(question, "Delete")->click();
        QTRY_COMPARE(lastMessage(m_list.get()), QStringLiteral("green: Quotation 'QTN-2025-1' deleted successfully."));
        // The row is still there with its flag set, so count() reads is_deleted as 1. A row that
        // had really been removed would give 0.
        QCOMPARE(count("SELECT is_deleted FROM quotations WHERE quotation_number = 'QTN-2025-1'"), 1);
        QTRY_COMPARE(businessData().quotations().pagedQuotations().list().currentPage, 0);
        QCOMPARE(table->model()->rowCount(), 10);
        // Ten quotations of 10 remain. The cards must drop the deleted one as well as the table,
        // and they may be refreshed later than the page, hence the wait.
        QTRY_COMPARE(cardValues(), (QStringList{"₹100.00", "10 quotes"}));
    }

    // A new quotation: the number after the highest the company gave this year (deleted ones included) and the
    // default GST rate.
    void newQuotationStartUp()
    {
        // The live quotation ends in 4 and the deleted one in 9. Counting the deleted one gives
        // 10; leaving it out would give 5 and lead to a number already used.
        const QString prefix = QStringLiteral("QTN-%1-").arg(currentYear());
        addQuotation(prefix + "4", m_anil, 10);
        const qint64 deleted = addQuotation(prefix + "9", m_anil, 10);
        await(data::BusinessRepository().softDeleteQuotation(m_company, data::Id<data::Quotation>(deleted)));
        openEditor(std::nullopt, 1000);
        QCOMPARE(m_editor->numberText(), prefix + "10");
        QCOMPARE(m_editor->taxText(), QStringLiteral("18.0"));
        // Without any line there is nothing to save, so the button starts disabled; entryRow()
        // shows it enabled once a line is added.
        QVERIFY(!m_editor->findChild<QPushButton*>("saveQuotation")->isEnabled());
        QCOMPARE(m_editor->findChild<QPushButton*>("saveQuotation")->text(), QStringLiteral("GENERATE QUOTATION"));
    }

    // With the GST switch off a new quotation starts at 0 % and the wide layout has no tax control; the narrow one
    // keeps its free tax field.
    void gstSwitchOff()
    {
        platform::Preferences* preferences = await(platform::Preferences::instance());
        await(preferences->setBool("isGstEnabled", false));
        // The session's own scope was made in init(), before the switch was changed. A second
        // scope is logged in afterwards, and openEditor() is told to use that one.
        m_scope = test::loggedInScope(QStringLiteral("Sharma Repairs"));
        openEditor(std::nullopt, 1000, m_scope.get());
        QCOMPARE(m_editor->taxText(), QStringLiteral("0"));
        QVERIFY(!m_editor->findChild<QComboBox*>("taxChoice")->isVisible());
        // The same editor is made narrower while open, which checks that the tax field appears
        // when the layout changes and not only at start-up.
        m_editor->resize(700, 800);
        QTRY_VERIFY(m_editor->findChild<QLineEdit*>("taxField")->isVisible());
        // Preferences are reached through a shared instance that outlives this editor, so the
        // switch is set back to the state in which newQuotationStartUp() expects 18.0.
        await(preferences->setBool("isGstEnabled", true));
    }

    // 850 and wider: the entry row; narrower: "Add Item" and the total without breakdown.
    void breakPoint_data()
    {
        // The two widths lie on either side of the limit: 850 itself still counts as wide, and one
        // pixel less does not.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("850") << 850 << true;
        QTest::newRow("849") << 849 << false;
    }

    void breakPoint()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        openEditor(std::nullopt, width);
        QCOMPARE(m_editor->isWide(), wide);
        QCOMPARE(m_editor->findChild<QLineEdit*>("entryProduct")->isVisible(), wide);
        QCOMPARE(m_editor->findChild<QPushButton*>("addItem")->isVisible(), !wide);
        QCOMPARE(m_editor->findChild<QLabel*>("breakdown")->isVisible(), wide);
        QCOMPARE(m_editor->findChild<QLabel*>("narrowTotal")->isVisible(), !wide);
    }

    // The tax drop-down shows the rate in use, also one that is not among the five.
    void taxListShowsTheRateInUse()
    {
        openEditor(std::nullopt, 1000);
        m_editor->setTaxText("2.5");
        auto* choice = m_editor->findChild<QComboBox*>("taxChoice");
        QCOMPARE(choice->currentText(), QStringLiteral("2.5"));
        // Five standard rates plus the 2.5 that was set make six entries. Choosing 12.0 below
        // drops the extra one and brings the count back to five.
        QCOMPARE(choice->count(), 6);
        choice->setCurrentIndex(choice->findText("12.0"));
        // QComboBox emits activated() only when a user picks an entry, not when setCurrentIndex()
        // is called, so the test emits it to play the user's choice.
        emit choice->activated(choice->currentIndex());
        QCOMPARE(m_editor->taxText(), QStringLiteral("12.0"));
        QCOMPARE(choice->count(), 5);
    }

    // The breakdown splits the tax by the client's and the company's states.
    void breakdownFollowsTheStates_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QStringList>("items");
        // The expected amounts come from 2 x 500 = 1000, less 10 % = 900. 18 % of 900 is 162,
        // shown as two halves of 81 within one state or as a single IGST of 162 across states.
        // Delivery of 50 gives 900 + 162 + 50 = 1112 in all three rows.
        QTest::newRow("same state") << "Anil" << QStringList{"CGST (9.0%): +₹81.00", "SGST (9.0%): +₹81.00"};
        QTest::newRow("another state") << "Bina" << QStringList{"IGST (18.0%): +₹162.00"};
        // With no client there is no state to compare, and the tax is split as for a client in the
        // company's own state.
        QTest::newRow("no client") << "" << QStringList{"CGST (9.0%): +₹81.00"};
    }

    void breakdownFollowsTheStates()
    {
        QFETCH(QString, client);
        QFETCH(QStringList, items);
        // Set before the editor opens, so that the editor works with the new state from its start.
        // Anil is in Kerala too, Bina in Karnataka.
        setCompanyState("Kerala");
        openEditor(std::nullopt, 1000);
        if (client == "Anil")
            m_editor->setClient(m_anil);
        else if (client == "Bina")
            m_editor->setClient(m_bina);
        m_editor->addQuotationLine(product(m_router), 2, {}, 500);
        m_editor->findChild<QLineEdit*>("discount")->setText("10");
        m_editor->setTaxText("18");
        m_editor->findChild<QLineEdit*>("delivery")->setText("50");
        // The label holds rich text, so it is turned into plain text and its non-breaking spaces
        // into ordinary ones before it can match the expected strings. Being a lambda, it reads
        // the label afresh on each retry.
        const auto breakdown = [this] {
            return QTextDocumentFragment::fromHtml(m_editor->findChild<QLabel*>("breakdown")->text())
                .toPlainText()
                .replace(QChar::Nbsp, ' ');
        };
        // The chosen client's state comes with its record, read by its id.
        QTRY_VERIFY2(breakdown().contains(items.first()), qPrintable(breakdown()));
        // The tax line is the last to settle because it waits for the client's state. Once it is
        // right, the other amounts can be checked without waiting.
        for (const QString& expected : items + QStringList{"Sub Total: ₹1000.00", "Discount: -₹100.00",
                                                           "Delivery: +₹50.00", "Total Estimate: ₹1112.00"})
            QVERIFY2(breakdown().contains(expected), qPrintable(breakdown()));
    }

    // The entry row: a product is needed; the running total; the add merges and clears the row.
    void entryRow()
    {
        openEditor(std::nullopt, 1000);
        m_editor->addEntryRowLine();
        QCOMPARE(lastMessage(m_editor.get()), QStringLiteral("plain: Select a product first"));
        QVERIFY(m_editor->lines().isEmpty());
        QCOMPARE(m_editor->findChild<QLabel*>("entryTotal")->text(), QStringLiteral("₹0.00"));
        auto* quantity = m_editor->findChild<QLineEdit*>("entryQuantity");
        auto* price = m_editor->findChild<QLineEdit*>("entryPrice");
        // A quantity that is not a number counts as 1 in the running total, so a price of 100
        // shows ₹100.00 and not zero.
        quantity->setText("x");
        price->setText("100");
        QCOMPARE(m_editor->findChild<QLabel*>("entryTotal")->text(), QStringLiteral("₹100.00"));

        auto picked = pickFromDialog([this] { m_editor->pickEntryRowProduct(); }, "Router");
        QVERIFY(picked);
        QCOMPARE(m_editor->findChild<QLineEdit*>("entryProduct")->text(), QStringLiteral("Router"));
        // Picking a product overwrites the price typed before, here 100, with the product's own.
        QCOMPARE(price->text(), QStringLiteral("1500.0"));
        m_editor->findChild<QLineEdit*>("entrySerial")->setText(" SN1 ");
        quantity->setText("2");
        // Enter in the price field adds the line just as addEntryRowLine() does. The spaces around
        // " SN1 " are cut off on the way.
        QTest::keyClick(price, Qt::Key_Return);
        QCOMPARE(m_editor->lines().size(), 1);
        QCOMPARE(m_editor->lines().first().serial, QStringLiteral("SN1"));
        QCOMPARE(m_editor->lines().first().quantity, qint64(2));
        QCOMPARE(m_editor->findChild<QLineEdit*>("entryProduct")->text(), QString());
        QCOMPARE(quantity->text(), QStringLiteral("1"));
        QVERIFY(m_editor->findChild<QPushButton*>("saveQuotation")->isEnabled());
        // Editing the line (wide) puts it back into the entry row; adding it again merges nothing away.
        m_editor->editQuotationLine(0);
        // Editing in the wide layout moves the line out of the list instead of copying it, so the
        // list is empty until the row is added again.
        QVERIFY(m_editor->lines().isEmpty());
        QCOMPARE(quantity->text(), QStringLiteral("2"));
        m_editor->addEntryRowLine();
        QCOMPARE(m_editor->lines().size(), 1);
    }

    // The scanner types the code and Enter: one match adds it with the code as serial; none says so in red;
    // several ask which one.
    void quickAddFromTheScanner()
    {
        // The code is known only from this purchase: its serial links "IMEI-55" to Cable, whose
        // name and description do not contain it. That makes the scan depend on purchase serials
        // and not on product names.
        data::Purchase purchase;
        purchase.companyId = m_company;
        purchase.productId = m_cable;
        purchase.quantity = 1;
        purchase.date = {QDateTime::currentDateTime()};
        purchase.serialNo = "IMEI-55";
        await(data::BusinessRepository().insertPurchase(purchase));
        // The purchase was written straight to the repository, so the loaded business data has to
        // be read again before the editor can find its serial.
        await(businessData().fetchAll());
        openEditor(std::nullopt, 1000);
        auto* field = m_editor->findChild<QLineEdit*>("quickAdd");
        field->setFocus();
        QTest::keyClicks(field, "imei-55");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_editor->lines().size(), 1);
        QCOMPARE(m_editor->lines().first().product.name, QStringLiteral("Cable"));
        // The match ignores case, but the line keeps the code as it was typed: "imei-55", not the
        // stored "IMEI-55".
        QCOMPARE(m_editor->lines().first().serial, QStringLiteral("imei-55"));
        QCOMPARE(lastMessage(m_editor.get()), QStringLiteral("green: Cable added"));
        QCOMPARE(field->text(), QString());
        // The same code again is another piece, not a merge.
        QTest::keyClicks(field, "imei-55");
        QTest::keyClick(field, Qt::Key_Return);
        // The product and the serial are equal to those of the first line, and still a second line
        // is expected.
        QTRY_COMPARE(m_editor->lines().size(), 2);

        QTest::keyClicks(field, "tablet");
        // This is the Enter key of the number pad; the other scans use the main Return key. The
        // field has to take both.
        QTest::keyClick(field, Qt::Key_Enter);
        QTRY_COMPARE(lastMessage(m_editor.get()), QStringLiteral("red: No product found"));
        QCOMPARE(m_editor->lines().size(), 2);

        // "e" is in both names: the user picks one.
        QTest::keyClicks(field, "E");
        // With several matches, Return opens the searchable list instead of adding a line. The
        // text typed, "E", still becomes the serial of the product picked.
        const bool picked = pickFromDialog([field] { QTest::keyClick(field, Qt::Key_Return); }, "Router");
        QVERIFY(picked);
        QTRY_COMPARE(m_editor->lines().size(), 3);
        QCOMPARE(m_editor->lines().last().serial, QStringLiteral("E"));
        QCOMPARE(m_editor->lines().last().product.name, QStringLiteral("Router"));
    }

    // The narrow layout adds through "Add Item to Quotation" and edits a line in its own dialog.
    void narrowItemDialogs()
    {
        openEditor(std::nullopt, 700);
        m_editor->findChild<QPushButton*>("addItem")->click();
        ui::LineItemDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = m_editor->findChild<ui::LineItemDialog*>("addLineItem")) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Item to Quotation"));
        // Add is pressed on the untouched dialog first. The refusal has to appear in the dialog
        // itself, which stays open so that the input can go on.
        test::buttonLabelled(dialog, "Add")->click();
        QCOMPARE(lastMessage(dialog), QStringLiteral("red: Please select a product and enter quantity & price"));
        QVERIFY(dialog->isVisible());
        auto* product = dialog->findChild<billing::ProductSelectorField*>();
        QVERIFY(pickFromDialog([product] { emit product->pickRequested(); }, "Router"));
        auto* price = test::fieldLabelled<ui::TextField>(dialog, "Price (₹)");
        // The dialog fills in the price with two decimals, unlike the entry row, which shows the
        // same price as "1500.0".
        QCOMPARE(price->text(), QStringLiteral("1500.00"));
        // A price that is filled in but is not a number does not stop the add; the line gets a
        // unit price of 0.
        price->setText("abc");
        test::fieldLabelled<ui::TextField>(dialog, "Quantity")->setText("3");
        test::fieldLabelled<ui::TextField>(dialog, "Serial No (optional)")->setText("SN9");
        test::buttonLabelled(dialog, "Add")->click();
        QTRY_COMPARE(m_editor->lines().size(), 1);
        QCOMPARE(m_editor->lines().first().unitPrice, 0.0);
        QCOMPARE(m_editor->lines().first().quantity, qint64(3));
        QCOMPARE(m_editor->lines().first().serial, QStringLiteral("SN9"));

        // Editing to quantity 0 keeps the line; a price that is not a number keeps the line's own.
        m_editor->editQuotationLine(0);
        ui::LineItemDialog* edit = nullptr;
        QTRY_VERIFY((edit = m_editor->findChild<ui::LineItemDialog*>("editLineItem")) && edit->isVisible());
        QCOMPARE(edit->windowTitle(), QStringLiteral("Edit Router"));
        test::fieldLabelled<ui::TextField>(edit, "Quantity")->setText("0");
        test::fieldLabelled<ui::TextField>(edit, "Unit Price")->setText("n/a");
        test::fieldLabelled<ui::TextField>(edit, "Serial No / SKU")->setText("  SN10 ");
        test::buttonLabelled(edit, "Save")->click();
        // One press of Save changes all the fields of the line together, so only the first check
        // has to wait.
        QTRY_COMPARE(m_editor->lines().first().quantity, qint64(0));
        QCOMPARE(m_editor->lines().first().unitPrice, 0.0);
        QCOMPARE(m_editor->lines().first().serial, QStringLiteral("SN10"));
    }

    // In a 700 px window the table leaves out its serial column (the item dialogs take the serial), so the rate
    // and the total show whole and in view, with no sideways scrolling.
    void narrowTableKeepsTheAmountsInView()
    {
        openEditor(std::nullopt, 700);
        // The amounts are picked to be wide: 9 x 12345.5 gives ₹111109.50, the longest text the
        // columns have to show whole at this width.
        for (const data::Product& product : businessData().allProducts()) {
            if (product.id == m_router)
                m_editor->addQuotationLine(product, 9, QStringLiteral("SN1"), 12345.5);
            if (product.id == m_cable)
                m_editor->addQuotationLine(product, 1, QString(), 80);
        }
        QCOMPARE(m_editor->lines().size(), 2);
        auto* table = m_editor->findChild<QScrollArea*>("itemsTable");
        QVERIFY(table);
        QTRY_VERIFY(test::shownLabels(table->widget(), QStringLiteral("SERIAL/SKU")).isEmpty());
        QTRY_VERIFY(!table->horizontalScrollBar()->isVisible());
        // The helper returns the first of these texts that is cut off, so an empty string means
        // that all of them are shown whole. On failure the comparison prints the one that did not
        // fit.
        QCOMPARE(test::firstCutText(table, {"RATE", "TOTAL", "₹12345.50", "₹111109.50", "₹80.00"}), QString());
    }

    // The save checks the client, the number and the lines before anything is written, naming the line.
    void saveRefusals_data()
    {
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("unknownProduct");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("message");
        QTest::newRow("no client") << false << "QTN-1" << false << qint64(1) << "red: Please select a client";
        QTest::newRow("blank number") << true << "   " << false << qint64(1) << "red: Quotation Number is required";
        QTest::newRow("a product that is gone")
            << true << "QTN-1" << true << qint64(1)
            << "red: Line 2 (Unknown Product): its product no longer exists; replace it with a product from the list";
        QTest::newRow("quantity 0") << true << "QTN-1" << false << qint64(0)
                                    << "red: Line 1 (Router): the quantity must be at least 1";
    }

    void saveRefusals()
    {
        QFETCH(bool, client);
        QFETCH(QString, number);
        QFETCH(bool, unknownProduct);
        QFETCH(qint64, quantity);
        QFETCH(QString, message);
        openEditor(std::nullopt, 1000);
        if (client)
            m_editor->setClient(m_anil);
        m_editor->findChild<QLineEdit*>("quotationNumber")->setText(number);
        m_editor->addQuotationLine(product(m_router), quantity, {}, 100);
        if (unknownProduct) {
            // A product without an id stands for one that has since been removed; its name only
            // serves the message. It comes after a valid line, which shows that the check goes
            // through the lines beyond the first.
            data::Product gone;
            gone.name = "Unknown Product";
            m_editor->addQuotationLine(gone, 1, {}, 0);
        }
        // A refused save ends normally and reports through the message bar, so there is no
        // exception to catch. The count below shows that nothing was written.
        await(m_editor->saveQuotation());
        QCOMPARE(lastMessage(m_editor.get()), message);
        QCOMPARE(count("SELECT COUNT(*) FROM quotations"), 0);
    }

    // A new quotation: the row and its items as the editor holds them, the document offered, and the editor ready
    // for the next one with the next number. A second press while the save runs does nothing.
    void saveNewQuotation()
    {
        openEditor(std::nullopt, 1000);
        const QString prefix = QStringLiteral("QTN-%1-").arg(currentYear());
        m_editor->setClient(m_anil);
        // The spaces around the number must not reach the database; the stored value is compared
        // without them.
        m_editor->findChild<QLineEdit*>("quotationNumber")->setText("  " + prefix + "1 ");
        m_editor->addQuotationLine(product(m_router), 2, "SN1", 500);
        m_editor->findChild<QLineEdit*>("discount")->setText("10");
        m_editor->setTaxText("18.0");
        m_editor->findChild<QLineEdit*>("delivery")->setText("50");
        // Both saves are started before either is awaited, like two quick presses of the button.
        // The second is awaited first and has to finish by itself without writing anything, which
        // the single row below confirms.
        auto first = m_editor->saveQuotation();
        auto second = m_editor->saveQuotation();
        QVERIFY(!m_editor->findChild<QPushButton*>("saveQuotation")->isEnabled());
        await(std::move(second));
        await(std::move(first));
        QCOMPARE(count("SELECT COUNT(*) FROM quotations"), 1);
        // Reads the columns by plain SQL, so that the test sees what was stored and not what the
        // repository or the editor makes of it.
        const sqlite::Rows rows = await(m_session->database().database().rawQuery(
            "SELECT quotation_number, total_amount, discount_percentage, tax_percentage, delivery_charge, "
            "is_billed, client_id FROM quotations"));
        const sqlite::Row row = rows.first();
        QCOMPARE(row.value("quotation_number").toString(), prefix + "1");
        // 2 x 500 less 10 % is 900, plus 162 tax and 50 delivery. How the tax is split between
        // states does not change this total, so the company's state is not set here.
        QCOMPARE(row.value("total_amount").toDouble(), 1112.0);
        QCOMPARE(row.value("discount_percentage").toDouble(), 10.0);
        QCOMPARE(row.value("tax_percentage").toDouble(), 18.0);
        QCOMPARE(row.value("delivery_charge").toDouble(), 50.0);
        QCOMPARE(row.value("client_id").toLongLong(), m_anil);
        // The tax rate belongs to the quotation as a whole; its items are stored with a GST rate
        // of 0.
        QCOMPARE(count("SELECT COUNT(*) FROM quotation_items WHERE gst_percentage = 0 AND serial_no = 'SN1' AND "
                       "quantity = 2"),
                 1);
        QCOMPARE(lastMessage(m_editor.get()), "green: Quotation " + prefix + "1 generated successfully!");
        auto* output = m_editor->findChild<QDialog*>();
        QVERIFY(output && output->isVisible());
        // After the save the lines and the client are cleared and the number moves on, but the
        // discount and the tax rate stay for the next quotation.
        QVERIFY(m_editor->lines().isEmpty());
        QVERIFY(!m_editor->clientId());
        QCOMPARE(m_editor->numberText(), prefix + "2");
        QCOMPARE(m_editor->taxText(), QStringLiteral("18.0"));
        QCOMPARE(m_editor->findChild<QLineEdit*>("discount")->text(), QStringLiteral("10"));
        QVERIFY(!m_editor->isEditing());
        output->close();
    }

    // An edited quotation opens with its stored fields and lines (a product that is gone as "Unknown Product");
    // saving rewrites it and its items.
    void editStoredQuotation()
    {
        data::Quotation stored = record("QTN-2025-5", 1112);
        stored.discountPercentage = 10;
        stored.taxPercentage = 12.5;
        stored.deliveryCharge = 50;
        stored.id =
            await(data::BusinessRepository().insertQuotation(stored, {item(m_router, 2, "SN1"), item(m_cable)}));
        // The rows were written past the loaded state, so it is read again before the editor opens
        // the stored quotation.
        await(businessData().fetchAll());
        openEditor(stored, 1000);
        QCOMPARE(m_editor->numberText(), QStringLiteral("QTN-2025-5"));
        // A stored discount is shown with a decimal, "10.0", while a typed one stays as typed, as
        // the "10" in saveNewQuotation() shows.
        QCOMPARE(m_editor->findChild<QLineEdit*>("discount")->text(), QStringLiteral("10.0"));
        QCOMPARE(m_editor->taxText(), QStringLiteral("12.5"));
        QCOMPARE(m_editor->clientId(), std::optional<qint64>(m_anil));
        QTRY_COMPARE(m_editor->lines().size(), 2);
        QCOMPARE(m_editor->lines().first().serial, QStringLiteral("SN1"));
        QCOMPARE(m_editor->findChild<QPushButton*>("saveQuotation")->text(), QStringLiteral("UPDATE QUOTATION"));
        // Takes out the cable line. The update must then leave one item row: if it only added rows
        // there would be three, and if it never removed any, two.
        m_editor->removeQuotationLine(1);
        await(m_editor->saveQuotation());
        QCOMPARE(count("SELECT COUNT(*) FROM quotation_items"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM quotations"), 1);
    }

    // A billed quotation opens read-only.
    void billedQuotationIsReadOnly()
    {
        data::Quotation stored = record("QTN-2025-5", 100);
        stored.id = await(data::BusinessRepository().insertQuotation(stored, {item(m_router)}));
        await(data::BusinessRepository().markQuotationBilled(m_company, data::Id<data::Quotation>(*stored.id)));
        await(businessData().fetchAll());
        // The record handed over was not changed after the quotation was marked, so the editor has
        // to learn that it is billed from the stored data and not from this copy.
        openEditor(stored, 1000);
        QVERIFY(m_editor->isReadOnly());
        // The lines arrive after the editor has started, so they are waited for. They are still
        // shown, although nothing can be saved.
        QTRY_COMPARE(m_editor->lines().size(), 1);
        QVERIFY(!m_editor->findChild<QPushButton*>("saveQuotation")->isEnabled());
        QVERIFY(!m_editor->findChild<QLineEdit*>("quickAdd")->isEnabled());
    }

    // Every quotation of the company, newest first, "Billed" or "Quoted", no delete for a billed one; a delete
    // opens the dialog again without the quotation.
    void recentQuotations()
    {
        // The two dates differ, so the order of the rows is decided by date: February stands above
        // January.
        const qint64 billed = addQuotation("QTN-2025-1", m_anil, 100, QDate(2025, 1, 1));
        await(data::BusinessRepository().markQuotationBilled(m_company, data::Id<data::Quotation>(billed)));
        addQuotation("QTN-2025-2", m_bina, 250, QDate(2025, 2, 1));
        await(businessData().fetchAll());
        openEditor(std::nullopt, 1000);
        m_editor->findChild<QToolButton*>("recentQuotations")->click();
        billing::RecentQuotationsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = m_editor->findChild<billing::RecentQuotationsDialog*>()) && dialog->isVisible());
        QTableView* table = dialog->table();
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("QTN-2025-2"));
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("Bina Rao"));
        QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("₹250.00"));
        QCOMPARE(table->model()->index(0, 5).data().toString(), QStringLiteral("Quoted"));
        QCOMPARE(table->model()->index(1, 5).data().toString(), QStringLiteral("Billed"));
        // Row 0 is the quotation that is not billed. The signal is emitted directly in place of a
        // press on the row's delete button.
        emit dialog->deleteRequested(0);
        QTRY_COMPARE(count("SELECT COUNT(*) FROM quotations WHERE is_deleted = 1"), 1);
        QTRY_COMPARE(lastMessage(m_editor.get()),
                     QStringLiteral("green: Quotation 'QTN-2025-2' deleted successfully."));
        billing::RecentQuotationsDialog* reopened = nullptr;
        // The first dialog may still be a child of the editor while the second one opens, so the
        // search goes on until it finds another visible dialog. From here on the old pointer is
        // only compared, not used.
        QTRY_VERIFY((reopened = m_editor->findChild<billing::RecentQuotationsDialog*>()) && reopened != dialog &&
                    reopened->isVisible());
        QCOMPARE(reopened->table()->model()->rowCount(), 1);
        reopened->reject();
    }

private:
    // This is the business data of the session's own scope. An editor opened on m_scope works with
    // the data of that scope instead.
    data::BusinessDataState& businessData() { return m_session->scope().businessData(); }

    qint64 addClient(const QString& name, const QString& state)
    {
        data::Client client;
        client.companyId = m_company;
        client.name = name;
        client.state = state;
        client.type = "Customer";
        client.createdAt = {QDateTime::currentDateTime()};
        return await(data::ClientRepository().insertClient(client));
    }

    // The record goes straight to the repository and the new row's id comes back. init() calls
    // this before any screen loads its data.
    qint64 addProduct(const QString& name, double price, const QString& description = {})
    {
        data::Product product;
        product.companyId = m_company;
        product.name = name;
        product.price = price;
        product.description = description;
        return await(data::BusinessRepository().insertProduct(product));
    }

    // Searches the loaded products, not the database, so it has to be called once openEditor() has
    // finished loading. An id that is not found gives a record with nothing but that id, without a
    // name or price.
    data::Product product(qint64 id)
    {
        for (const data::Product& each : businessData().allProducts())
            if (each.id == id)
                return each;
        data::Product missing;
        missing.id = id;
        return missing;
    }

    // Only builds the record; nothing is stored. All records share one client and one date unless
    // told otherwise, so lists of them fall back on the order of insertion.
    data::Quotation record(const QString& number, double total, QDate date = QDate(2025, 3, 5))
    {
        data::Quotation quotation;
        quotation.companyId = m_company;
        quotation.clientId = m_anil;
        quotation.quotationNumber = number;
        quotation.totalAmount = total;
        quotation.date = {QDateTime(date, QTime(10, 0))};
        return quotation;
    }

    // The unit price is fixed at 100 whatever the product costs. Tests that check amounts on the
    // lists rely on the quotation's own total, not on its items.
    data::QuotationItem item(qint64 productId, qint64 quantity = 1, const QString& serial = {})
    {
        data::QuotationItem result;
        result.productId = productId;
        result.quantity = quantity;
        result.unitPrice = 100;
        result.serialNo = serial;
        return result;
    }

    // The total is stored as given and need not fit the single router item: a quotation added with
    // 1000 still has one item of 100, and the cards count 1000.
    qint64 addQuotation(const QString& number, qint64 client, double total, QDate date = QDate(2025, 3, 5))
    {
        data::Quotation quotation = record(number, total, date);
        quotation.clientId = client;
        return await(data::BusinessRepository().insertQuotation(quotation, {item(m_router)}));
    }

    // Returns the first value of the first row, so it serves for COUNT(*) as well as for reading
    // one flag. The query should select a single column; no rows at all also give 0.
    qint64 count(const char* sql)
    {
        const sqlite::Rows rows = await(m_session->database().database().rawQuery(QString::fromUtf8(sql)));
        return rows.isEmpty() ? 0 : rows.first().values().first().toLongLong();
    }

    // Starts from a copy of the current company so that its other fields are written back
    // unchanged. It needs a session with a company chosen.
    void setCompanyState(const QString& state)
    {
        data::Company company = *m_session->scope().session().currentCompany();
        company.state = state;
        await(m_session->scope().companies().updateCompany(company));
    }

    void showList(int width)
    {
        m_list = std::make_unique<billing::QuotationListScreen>(m_session->scope());
        m_list->resize(width, 800);
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
        // The screen needs both the business data and the clients, which load separately. The
        // short wait after them lets events already queued reach the widgets before a test reads
        // them.
        QTRY_VERIFY(!businessData().isLoading());
        QTRY_VERIFY(!m_session->scope().clients().isLoading());
        QTest::qWait(20);
    }

    void openEditor(std::optional<data::Quotation> quotation, int width, shell::AppScope* scope = nullptr)
    {
        shell::AppScope& used = scope ? *scope : m_session->scope();
        // Business data belongs to one company, so it is chosen and loaded before the editor is
        // built; product() and the editor then find the products in place.
        if (const auto& company = used.session().currentCompany())
            used.businessData().setCurrentCompany(*company->id);
        QTRY_VERIFY(!used.businessData().isLoading());
        m_editor = std::make_unique<billing::QuotationEditorScreen>(used, std::move(quotation));
        // The spy is connected before the editor is shown and before the event loop runs again, so
        // a signal sent during start-up is not missed.
        QSignalSpy started(m_editor.get(), &billing::QuotationEditorScreen::started);
        m_editor->resize(width, 800);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        // When the editor reports its start, the number and the tax rate are set, which lets tests
        // check them at once. Lines and client details may still come later.
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 5000);
    }

    // Runs the action that opens a searchable list and picks the item with this text in it.
    bool pickFromDialog(const std::function<void()>& open, const QString& item)
    {
        // The action must return while the dialog is still open. If it blocked until the dialog
        // closed, nothing below could pick an item.
        open();
        ui::SearchableListDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] {
                // Looks through the whole window because the list may belong to an item dialog and
                // not to the editor. Lists closed earlier can still be among the children, so only
                // a visible one counts.
                for (auto* shown : m_editor->window()->findChildren<ui::SearchableListDialog*>())
                    if (shown->isVisible())
                        dialog = shown;
                return dialog && dialog->isVisible();
            }))
            return false;
        auto* list = dialog->findChild<QListWidget*>();
        for (int row = 0; row < list->count(); ++row) {
            // The row may go on after the name, so only its beginning is compared. The click is
            // then given as a signal, and the short wait lets the code behind the picker take up
            // the choice.
            if (list->item(row)->text().startsWith(item)) {
                emit list->itemClicked(list->item(row));
                QTest::qWait(20);
                return true;
            }
        }
        return false;
    }

    // Card 0 is the total amount and card 1 the number of quotations; the expected lists in the
    // tests follow this order.
    QStringList cardValues() const
    {
        const auto* cards = m_list->findChild<ui::SummaryCards*>();
        return {cards->value(0), cards->value(1)};
    }

    static QStringList buttonNames(const QWidget* actions)
    {
        QStringList names;
        for (const QToolButton* button : actions->findChildren<QToolButton*>())
            names << button->objectName();
        return names;
    }

    // Members are destroyed from last to first, so even without cleanup() the screens would go
    // before the scopes. Keep the session at the top and the screens below the scopes.
    std::unique_ptr<test::SessionFixture> m_session;
    std::unique_ptr<shell::AppScope> m_scope;
    std::unique_ptr<billing::QuotationListScreen> m_list;
    std::unique_ptr<billing::QuotationEditorScreen> m_editor;
    // Row ids from init(), valid for one test only, since the session and its data are made again
    // for the next.
    qint64 m_company = 0;
    qint64 m_anil = 0;
    qint64 m_bina = 0;
    qint64 m_router = 0;
    qint64 m_cable = 0;
};

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it has to be
// included here, after the full class definition.
LARKMEND_TEST_MAIN(QuotationsTest)
#include "tst_quotations.moc"
