/*
 * Opens the settings screen on a logged-in company, edits and saves it like a user, and then reads
 * back the places where the values belong: the company row, this PC's preferences and the secret
 * store. Printers, the image picker and, in one test, the secret store are replaced by fakes, so
 * no result depends on the machine. The usual path is startSession, openScreen, changes to the
 * fields, then save, which waits for the save to finish. Values that the page should show on
 * opening are stored between the first two steps. Many tests enter a mobile number first, because
 * a company in India cannot be saved without one.
 */
#include "await.h"
#include "company_session.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "file_contents.h"
#include "image_bytes.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/company_repository.h"
#include "data/user_repository.h"
#include "platform/app_error.h"
#include "platform/image_picker.h"
#include "platform/preferences.h"
#include "platform/printers.h"
#include "shell/app_state.h"
#include "shell/settings_screen.h"
#include "ui/drop_down_field.h"
#include "ui/message_bar.h"
#include "ui/multi_line_field.h"
#include "ui/text_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::fieldLabelled;
using larkmend::test::messageText;

namespace {

// names() returns the list as it stands at the moment of the call, so a test can change it after
// the fake is installed.
class ListedPrinters : public platform::Printers {
public:
    QStringList listed;
    QStringList names() const override { return listed; }
};

class FakeImagePicker : public platform::ImagePicker {
public:
    // The path the fake returns as the user's choice; an empty optional plays a cancelled dialog.
    std::optional<QString> picked;
    QCoro::Task<std::optional<QString>> pickImage(platform::ImagePickRequest) override
    {
        const std::optional<QString> answer = picked;
        co_return answer;
    }
};

// Protected storage that refuses every write.
class RefusingSecretStore : public platform::SecretStore {
public:
    // Reads succeed and find nothing, as in a store without a key, so only saving a key can fail.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override
    {
        // The co_return below is never reached, but it makes this function a coroutine. The
        // exception is therefore kept in the task and thrown where the task is awaited, not at the
        // call.
        throw platform::AppError(QStringLiteral("the credential store is locked"));
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
};

ui::TextField* text(const QWidget* screen, const QString& label)
{
    return fieldLabelled<ui::TextField>(screen, label);
}

platform::Preferences& preferences()
{
    return *await(platform::Preferences::instance());
}

} // namespace

class SettingsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        // The platform keeps bare pointers to these fakes. They are members of the test object, so
        // they stay valid until cleanup takes them out again.
        platform::Printers::setInstanceForTests(&m_printers);
        platform::ImagePicker::setInstanceForTests(&m_picker);
        m_printers.listed = {"Office Laser", "Shop Thermal"};
    }

    void cleanup()
    {
        // The screen uses the session's scope and is destroyed first. The database is dropped
        // last, after everything that may still read from it.
        m_screen.reset();
        m_session.reset();
        platform::ImagePicker::setInstanceForTests(nullptr);
        platform::Printers::setInstanceForTests(nullptr);
        m_db.reset();
    }

    void theTabsAreFilledFromTheCompanyAndThisPc()
    {
        startSession();
        // Works on a copy of the session's company. Nothing changes until updateCompany stores it.
        data::Company company = *state().session().currentCompany();
        company.address = "12 MG Road";
        company.mobile = "9876543210";
        company.gstin = "27ABCDE1234F1Z5";
        company.jobIdStyle = "JOB-";
        company.jobIdStart = 40;
        company.termsBill = "Goods once sold are not taken back.";
        await(state().companies().updateCompany(company));
        // 7.5 is deliberately not one of the rates on offer, and the printer below is not among
        // the installed ones.
        await(state().pcSettings().setGstSettings(true, 7.5));
        await(state().pcSettings().savePrinterSettings(QString("Old Printer"), true));
        await(state().pcSettings().setGeminiApiKey("AIzaSyStoredKey"));

        shell::SettingsScreen& screen = openScreen();
        QStringList tabs;
        // Qt takes a single ampersand in a tab text as the mark of a shortcut key, so a visible
        // one is written twice. The texts are turned back before the comparison.
        for (int index = 0; index < screen.tabs()->count(); ++index)
            tabs << screen.tabs()->tabText(index).replace("&&", "&");
        QCOMPARE(tabs, (QStringList{"Company Profile", "Document Config", "Terms", "Billing & Taxes", "Printing",
                                    "AI Features", "Database"}));
        QCOMPARE(fieldLabelled<ui::MultiLineField>(&screen, "Address")->text(), "12 MG Road");
        QCOMPARE(text(&screen, "GSTIN")->text(), "27ABCDE1234F1Z5");
        QCOMPARE(text(&screen, "Job ID Start Number")->text(), "40");
        QCOMPARE(fieldLabelled<ui::MultiLineField>(&screen, "Billing Invoice Terms")->text(),
                 "Goods once sold are not taken back.");
        // The key is masked; a rate that is none of the choices shows 18.0 and stays as it is.
        QCOMPARE(text(&screen, "Gemini API Key")->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(text(&screen, "Gemini API Key")->text(), "AIzaSyStoredKey");
        QCOMPARE(fieldLabelled<ui::DropDownField>(&screen, "Default GST Rate (%)")->currentText(), "18.0%");
        // A stored printer that is no longer installed shows as none, yet stays the default printer.
        QComboBox* printer = fieldLabelled<ui::DropDownField>(&screen, "Default Printer")->comboBox();
        // Three entries: the one for no printer and the two installed ones. The missing printer is
        // not added to the list.
        QCOMPARE(printer->count(), 3);
        QCOMPARE(printer->currentText(), "None (Show System Print Dialog)");
        QVERIFY(directSwitch(screen)->isChecked());
        // The switch follows the stored printer and not the entry shown, so it can be used
        // although the list says none.
        QVERIFY(directSwitch(screen)->isEnabled());

        // Saves without touching anything. What the page displays for the rate and the printer,
        // 18.0% and none, must not replace the stored 7.5 and "Old Printer".
        save(screen);
        QCOMPARE(messageText(&screen), "Settings saved successfully!");
        QCOMPARE(preferences().getDouble("defaultGstPercentage").value_or(-1), 7.5);
        QCOMPARE(preferences().getString("defaultPrinterName").value_or(QString()), "Old Printer");
        QCOMPARE(state().pcSettings().defaultPrinterName().value_or(QString()), "Old Printer");
    }

    void theFieldsAreCheckedOnSave_data()
    {
        // The country decides how strict the checks are: the lengths of mobile number and GSTIN
        // count only for India.
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString tenDigits = "Mobile number must be exactly 10 digits";
        QTest::newRow("blank name") << "India"
                                    << "Company Name"
                                    << "   "
                                    << "Company name is required";
        QTest::newRow("empty mobile") << "India"
                                      << "Mobile"
                                      << " "
                                      << "Mobile number is required";
        // Ten characters but only nine digits. The blank inside is not removed, so the number is
        // refused.
        QTest::newRow("mobile with a blank") << "India"
                                             << "Mobile"
                                             << "98765 4321" << tenDigits;
        QTest::newRow("nine digits") << "India"
                                     << "Mobile"
                                     << "987654321" << tenDigits;
        QTest::newRow("ten digits") << "India"
                                    << "Mobile"
                                    << "9876543210"
                                    << "";
        QTest::newRow("short mobile abroad") << "Nepal"
                                             << "Mobile"
                                             << "12345"
                                             << "";
        // One character short of the required 15. The next row has exactly 15 once the blanks
        // around it are trimmed.
        QTest::newRow("14-character GSTIN") << "India"
                                            << "GSTIN"
                                            << "27ABCDE1234F1Z"
                                            << "GSTIN must be exactly 15 characters";
        QTest::newRow("GSTIN with blanks") << "India"
                                           << "GSTIN"
                                           << " 27ABCDE1234F1Z5 "
                                           << "";
        QTest::newRow("GSTIN abroad") << "Nepal"
                                      << "GSTIN"
                                      << "123"
                                      << "";
        const QString whole = "Enter a whole number of 0 or more";
        QTest::newRow("negative counter") << "India"
                                          << "Job ID Start Number"
                                          << "-1" << whole;
        QTest::newRow("fraction counter") << "India"
                                          << "Billing ID Start Number"
                                          << "2.5" << whole;
        // Zero is the lowest number allowed, just above the refused -1.
        QTest::newRow("zero counter") << "India"
                                      << "Billing ID Start Number"
                                      << "0"
                                      << "";
        const QString upi = "Enter a valid UPI ID, e.g. mobile@upi";
        // The first UPI row has no @ part and the second has a blank inside; blanks at the ends,
        // as in the third, are trimmed.
        QTest::newRow("UPI without handle") << "India"
                                            << "Business UPI ID"
                                            << "sharmarepairs" << upi;
        QTest::newRow("UPI with a blank") << "India"
                                          << "Business UPI ID"
                                          << "sharma repairs@okaxis" << upi;
        QTest::newRow("UPI") << "India"
                             << "Business UPI ID"
                             << " sharma.repairs@okaxis "
                             << "";
    }

    void theFieldsAreCheckedOnSave()
    {
        QFETCH(QString, country);
        QFETCH(QString, label);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        startSession(country);
        shell::SettingsScreen& screen = openScreen();
        // A valid number goes in first, so that only the field under test can fail. Rows about the
        // mobile number overwrite it below.
        text(&screen, "Mobile")->setText("9876543210");
        // Saved from another tab: the check still runs and shows the tab of the field.
        screen.tabs()->setCurrentIndex(shell::SettingsScreen::AiFeatures);
        ui::TextField* field = text(&screen, label);
        field->setText(typed);
        save(screen);
        // Rows without a message expect the save to go through and end here; the others go on to
        // check that it was stopped.
        if (message.isEmpty()) {
            QCOMPARE(messageText(&screen), "Settings saved successfully!");
            return;
        }
        QCOMPARE(field->message(), message);
        // The save started on another tab, so the current tab holding the field shows that the
        // page switched to it.
        QVERIFY(screen.tabs()->currentWidget()->isAncestorOf(field));
        QVERIFY(messageText(&screen).isEmpty());
        const data::Company stored =
            *await(data::CompanyRepository().findCompanyById(data::CompanyId(m_session->companyId())));
        // The mobile number typed above was valid, yet the row still has none: one bad field holds
        // back the whole save.
        QCOMPARE(stored.mobile, QString()); // nothing written
    }

    void theCountersAreWrittenOnlyWhenChanged()
    {
        startSession();
        shell::SettingsScreen& screen = openScreen();
        text(&screen, "Mobile")->setText("9876543210");
        // A bill saved while the page is open raises the bill counter.
        data::Company raised = *state().session().currentCompany();
        raised.billingIdStart = 42;
        await(state().companies().updateCompany(raised));

        text(&screen, "Job ID Start Number")->setText("7");
        save(screen);
        QCOMPARE(messageText(&screen), "Settings saved successfully!");
        data::Company stored =
            *await(data::CompanyRepository().findCompanyById(data::CompanyId(m_session->companyId())));
        // The edited job counter is written as 7. The untouched bill field still shows its old
        // number, but 42 survives in the row and in the session.
        QCOMPARE(stored.jobIdStart, 7);
        QCOMPARE(stored.billingIdStart, 42);
        QCOMPARE(state().session().currentCompany()->billingIdStart, 42);

        // Emptied, a counter starts again at 1.
        text(&screen, "Billing ID Start Number")->setText("");
        save(screen);
        stored = *await(data::CompanyRepository().findCompanyById(data::CompanyId(m_session->companyId())));
        QCOMPARE(stored.jobIdStart, 7);
        QCOMPARE(stored.billingIdStart, 1);

        // A job saved meanwhile raises the job counter; a save that did not touch its field keeps it.
        raised = *state().session().currentCompany();
        raised.jobIdStart = 30;
        await(state().companies().updateCompany(raised));
        text(&screen, "Mobile")->setText("9876500000");
        save(screen);
        stored = *await(data::CompanyRepository().findCompanyById(data::CompanyId(m_session->companyId())));
        QCOMPARE(stored.mobile, "9876500000");
        // The field still holds 7 from the first save. Writing it again would hand out the job
        // numbers from 7 to 29 a second time.
        QCOMPARE(stored.jobIdStart, 30);
    }

    // A company write reads the companies again once, be it the session's company or another.
    void aCompanyWriteReadsTheCompaniesOnce_data()
    {
        QTest::addColumn<bool>("current");
        QTest::newRow("the session's company") << true;
        QTest::newRow("another company") << false;
    }

    void aCompanyWriteReadsTheCompaniesOnce()
    {
        QFETCH(bool, current);
        startSession();
        // The second row updates a company that is stored but not logged in to.
        const qint64 id = current ? m_session->companyId() : test::addOwnedCompany("Verma Electronics");
        data::Company company = *await(data::CompanyRepository().findCompanyById(data::CompanyId(id)));
        company.mobile = "9876543210";
        // The spy is created after the session has loaded, so it counts only the signals caused by
        // the update.
        QSignalSpy read(&state().companies(), &shell::CompaniesState::companiesChanged);

        await(state().companies().updateCompany(company));
        QCOMPARE(read.count(), 1);
        QStringList mobiles;
        for (const data::Company& each : state().companies().companies())
            mobiles << each.name + ": " + each.mobile;
        QVERIFY2(mobiles.contains(company.name + ": 9876543210"), qPrintable(mobiles.join(", ")));
        // Updating another company must leave the session's company alone, which still has no
        // mobile number.
        QCOMPARE(state().session().currentCompany()->mobile, current ? "9876543210" : "");
    }

    void aNameTakenByAnotherCompanyStopsTheSaveBeforeThisPcsSettings()
    {
        startSession();
        test::addOwnedCompany("Verma Electronics");
        shell::SettingsScreen& screen = openScreen();
        text(&screen, "Mobile")->setText("9876543210");
        text(&screen, "Company Name")->setText("Verma Electronics");
        text(&screen, "Gemini API Key")->setText("AIzaSyNewKey");
        save(screen);
        QCOMPARE(messageText(&screen), "Failed to save settings: A company with this name already exists. Please "
                                       "choose a unique name.");
        // The company is written first, and its failure ends the save: the new key and the GST
        // setting have not been stored.
        QVERIFY(!m_db->secrets().values().contains("geminiApiKey"));
        QVERIFY(!preferences().contains("isGstEnabled"));
        QCOMPARE(state().session().currentCompany()->name, "Sharma Repairs");
        // The save button works again after a failure, so the user can change the name and retry.
        QVERIFY(screen.findChild<QPushButton*>("saveSettings")->isEnabled());
    }

    // Without protected storage the key cannot be stored: that is said on its own, and the company, GST and
    // printer settings are stored all the same. An unchanged key is not written at all.
    void aFailingKeyStoreKeepsTheRestOfTheSave()
    {
        startSession();
        shell::SettingsScreen& screen = openScreen();
        RefusingSecretStore refusing;
        // Installed after the page has been filled, so only the saves below meet the refusing
        // store.
        platform::SecretStore::setInstanceForTests(&refusing);
        text(&screen, "Mobile")->setText("9876543210");
        save(screen);
        // The key field was not touched, so the store is not asked to write and the save succeeds
        // in full.
        QCOMPARE(messageText(&screen), "Settings saved successfully!");
        QVERIFY(preferences().contains("isGstEnabled"));
        QVERIFY(preferences().contains("enableDirectPrint"));

        text(&screen, "Mobile")->setText("9876500000");
        text(&screen, "Gemini API Key")->setText("AIzaSyNewKey");
        save(screen);
        // The refusing store is a local object. The fixture's store goes back in before the checks
        // below, because a failed check leaves the function at once.
        platform::SecretStore::setInstanceForTests(&m_db->secrets());
        QCOMPARE(messageText(&screen),
                 "Settings saved, but the AI key could not be stored: the credential store is locked");
        const data::Company stored =
            *await(data::CompanyRepository().findCompanyById(data::CompanyId(m_session->companyId())));
        QCOMPARE(stored.mobile, "9876500000");
        // The key that could not be stored is not kept in memory either, so it does not seem to
        // work until the next start.
        QVERIFY(state().pcSettings().geminiApiKey().isEmpty());
        QVERIFY(screen.findChild<QPushButton*>("saveSettings")->isEnabled());
    }

    void gstControlsShowOnlyForIndia()
    {
        startSession("Nepal");
        shell::SettingsScreen& nepal = openScreen();
        nepal.tabs()->setCurrentIndex(shell::SettingsScreen::BillingTaxes);
        // Asks whether the switch would be visible if the page were, so the answer depends on the
        // switch having been hidden and not on the window.
        QVERIFY(!gstSwitch(nepal)->isVisibleTo(&nepal));
        // Five digits are enough outside India, so the save goes through.
        text(&nepal, "Mobile")->setText("12345");
        save(nepal);
        // The GST controls are hidden but still saved, with their starting values: switched on and
        // 18.0.
        QCOMPARE(preferences().getBool("isGstEnabled"), std::optional<bool>(true));
        QCOMPARE(preferences().getDouble("defaultGstPercentage").value_or(-1), 18.0);
    }

    void turningGstOffHidesTheRateAndKeepsIt()
    {
        startSession();
        shell::SettingsScreen& screen = openScreen();
        screen.tabs()->setCurrentIndex(shell::SettingsScreen::BillingTaxes);
        text(&screen, "Mobile")->setText("9876543210");
        auto* rate = fieldLabelled<ui::DropDownField>(&screen, "Default GST Rate (%)");
        QVERIFY(rate->isVisible());
        QCOMPARE(rate->comboBox()->count(), 5);
        // Setting the index in code does not emit activated, which Qt sends only for a choice by
        // the user. The signal is emitted by hand so that the page takes the change as such a
        // choice.
        rate->comboBox()->setCurrentIndex(1);
        emit rate->comboBox()->activated(1);
        gstSwitch(screen)->click();
        QVERIFY(!rate->isVisible());
        save(screen);
        QCOMPARE(preferences().getBool("isGstEnabled"), std::optional<bool>(false));
        // The second entry is 5%. It was picked before the switch went off, and it is stored
        // although the field is hidden by then.
        QCOMPARE(preferences().getDouble("defaultGstPercentage").value_or(-1), 5.0);
        QVERIFY(!state().pcSettings().isGstEnabled());
    }

    void thePrinterPickedIsStoredAndNoneRemovesIt()
    {
        startSession();
        shell::SettingsScreen& screen = openScreen();
        screen.tabs()->setCurrentIndex(shell::SettingsScreen::Printing);
        text(&screen, "Mobile")->setText("9876543210");
        QComboBox* printer = fieldLabelled<ui::DropDownField>(&screen, "Default Printer")->comboBox();
        QCheckBox* direct = directSwitch(screen);
        // Without a default printer direct printing has nowhere to go, so its switch starts
        // disabled.
        QVERIFY(!direct->isEnabled());
        // Entry 0 means no printer, so entry 2 is the second installed one, "Shop Thermal".
        printer->setCurrentIndex(2);
        emit printer->activated(2);
        QVERIFY(direct->isEnabled());
        direct->click();
        save(screen);
        QCOMPARE(preferences().getString("defaultPrinterName").value_or(QString()), "Shop Thermal");
        QCOMPARE(preferences().getBool("enableDirectPrint"), std::optional<bool>(true));

        printer->setCurrentIndex(0);
        emit printer->activated(0);
        QVERIFY(!direct->isEnabled());
        // Choosing no printer disables the switch but does not clear it, so the earlier choice is
        // there again when a printer is picked later.
        QVERIFY(direct->isChecked());
        save(screen);
        // No printer is stored by removing the preference, not by writing an empty name, while the
        // direct print setting keeps its value.
        QVERIFY(!preferences().contains("defaultPrinterName"));
        QCOMPARE(preferences().getBool("enableDirectPrint"), std::optional<bool>(true));
        QVERIFY(!state().pcSettings().defaultPrinterName());
    }

    void theAiKeyIsTrimmedAndKeptOnlyInProtectedStorage()
    {
        startSession();
        shell::SettingsScreen& screen = openScreen();
        text(&screen, "Mobile")->setText("9876543210");
        text(&screen, "Gemini API Key")->setText("  AIzaSyTyped  ");
        save(screen);
        // The key arrives without the blanks around it, both in the secret store and in the
        // settings held in memory.
        QCOMPARE(m_db->secrets().values().value("geminiApiKey"), "AIzaSyTyped");
        QCOMPARE(state().pcSettings().geminiApiKey(), "AIzaSyTyped");
        const QString preferencesFile = await(platform::Preferences::instance())->filePath();
        // Searches the raw preferences file, so the key would be found under whatever name it had
        // been written.
        QVERIFY(!test::readFile(preferencesFile).contains("AIzaSyTyped"));

        text(&screen, "Gemini API Key")->setText("   ");
        save(screen);
        // The fallback "absent" tells a missing entry from an empty one: a key of blanks is stored
        // as an empty string and the entry remains.
        QCOMPARE(m_db->secrets().values().value("geminiApiKey", "absent"), "");
    }

    // The key and the database belong to the whole installation: a list that grants "settings" reaches neither.
    void onlyAnAdministratorSeesTheKeyAndTheDatabase_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("shown");
        QTest::newRow("administrator") << "Admin" << true;
        QTest::newRow("front desk granted settings") << "Front Desk" << false;
    }

    void onlyAnAdministratorSeesTheKeyAndTheDatabase()
    {
        QFETCH(QString, role);
        QFETCH(bool, shown);
        data::User staff;
        // The company is added without a session here, because the login has to be made by a staff
        // user with the role from the row.
        staff.companyId = test::addOwnedCompany("Sharma Repairs");
        staff.username = "staff";
        // The user gets the hash of the fixture's owner password, so the same known password logs
        // this user in.
        staff.password = test::ownerPasswordHash();
        staff.role = role;
        staff.permissions = {"dashboard", "settings"};
        staff.createdAt = {QDateTime::currentDateTime()};
        await(data::UserRepository().insertUser(staff));
        const std::unique_ptr<shell::AppScope> scope =
            test::loggedInScope("Sharma Repairs", "staff", test::kOwnerPassword);
        // Both roles may open the settings page. What differs below therefore comes from the role
        // and not from the right to the page.
        QVERIFY(scope->navigation().hasPagePermission("settings"));

        shell::SettingsScreen screen(*scope);
        screen.show();
        QCOMPARE(screen.tabs()->isTabVisible(shell::SettingsScreen::AiFeatures), shown);
        QCOMPARE(screen.tabs()->isTabVisible(shell::SettingsScreen::Database), shown);
    }

    void anUploadedLogoIsStoredAsTheFilesBase64()
    {
        startSession();
        shell::SettingsScreen& screen = openScreen();
        text(&screen, "Mobile")->setText("9876543210");
        // Decoded to the raw bytes of the image, which are written to a file for the picker to
        // offer.
        const QByteArray png = QByteArray::fromBase64(test::pngBase64({120, 60}).toLatin1());
        const QString file = m_db->environment().filePath("logo.png");
        QVERIFY(test::writeFile(file, png));
        m_picker.picked = file;
        test::buttonLabelled(&screen, "Upload Logo")->click();
        // Picking and reading the file run as a task, so the result may arrive after the click has
        // returned.
        QTRY_COMPARE(screen.logoBase64(), QString::fromLatin1(png.toBase64()));
        // From here on the picker acts as if it had been cancelled.
        m_picker.picked.reset();
        test::buttonLabelled(&screen, "Upload Image")->click();
        // Nothing is expected to happen, so there is no change to wait for. The pause gives an
        // unwanted one the time to show.
        QTest::qWait(50);
        QCOMPARE(screen.signatureBase64(), QString());
        save(screen);
        const data::Company stored =
            *await(data::CompanyRepository().findCompanyById(data::CompanyId(m_session->companyId())));
        // The row holds the file's own bytes in Base64: the image is neither scaled nor encoded
        // again.
        QCOMPARE(stored.logoBase64, QString::fromLatin1(png.toBase64()));
    }

    void theSaveActionBecomesAnIconWhenNarrow()
    {
        startSession();
        shell::SettingsScreen& screen = openScreen();
        auto* button = screen.findChild<QPushButton*>("saveSettings");
        QCOMPARE(button->text(), "Save Settings");
        screen.resize(560, 800);
        // At 560 pixels the button loses its text, and the tooltip takes over the wording so that
        // the action can still be identified.
        QTRY_COMPARE(button->text(), QString());
        QCOMPARE(button->toolTip(), "Save Settings");
    }

