/*
 * Drives the vendor form against a real database and compares what it stores, shows and reports
 * with fixed expectations. A test opens the form through one helper, fills fields found by their
 * labels, presses "Save", then reads the vendors back through a repository of its own rather than
 * trusting the dialog. The form works on a shared vendors holder that lives under the test window.
 * Saving is asynchronous, so the checks after a click wait for the dialog to close or for the
 * button to come back. The database's restoring switch is reached through a process-wide instance
 * and has to be off again before the next test.
 */
#include "await.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "data/vendor_repository.h"
#include "data/vendors_state.h"
#include "parties/vendor_form_dialog.h"
#include "ui/message_bar.h"
#include "ui/state_selector_field.h"
#include "ui/text_field.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

using namespace larkmend;
using test::await;
using test::buttonLabelled;
using test::fieldLabelled;

namespace {

// Inserts a fully filled vendor for the company and returns it as stored, so a test can hand it to
// the form as an existing record or compare against it later.
data::Vendor storedVendor(qint64 companyId, const QString& name)
{
    data::Vendor vendor;
    vendor.companyId = companyId;
    vendor.name = name;
    vendor.mobile = "9876500000";
    vendor.email = "accounts@example.in";
    vendor.gstin = "27ABCDE1234F1Z5";
    vendor.address = "Plot 4, MIDC";
    vendor.state = "Maharashtra";
    vendor.openingBalance = 1500;
    // A fixed past moment: an edit that stamped the current time instead would fail the comparison
    // of creation times.
    vendor.createdAt = {QDateTime(QDate(2025, 3, 1), QTime(10, 30))};
    // The id exists only once the insert has finished, so it is filled in last; without it the
    // returned copy could not be used for an update.
    vendor.id = await(data::VendorRepository().insertVendor(vendor));
    return vendor;
}

} // namespace

class VendorFormTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each data row, so every row starts
    // with two new companies and no vendors. The checks for exactly one stored vendor rely on
    // that.
    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        m_company = m_db->addCompany("Sharma Repairs");
        m_other = m_db->addCompany("Verma Electronics");
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The window owns the holder, so resetting the window also deletes it.
        m_vendors = new data::VendorsState(m_window.get());
    }

    // Runs after a failed test too. A failed check leaves the test function early, possibly with
    // the restoring switch still on, so it is turned off here first. The window goes before the
    // database because the holder and any open dialog under it work on that database.
    void cleanup()
    {
        data::AppDatabase::instance().setRestoring(false);
        m_window.reset();
        m_db.reset();
    }

    // Validation runs on "Save" only; a valid form stores the vendor as the fields read, trimmed.
    void validatesAndStores_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QStringList>("messages"); // name, GSTIN, state; empty when the form passes
        QTest::addColumn<QString>("storedGstin");
        QTest::addColumn<double>("storedBalance");

        // Three empty messages mean that the form passes; the test derives the expected outcome
        // from this alone. In rows with a message, the two stored columns are never looked at.
        const QStringList none{"", "", ""};
        QTest::newRow("blank name") << "India"
                                    << "   "
                                    << ""
                                    << "Kerala"
                                    << "0.0" << QStringList{"Name is required", "", ""} << "" << 0.0;
        QTest::newRow("no state") << "India"
                                  << "Lakshmi Traders"
                                  << ""
                                  << ""
                                  << "0.0" << QStringList{"", "", "State is required"} << "" << 0.0;
        // This row and the next stand one character either side of the required 15, so both a
        // missing lower and a missing upper limit would show.
        QTest::newRow("14-character GSTIN in India")
            << "India"
            << "Lakshmi Traders"
            << "27ABCDE1234F1Z"
            << "Kerala"
            << "0.0" << QStringList{"", "GSTIN must be exactly 15 characters long", ""} << "" << 0.0;
        QTest::newRow("16-character GSTIN in India")
            << "India"
            << "Lakshmi Traders"
            << "27ABCDE1234F1Z55"
            << "Kerala"
            << "0.0" << QStringList{"", "GSTIN must be exactly 15 characters long", ""} << "" << 0.0;
        // The same 14 characters that fail for India are stored as typed here: the length rule
        // depends on the country passed to the form.
        QTest::newRow("14-character GSTIN elsewhere") << "Canada"
                                                      << "Lakshmi Traders"
                                                      << "27ABCDE1234F1Z"
                                                      << "Ontario"
                                                      << "0.0" << none << "27ABCDE1234F1Z" << 0.0;
        // The typed text has 18 characters, two blanks before and one after the 15 that count. It
        // passes only if the length is measured after trimming.
        QTest::newRow("15 characters with blanks, case kept") << "India"
                                                              << "Lakshmi Traders"
                                                              << "  27abcde1234F1Z5 "
                                                              << "Kerala"
                                                              << "0.0" << none << "27abcde1234F1Z5" << 0.0;
        QTest::newRow("empty GSTIN") << "India"
                                     << "Lakshmi Traders"
                                     << ""
                                     << "Kerala"
                                     << "0.0" << none << "" << 0.0;
        // Text that does not parse as a number, here because of the comma, raises no message and
        // is stored as 0, just like an empty balance.
        QTest::newRow("balance not a number") << "India"
                                              << "Lakshmi Traders"
                                              << ""
                                              << "Kerala"
                                              << "12,500" << none << "" << 0.0;
        QTest::newRow("empty balance") << "India"
                                       << "Lakshmi Traders"
                                       << ""
                                       << "Kerala"
                                       << "" << none << "" << 0.0;
        QTest::newRow("negative balance") << "India"
                                          << "Lakshmi Traders"
                                          << ""
                                          << "Kerala"
                                          << "-250.75" << none << "" << -250.75;
    }

    void validatesAndStores()
    {
        QFETCH(QString, country);
        QFETCH(QString, name);
        QFETCH(QString, gstin);
        QFETCH(QString, state);
        QFETCH(QString, balance);
        QFETCH(QStringList, messages);
        QFETCH(QString, storedGstin);
        QFETCH(double, storedBalance);

        // The dialog deletes itself on closing, so a successful save may destroy it while the test
        // still waits. The guarded pointer turns null then instead of dangling.
        QPointer<jobs::VendorFormDialog> dialog = openForm(std::nullopt, country);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add New Vendor"));
        auto* balanceField = fieldLabelled<ui::TextField>(dialog, "Opening Balance (₹)");
        QCOMPARE(balanceField->text(), QStringLiteral("0.0"));
        fieldLabelled<ui::TextField>(dialog, "Vendor/Company Name *")->setText(name);
        // Only the outer blanks go; the one inside the number stays, giving "98765 43210".
        fieldLabelled<ui::TextField>(dialog, "Mobile Number")->setText(" 98765 43210 ");
        fieldLabelled<ui::TextField>(dialog, "GSTIN")->setText(gstin);
        balanceField->setText(balance);
        dialog->findChild<ui::StateSelectorField*>()->setValue(state);
        dialog->findChild<QPlainTextEdit*>("address")->setPlainText("12 MG Road\nKochi ");
        buttonLabelled(dialog, "Save")->click();

        const bool passes = messages == QStringList{"", "", ""};
        if (!passes) {
            QCOMPARE(fieldLabelled<ui::TextField>(dialog, "Vendor/Company Name *")->message(), messages.at(0));
            QCOMPARE(fieldLabelled<ui::TextField>(dialog, "GSTIN")->message(), messages.at(1));
            QCOMPARE(dialog->findChild<ui::StateSelectorField*>()->message(), messages.at(2));
            // Gives a write that was wrongly started time to finish; checking at once could miss
            // it.
            QTest::qWait(50);
            QVERIFY(dialog->isVisible());
            QVERIFY(await(data::VendorRepository().getAllVendors(m_company)).isEmpty());
            dialog->reject();
            return;
        }
        // The null test has to come first, since the dialog may already be deleted.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        const QList<data::Vendor> stored = await(data::VendorRepository().getAllVendors(m_company));
        QCOMPARE(stored.size(), 1);
        const data::Vendor& vendor = stored.first();
        QCOMPARE(vendor.name, name.trimmed());
        QCOMPARE(vendor.mobile, QStringLiteral("98765 43210"));
        QCOMPARE(vendor.gstin, storedGstin);
        QCOMPARE(vendor.state, state);
        QCOMPARE(vendor.address, QStringLiteral("12 MG Road\nKochi"));
        QCOMPARE(vendor.openingBalance, storedBalance);
        QVERIFY(!vendor.isDeleted);
        // The add reloaded the holder's page; the message came after the write, over the opener.
        QCOMPARE(m_vendors->pagedVendors().list().totalCount, 1);
        assertMessage(m_window.get(), "Vendor 'Lakshmi Traders' added successfully.", ui::Tone::Success);
    }

    // Editing keeps the id and the creation time; a vendor stored without a state must be given one.
    void editingKeepsIdAndCreationTime()
    {
        data::Vendor vendor = storedVendor(m_company, "Lakshmi Traders");
        // The helper always stores a state, so the stateless record is made by a second write.
        vendor.state.clear();
        await(data::VendorRepository().updateVendorRecord(vendor));

        QPointer<jobs::VendorFormDialog> dialog = openForm(vendor, "India");
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Vendor"));
        QCOMPARE(fieldLabelled<ui::TextField>(dialog, "Opening Balance (₹)")->text(), QStringLiteral("1500.0"));
        QCOMPARE(fieldLabelled<ui::TextField>(dialog, "GSTIN")->text(), vendor.gstin);
        buttonLabelled(dialog, "Save")->click();
        // Checked without waiting: validation answers within the click itself.
        QCOMPARE(dialog->findChild<ui::StateSelectorField*>()->message(), QStringLiteral("State is required"));

        dialog->findChild<ui::StateSelectorField*>()->setValue("Goa");
        fieldLabelled<ui::TextField>(dialog, "Opening Balance (₹)")->setText("99.75");
        buttonLabelled(dialog, "Save")->click();
        QTRY_VERIFY(!dialog || !dialog->isVisible());

        const QList<data::Vendor> stored = await(data::VendorRepository().getAllVendors(m_company));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().id, vendor.id);
        QCOMPARE(stored.first().createdAt.moment, vendor.createdAt.moment);
        QCOMPARE(stored.first().state, QStringLiteral("Goa"));
        QCOMPARE(stored.first().openingBalance, 99.75);
        // The test never touches this field, so the edit must carry it over from the record it was
        // opened with.
        QCOMPARE(stored.first().email, vendor.email);
        QCOMPARE(m_vendors->pagedVendors().list().pageRows.first().state, QStringLiteral("Goa"));
        assertMessage(m_window.get(), "Vendor 'Lakshmi Traders' updated successfully.", ui::Tone::Success);
    }

    // A write that fails, or that finds no vendor of the company under the id, says so in red after it ended
    // and leaves the dialog open with its button usable again.
    void aFailedWriteIsReportedAndKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::newRow("database unavailable")
            << "restoring"
            << "Failed to update vendor: Database is currently being restored. Please wait.";
        QTest::newRow("another company's vendor") << "other company"
                                                  << "Failed to update vendor: Vendor not found in this company";
    }

    void aFailedWriteIsReportedAndKeepsTheDialogOpen()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        QStringList console;
        const test::ConsoleCapture capture(console);
        // Stored in both rows, so that the last checks always have another company's vendor to
        // find unchanged.
        const data::Vendor theirs = storedVendor(m_other, "Their Supplier");
        // In the "other company" row the form is opened for the first company with a vendor of the
        // second, so the id exists but not under the company being written to.
        data::Vendor vendor = cause == "other company" ? theirs : storedVendor(m_company, "Lakshmi Traders");

        QPointer<jobs::VendorFormDialog> dialog = openForm(vendor, "India");
        fieldLabelled<ui::TextField>(dialog, "Vendor/Company Name *")->setText("Renamed");
        // Switched on only now, because storing the vendors and opening the form need a working
        // database.
        if (cause == "restoring")
            data::AppDatabase::instance().setRestoring(true);
        QPushButton* save = buttonLabelled(dialog, "Save");
        save->click();
        if (cause == "other company") {
            // The write waits for the database: the button stays disabled until it has ended, so a second
            // press does nothing. (A database that refuses at once answers before anything is drawn.)
            QVERIFY(!save->isEnabled());
            save->click();
        }
        QTRY_VERIFY(save->isEnabled());
        QVERIFY(dialog->isVisible());
        assertMessage(dialog, message, ui::Tone::Failure);
        // Has to be off before the reads below, which use the same database.
        data::AppDatabase::instance().setRestoring(false);

        const QList<data::Vendor> theirsNow = await(data::VendorRepository().getAllVendors(m_other));
        QCOMPARE(theirsNow.first().name, QStringLiteral("Their Supplier"));
        // In the "other company" row the first company has no vendors, so the loop checks nothing
        // there.
        for (const data::Vendor& ours : await(data::VendorRepository().getAllVendors(m_company)))
            QCOMPARE(ours.name, QStringLiteral("Lakshmi Traders"));
        // The failure is also logged, exactly once and in the same words; the ignored second press
        // must not add a line.
        QCOMPARE(console, QStringList{message});
        dialog->reject();
    }

