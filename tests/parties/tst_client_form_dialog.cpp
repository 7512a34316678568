/*
 * Checks the form that adds or edits a client: which input it refuses, what record it produces and
 * what it keeps of a stored one. Tests fill the fields by their labels, press "Save Client" and
 * read savedClient(), which holds a record only if the form accepted the input. The company's
 * country decides how strictly mobile number and GSTIN are checked and which states are offered.
 * Most tests hand in a fixed list of two states, while the one about countries lets the dialog use
 * its own source and has to wait for it.
 */
#include "test_registry.h"
#include "widget_lookup.h"

#include "parties/client_form_dialog.h"
#include "ui/drop_down_field.h"
#include "ui/picker_field.h"
#include "ui/state_selector_field.h"
#include "ui/text_field.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::buttonLabelled;
using larkmend::test::fieldLabelled;

namespace {

// Ignores the country and returns without awaiting anything, so the states are ready at once and
// these tests need not wait for a load.
QCoro::Task<QStringList> twoStates(const QString&)
{
    co_return QStringList{"Delhi", "Kerala"};
}

// An existing client with values the form cannot show or would not produce itself, so that an edit
// losing one of them is noticed.
data::Client storedClient()
{
    data::Client client;
    client.id = 41;
    client.companyId = 7;
    client.type = "VIP"; // none of the listed types
    client.name = "Asha Traders";
    client.address = "12 Station Road";
    client.state = "Kerala";
    client.email = "asha@shop.in";
    client.mobile = "9812345678";
    client.gstin = "32ABCDE1234F1Z5";
    client.dob = "05/01/1990"; // not yyyy-MM-dd
    client.openingBalance = 1500;
    client.source = "Reference";
    client.isDeleted = true;
    client.createdAt = {QDateTime(QDate(2024, 3, 1), QTime(10, 30))};
    return client;
}

} // namespace

class ClientFormDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Each row puts one text into one field. An empty message means that the form takes it and
    // saves.
    void checksFollowTheCompanysCountry_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString mobile = "Mobile Number *";
        const QString tenDigits = "Mobile number must be exactly 10 digits";
        // Three spaces count as no name, since the text is trimmed before the check.
        QTest::newRow("blank name") << "India"
                                    << "Client Name *"
                                    << "   "
                                    << "Please enter client name";
        QTest::newRow("no mobile") << "India" << mobile << "  "
                                   << "Please enter mobile number";
        // It has ten digits but eleven characters: a space inside is neither removed nor allowed.
        QTest::newRow("India: space inside") << "India" << mobile << "98123 45678" << tenDigits;
        // Ten characters, yet only nine digits, so checking the length alone would let it through.
        QTest::newRow("India: plus and nine digits") << "India" << mobile << "+981234567" << tenDigits;
        QTest::newRow("India: nine digits") << "India" << mobile << "981234567" << tenDigits;
        // Spaces around the number are dropped before the check, which leaves exactly ten digits.
        QTest::newRow("India: spaces around") << "India" << mobile << " 9812345678 "
                                              << "";
        // Outside India the ten-digit rule does not apply, so a plus sign and spaces pass.
        QTest::newRow("elsewhere: any number") << "Nepal" << mobile << "+977 98 1234"
                                               << "";
        // The text is 14 characters long, one short. The next row shows that the same text passes
        // for a company in Nepal.
        QTest::newRow("India: short GSTIN") << "India"
                                            << "GSTIN"
                                            << "32ABCDE1234F1Z"
                                            << "GSTIN must be exactly 15 characters long";
        QTest::newRow("elsewhere: short GSTIN") << "Nepal"
                                                << "GSTIN"
                                                << "32ABCDE1234F1Z"
                                                << "";
        // The GSTIN is optional: its length counts only once something is entered.
        QTest::newRow("no GSTIN") << "India"
                                  << "GSTIN"
                                  << ""
                                  << "";
        QTest::newRow("dots and hyphens") << "India"
                                          << "Email Address"
                                          << "a.b-c@shop.co.in"
                                          << "";
        // The ending "store" has five letters, more than the check accepts, while "in" in the row
        // before passes.
        QTest::newRow("five-letter ending") << "India"
                                            << "Email Address"
                                            << "a@shop.store"
                                            << "Please enter a valid email address";
        QTest::newRow("no at sign") << "India"
                                    << "Email Address"
                                    << "shop.in"
                                    << "Please enter a valid email address";
        // A balance below zero is valid; it means that the company owes the client.
        QTest::newRow("negative balance") << "India"
                                          << "Opening Balance"
                                          << "-250"
                                          << "";
        // Only a decimal point is understood. The comma is refused rather than read as 1.5 or 15.
        QTest::newRow("decimal comma") << "India"
                                       << "Opening Balance"
                                       << "1,5"
                                       << "Please enter a valid amount";
        QTest::newRow("words") << "India"
                               << "Opening Balance"
                               << "ten"
                               << "Please enter a valid amount";
    }

    void checksFollowTheCompanysCountry()
    {
        QFETCH(QString, country);
        QFETCH(QString, label);
        QFETCH(QString, text);
        jobs::ClientFormDialog dialog(std::nullopt, 7, country, nullptr, &twoStates);
        // The required fields come first and the tested text after them, because it may replace
        // one of them. That way only the field under test can stop the save.
        fillRequired(dialog);
        fieldLabelled<ui::TextField>(&dialog, label)->setText(text);
        buttonLabelled(&dialog, "Save Client")->click();
        // QTEST compares with the "message" column of the current row.
        QTEST(fieldLabelled<ui::TextField>(&dialog, label)->message(), "message");
        // Message and record exclude each other: a refused field leaves no saved client, an
        // accepted one gives a client.
        QCOMPARE(dialog.savedClient().has_value(), fieldLabelled<ui::TextField>(&dialog, label)->message().isEmpty());
    }

    // Every country a company can choose offers its states (the bundled data set), and one without any takes
    // a client without a state.
    void theStateFollowsTheCompanysCountry_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("state"); // picked from those offered; empty: none picked
        QTest::addColumn<QString>("message");
        QTest::newRow("India, a state") << "India"
                                        << "Kerala"
                                        << "";
        QTest::newRow("India, none") << "India"
                                     << ""
                                     << "Please select a state";
        QTest::newRow("Singapore, a district") << "Singapore"
                                               << "Central Singapore"
                                               << "";
        QTest::newRow("Kenya, a county") << "Kenya"
                                         << "Nairobi City"
                                         << "";
        QTest::newRow("Kenya, none") << "Kenya"
                                     << ""
                                     << "Please select a state";
        // With no states to pick from, the state is not required. Kenya in the row before has
        // some, and there an empty choice is refused.
        QTest::newRow("Hong Kong has no states") << "Hong Kong"
                                                 << ""
                                                 << "";
    }

    void theStateFollowsTheCompanysCountry()
    {
        QFETCH(QString, country);
        QFETCH(QString, state);
        QFETCH(QString, message);
        // No state source is passed, so the dialog falls back on its default one, which loads the
        // real states of the country.
        jobs::ClientFormDialog dialog(std::nullopt, 7, country);
        auto* field = fieldLabelled<ui::StateSelectorField>(&dialog, "State");
        // The list arrives asynchronously, and its contents can be checked only after that.
        QTRY_VERIFY(!field->isLoading());
        fillRequired(dialog);
        if (!state.isEmpty())
            QVERIFY(field->states().contains(state));
        // This must follow fillRequired(), which has set "Kerala" whatever the country. An empty
        // state clears that value again.
        field->setValue(state);
        buttonLabelled(&dialog, "Save Client")->click();
        QCOMPARE(field->message(), message);
        QCOMPARE(dialog.savedClient().has_value(), message.isEmpty());
        if (dialog.savedClient())
            QCOMPARE(dialog.savedClient()->state, state);
    }

    void aNewClientGetsTheDefaults()
    {
        jobs::ClientFormDialog dialog(std::nullopt, 7, "India", nullptr, &twoStates);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Client"));
        QCOMPARE(fieldLabelled<ui::TextField>(&dialog, "Opening Balance")->text(), QStringLiteral("0.0"));
        fillRequired(dialog);
        // The GSTIN is trimmed and put in capitals before it is measured and stored, so these 18
        // characters become the 15 expected below.
        fieldLabelled<ui::TextField>(&dialog, "GSTIN")->setText("  32abcde1234f1z5 ");
        const QDateTime before = QDateTime::currentDateTime();
        buttonLabelled(&dialog, "Save Client")->click();

        QVERIFY(dialog.savedClient());
        const data::Client& client = *dialog.savedClient();
        // The form gives a new client no id.
        QVERIFY(!client.id);
        QCOMPARE(client.companyId, 7);
        // Neither type nor source has been touched, so these are the form's preset choices.
        QCOMPARE(client.type, QStringLiteral("Walk-in"));
        QCOMPARE(client.source, QStringLiteral("Google"));
        QCOMPARE(client.name, QStringLiteral("Ravi Kumar"));
        // fillRequired() enters this number with a space in front, which is gone from the record.
        QCOMPARE(client.mobile, QStringLiteral("9000012345"));
        QCOMPARE(client.gstin, QStringLiteral("32ABCDE1234F1Z5"));
        QCOMPARE(client.state, QStringLiteral("Kerala"));
        // QString compares null and empty as equal, so either passes for a field left blank.
        QCOMPARE(client.email, QString());
        QCOMPARE(client.address, QString());
        QCOMPARE(client.dob, QString());
        QCOMPARE(client.openingBalance, 0.0);
        QVERIFY(!client.isDeleted);
        // The creation time is taken on saving. One second of slack allows for a time kept with
        // less precision than "before".
        QVERIFY(client.createdAt.moment >= before.addSecs(-1));
    }

    void editingKeepsWhatTheFormDoesNotShow()
    {
        jobs::ClientFormDialog dialog(storedClient(), 7, "India", nullptr, &twoStates);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Client"));
        // "VIP" is not among the entries, so the box shows no choice. The save below must still
        // keep the type and not replace it with the preset one.
        QCOMPARE(fieldLabelled<ui::DropDownField>(&dialog, "Client Type *")->currentText(), QString());
        QCOMPARE(fieldLabelled<ui::DropDownField>(&dialog, "Source")->currentText(), QStringLiteral("Reference"));
        QCOMPARE(fieldLabelled<ui::TextField>(&dialog, "Opening Balance")->text(), QStringLiteral("1500.0"));
        // A date in another format is shown as it was stored and goes back unchanged.
        QCOMPARE(fieldLabelled<ui::PickerField>(&dialog, "Date of Birth")->value(), QStringLiteral("05/01/1990"));
        // This is the only change, so any other difference from the stored client comes from the
        // form itself.
        fieldLabelled<ui::TextField>(&dialog, "Opening Balance")->setText("-250");
        buttonLabelled(&dialog, "Save Client")->click();

        QVERIFY(dialog.savedClient());
        const data::Client& client = *dialog.savedClient();
        const data::Client stored = storedClient();
        QCOMPARE(client.id, stored.id);
        QCOMPARE(client.createdAt.moment, stored.createdAt.moment);
        QCOMPARE(client.isDeleted, true);
        QCOMPARE(client.type, QStringLiteral("VIP"));
        QCOMPARE(client.dob, QStringLiteral("05/01/1990"));
        QCOMPARE(client.address, stored.address);
        QCOMPARE(client.openingBalance, -250.0);
    }

    void cancelClosesWithoutARecord()
    {
        // The stored client fills the form, so it is "Cancel" that leaves no record and not a lack
        // of input.
        jobs::ClientFormDialog dialog(storedClient(), 7, "India", nullptr, &twoStates);
        dialog.show();
        buttonLabelled(&dialog, "Cancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.savedClient());
    }

private:
    // Enters the least that an Indian company's client needs. Tests that try other values in these
    // fields must set them afterwards, as this overwrites them.
    static void fillRequired(jobs::ClientFormDialog& dialog)
    {
        fieldLabelled<ui::TextField>(&dialog, "Client Name *")->setText("Ravi Kumar");
        fieldLabelled<ui::TextField>(&dialog, "Mobile Number *")->setText(" 9000012345");
        fieldLabelled<ui::StateSelectorField>(&dialog, "State")->setValue("Kerala");
    }
};

LARKMEND_TEST_MAIN(ClientFormDialogTest)
#include "tst_client_form_dialog.moc"