private:
    // Must run before state() and openScreen(), which both use the session created here.
    void startSession(const QString& country = "India")
    {
        m_session = std::make_unique<test::CompanySession>("Sharma Repairs", country);
    }

    shell::AppState& state() { return m_session->scope().appState(); }

    // Builds a new page, replacing an earlier one, and waits until it is filled. The company name
    // is never empty in these tests, so a non-empty name field shows that loading is done. A page
    // that stays empty ends the program, since no later check would mean anything.
    shell::SettingsScreen& openScreen()
    {
        m_screen = std::make_unique<shell::SettingsScreen>(m_session->scope());
        m_screen->resize(1100, 800);
        m_screen->show();
        shell::SettingsScreen* screen = m_screen.get();
        if (!QTest::qWaitFor([screen] { return !text(screen, "Company Name")->text().isEmpty(); }))
            qFatal("the settings were not filled");
        return *m_screen;
    }

    // Clicks the button and waits until the page is no longer saving, whether the save succeeded,
    // failed or was stopped by a check.
    void save(shell::SettingsScreen& screen)
    {
        // Bars from an earlier save are removed first, so the message read afterwards belongs to
        // this save. An empty message then really means that none was shown.
        for (ui::MessageBar* bar : screen.window()->findChildren<ui::MessageBar*>())
            delete bar;
        screen.findChild<QPushButton*>("saveSettings")->click();
        QVERIFY(QTest::qWaitFor([&screen] { return !screen.isSaving(); }));
    }

    // Finds a box by its exact label and returns null when there is none, so a changed label on
    // the page must be changed here too.
    QCheckBox* checkBox(shell::SettingsScreen& screen, const QString& label)
    {
        for (QCheckBox* box : screen.findChildren<QCheckBox*>())
            if (box->text() == label)
                return box;
        return nullptr;
    }
    QCheckBox* gstSwitch(shell::SettingsScreen& screen) { return checkBox(screen, "Enable GST Features"); }
    QCheckBox* directSwitch(shell::SettingsScreen& screen)
    {
        return checkBox(screen, "Enable Direct Print (Bypass Preview)");
    }

    // The database comes first and the screen after its session, so destruction from the last
    // member to the first keeps each one alive for its users.
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<test::CompanySession> m_session;
    std::unique_ptr<shell::SettingsScreen> m_screen;
    ListedPrinters m_printers;
    FakeImagePicker m_picker;
};

// As the test class is declared in this source file, its moc output is included below.
LARKMEND_TEST_MAIN(SettingsScreenTest)
#include "tst_settings_screen.moc"