private:
    // No vendor opens the form for adding, a vendor opens it for editing. Returns only once the
    // state list has loaded, so callers can set a state at once. A timeout aborts the run, since
    // QVERIFY cannot be used in a function that returns a value.
    jobs::VendorFormDialog* openForm(std::optional<data::Vendor> vendor, const QString& country)
    {
        auto* dialog = new jobs::VendorFormDialog(*m_vendors, std::move(vendor), m_company, country, m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        auto* state = dialog->findChild<ui::StateSelectorField*>();
        if (!QTest::qWaitFor([state] { return !state->isLoading(); }))
            qFatal("states did not load");
        return dialog;
    }

    // Looks for the bar beneath the given widget: the main window after a success, the dialog
    // itself after a failure. A failed check marks the test as failed but returns only from this
    // helper, so the caller carries on.
    static void assertMessage(QWidget* window, const QString& text, ui::Tone tone)
    {
        auto* bar = window->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), text);
        QVERIFY(bar->tone() == tone);
    }

    // Declared before the window so that it is destroyed after it, the same order as in cleanup.
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<QWidget> m_window;
    // Not owned here: it belongs to the window and is valid only between init and cleanup.
    data::VendorsState* m_vendors = nullptr;
    qint64 m_company = 0;
    qint64 m_other = 0;
};

LARKMEND_TEST_MAIN(VendorFormTest)
#include "tst_vendor_form.moc"
