/*
 * Exercises the two picker fields, for vendors and for equipment, and the searchable dialog both
 * of them open. Most tests fill a field from a fixed list through addVendorField() or
 * addEquipmentField(), open its dialog with a mouse click and read which items are bold, shown or
 * chosen. Setters give the field its choice from outside; a click in the list sends a choice back
 * out through the field's signal. One test uses a database, to set the choices offered by the
 * pickers against the page of a list screen.
 */
#include "await.h"
#include "database_fixture.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/vendor_repository.h"
#include "data/vendors_state.h"
#include "jobs/equipment_selector_field.h"
#include "parties/vendor_selector_field.h"
#include "ui/form.h"
#include "ui/searchable_list_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace larkmend;
using test::await;
using test::shownListItems;

namespace {

// Takes just the fields the pickers show or search, with e-mail and state last because few rows
// need them. Company and creation time stay unset, so a vendor that is to be stored must be given
// both.
data::Vendor vendor(qint64 id, const QString& name, const QString& mobile, const QString& address, const QString& gstin,
                    const QString& email = {}, const QString& state = {})
{
    data::Vendor v;
    v.id = id;
    v.name = name;
    v.mobile = mobile;
    v.address = address;
    v.gstin = gstin;
    v.email = email;
    v.state = state;
    return v;
}

// Bold type is how the dialog marks the current choice. The walk covers every row of the list,
// whether or not a search hides it.
QStringList markedItems(const QListWidget* list)
{
    QStringList marked;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->font().bold())
            marked << list->item(row)->text();
    return marked;
}

// The click goes to the combo box inside the field. The dialog is looked for under the field's
// window, and the result is null if none turns up in time. A dialog from before must be gone, or
// it would be found again.
ui::SearchableListDialog* openDialog(ui::PickerField* field)
{
    QTest::mouseClick(field->findChild<QComboBox*>(), Qt::LeftButton);
    ui::SearchableListDialog* dialog = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (dialog = field->window()->findChild<ui::SearchableListDialog*>()) != nullptr; });
    return dialog;
}

// The text must match an item completely, both lines for a vendor, since first() needs a hit; of
// equal items the first is clicked. The click goes to the viewport because visualItemRect() is
// given in its coordinates.
void clickItem(QListWidget* list, const QString& text)
{
    const QListWidgetItem* item = list->findItems(text, Qt::MatchExactly).first();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace

class PickersTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(700, 700);
        // The window owns the layout from here on; the add helpers reach it through layout().
        new QVBoxLayout(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // The fields are children of the window and go with it, so the tests never delete them.
    void cleanup() { m_window.reset(); }

    void vendorFieldShowsTheChosenVendorOfItsList_data()
    {
        QTest::addColumn<qint64>("selected"); // -1: none
        QTest::addColumn<QString>("shown");
        QTest::newRow("chosen") << qint64(2) << "Lakshmi Traders (9876543210)";
        // The brackets stay even with no number to put between them.
        QTest::newRow("without mobile") << qint64(3) << "Ravi Spares ()";
        // An id that matches no vendor shows the same text as no choice at all.
        QTest::newRow("not in the list") << qint64(99) << "Select Vendor";
        QTest::newRow("none") << qint64(-1) << "Select Vendor";
    }

    void vendorFieldShowsTheChosenVendorOfItsList()
    {
        QFETCH(qint64, selected);
        QFETCH(QString, shown);
        auto* field = addVendorField();
        // The data column cannot hold "nothing", so a negative number is turned into an empty
        // optional here.
        field->setSelectedVendorId(selected < 0 ? std::nullopt : std::optional<qint64>(selected));
        QCOMPARE(field->shownText(), shown);
        // The form's value must agree with the text: it is empty just when the placeholder shows,
        // so id 99 leaves no value behind.
        QCOMPARE(field->value().isEmpty(), shown == "Select Vendor");
    }

    void vendorSearchLooksInNameMobileAddressAndGstin_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList{"Anand Electricals", "Lakshmi Traders", "Ravi Spares"};
        // Anand matches by mobile (9845000012) and Lakshmi by mobile and address (Plot 2); Ravi,
        // with no mobile and "14 MG Road", has no 2 anywhere.
        QTest::newRow("the digit 2") << "2" << QStringList{"Anand Electricals", "Lakshmi Traders"};
        QTest::newRow("capitals") << "LAKSHMI" << QStringList{"Lakshmi Traders"};
        QTest::newRow("address") << "mg road" << QStringList{"Ravi Spares"};
        // The stored number starts with 33AAA, so case is ignored here as well.
        QTest::newRow("gstin") << "33aaa" << QStringList{"Anand Electricals"};
        // Anand has this address and Ravi the state in the next row, so an empty result means that
        // the field is left out of the search, not that the text is missing.
        QTest::newRow("e-mail is not searched") << "accounts@" << QStringList{};
        QTest::newRow("state is not searched") << "kerala" << QStringList{};
    }

    void vendorSearchLooksInNameMobileAddressAndGstin()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        auto* field = addVendorField();
        // A choice is set before opening so that the dialog has a row to mark.
        field->setSelectedVendorId(2);
        auto* dialog = openDialog(field);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Vendor"));
        auto* search = dialog->findChild<QLineEdit*>("search");
        QCOMPARE(search->placeholderText(), QStringLiteral("Search vendor by name, phone, address..."));
        auto* list = dialog->findChild<QListWidget*>("items");
        // An item has two lines: the name, then phone and address. The mark is checked before
        // anything is typed.
        QCOMPARE(markedItems(list), QStringList{"Lakshmi Traders\nPh: 9876543210 | Address: Plot 2, Peenya"});
        // The empty query types nothing and so checks the list as it opens.
        QTest::keyClicks(search, query);
        QStringList shownNames;
        // Only the first line, the name, is kept for the comparison.
        for (const QString& item : shownListItems(list))
            shownNames << item.section('\n', 0, 0);
        QCOMPARE(shownNames, names);
        // The label carries its text all the time; whether it is visible tells if anything
        // matched.
        QCOMPARE(dialog->findChild<QLabel*>("empty")->isVisible(), names.isEmpty());
        QCOMPARE(dialog->findChild<QLabel*>("empty")->text(), QStringLiteral("No vendors found."));
        // Closed without a choice, so that no dialog is left open when the window goes.
        dialog->reject();
    }

    void choosingAVendorPassesItsId()
    {
        auto* field = addVendorField();
        // Attached before the dialog opens, so the count covers everything from the first click
        // on.
        QSignalSpy chosen(field, &jobs::VendorSelectorField::vendorChosen);
        auto* dialog = openDialog(field);
        auto* list = dialog->findChild<QListWidget*>("items");
        QVERIFY(markedItems(list).isEmpty());
        // With an empty mobile the two blanks around it meet, hence the double blank before the
        // bar.
        QCOMPARE(list->item(2)->text(), QStringLiteral("Ravi Spares\nPh:  | Address: 14 MG Road"));
        clickItem(list, list->item(2)->text());
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toLongLong(), 3);
        QCOMPARE(field->selectedVendorId(), std::optional<qint64>(3));
        QCOMPARE(field->shownText(), QStringLiteral("Ravi Spares ()"));
        // The first dialog has to be gone before the second opening, or openDialog() would return
        // the old one.
        QTRY_VERIFY(!m_window->findChild<ui::SearchableListDialog*>());

        // The close button chooses nothing.
        dialog = openDialog(field);
        dialog->findChild<QToolButton*>("close")->click();
        QTRY_VERIFY(!m_window->findChild<ui::SearchableListDialog*>());
        // Still the one signal from the first choice.
        QCOMPARE(chosen.size(), 1);
    }

    // The pickers offer every live row of the company, not the page a list screen last loaded.
    void pickersOfferEveryLiveRowOfTheCompany()
    {
        test::DatabaseFixture db;
        const qint64 company = db.addCompany("Sharma Repairs");
        const qint64 other = db.addCompany("Verma Electronics");
        const data::VendorRepository vendors;
        const data::BusinessRepository business;
        // Twelve is two more than a list page holds, so a picker fed from the page would come out
        // short.
        for (int number = 1; number <= 12; ++number) {
            // Padded to two digits: 1 becomes "01", so sorting by text follows the numbers and
            // "Vendor 01" comes first.
            data::Vendor v = vendor(0, QStringLiteral("Vendor %1").arg(number, 2, 10, QLatin1Char('0')), "", "", "");
            // The helper asks for an id, but a row that is not stored yet has none; the insert
            // yields it.
            v.id.reset();
            v.companyId = company;
            v.createdAt = {QDateTime::currentDateTime()};
            await(vendors.insertVendor(v));
            await(business.insertEquipment({.companyId = company, .name = QStringLiteral("Kind %1").arg(number)}));
        }
        data::Vendor deleted = vendor(0, "Gone Traders", "", "", "");
        deleted.id.reset();
        deleted.companyId = company;
        deleted.createdAt = {QDateTime::currentDateTime()};
        // The inner await stores the vendor and yields its id, the outer one marks that row
        // deleted. It belongs to the right company, so only the mark can keep it out.
        await(vendors.markVendorDeleted(company, data::Id<data::Vendor>(await(vendors.insertVendor(deleted)))));
        // The opposite case: a live row that only its company keeps out.
        data::Vendor theirs = deleted;
        theirs.companyId = other;
        theirs.name = "Their Vendor";
        await(vendors.insertVendor(theirs));
        await(business.insertEquipment({.companyId = other, .name = "Their Kind"}));

        data::VendorsState paged;
        await(paged.fetchVendorsPage(company));
        // The page stops at ten, although the company has twelve live vendors.
        QCOMPARE(paged.pagedVendors().list().pageRows.size(), 10);

        auto* vendorField = addVendorField();
        vendorField->setVendors(await(jobs::loadVendorChoices(company)));
        // All twelve, without the deleted vendor and the other company's.
        QCOMPARE(vendorField->vendors().size(), 12);
        QCOMPARE(vendorField->vendors().first().name, QStringLiteral("Vendor 01"));

        data::BusinessDataState businessData;
        // fetchAll() takes no company, so the current one has to be set before it.
        businessData.setCurrentCompany(company);
        await(businessData.fetchAll());
        auto* equipmentField = new jobs::EquipmentSelectorField(QStringLiteral("Select Equipment"), m_window.get());
        equipmentField->setEquipments(businessData.allEquipments());
        QCOMPARE(equipmentField->equipmentNames().size(), 12);
        QVERIFY(!equipmentField->equipmentNames().contains("Their Kind"));
    }

    void equipmentDialogFiltersAndMarks_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        // Both rows named "Laptop" must come through the filter; equal names are not merged.
        QTest::newRow("lower case") << "lap" << QStringList{"Laptop", "Laptop"};
        QTest::newRow("capitals") << "LAP" << QStringList{"Laptop", "Laptop"};
        QTest::newRow("nothing") << "tablet" << QStringList{};
    }

    void equipmentDialogFiltersAndMarks()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        auto* field = addEquipmentField({"Desktop", "Laptop", "Laptop", "Mobile"});
        field->setValue("Laptop");
        auto* dialog = openDialog(field);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Equipment"));
        auto* search = dialog->findChild<QLineEdit*>("search");
        QCOMPARE(search->placeholderText(), QStringLiteral("Search equipment..."));
        auto* list = dialog->findChild<QListWidget*>("items");
        // The field holds a name and not an id, so equal entries cannot be told apart and both are
        // marked.
        QCOMPARE(markedItems(list), QStringList({"Laptop", "Laptop"}));
        QTest::keyClicks(search, query);
        QCOMPARE(shownListItems(list), shown);
        QCOMPARE(dialog->findChild<QLabel*>("empty")->isVisible(), shown.isEmpty());
        QCOMPARE(dialog->findChild<QLabel*>("empty")->text(), QStringLiteral("No equipment found."));
        dialog->reject();
    }

    void equipmentFieldFollowsTheOwnersChoice()
    {
        auto* field = addEquipmentField({"Desktop", "Laptop"});
        field->setValidator(ui::notBlank("Required"));
        QSignalSpy chosen(field, &jobs::EquipmentSelectorField::equipmentChosen);
        // Nothing is chosen yet, so the validator refuses and its text becomes the field's
        // message.
        QVERIFY(!field->validate());
        QCOMPARE(field->message(), QStringLiteral("Required"));

        // A stored name no longer in the master still shows and passes; no entry is marked for it.
        field->setValue("Tablet");
        QVERIFY(field->validate());
        auto* dialog = openDialog(field);
        QVERIFY(markedItems(dialog->findChild<QListWidget*>("items")).isEmpty());
        clickItem(dialog->findChild<QListWidget*>("items"), "Desktop");
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("Desktop"));
        // The field takes over the picked name itself; the owner need not set it again.
        QCOMPARE(field->value(), QStringLiteral("Desktop"));

        // The owner resets its choice: the form's value follows.
        field->setValue(QString());
        QCOMPARE(field->value(), QString());
        // An emptied field fails its check again, and the next value set from outside makes it
        // pass once more.
        QVERIFY(!field->validate());
        field->setValue("Laptop");
        QCOMPARE(field->shownText(), QStringLiteral("Laptop"));
        QVERIFY(field->validate());
    }

    // Nothing is typed here: with no entries the list is hidden and the label shown from the
    // moment the dialog opens.
    void anEmptyMasterShowsNoEquipmentAtOnce()
    {
        auto* field = addEquipmentField({});
        auto* dialog = openDialog(field);
        QVERIFY(!dialog->findChild<QListWidget*>("items")->isVisible());
        QVERIFY(dialog->findChild<QLabel*>("empty")->isVisible());
        dialog->reject();
    }

private:
    // The search and text checks lean on the gaps in these rows: only Anand has a GSTIN and an
    // e-mail, and only Ravi lacks a mobile. A change here can alter what the queries match. The
    // window owns the field.
    jobs::VendorSelectorField* addVendorField()
    {
        auto* field = new jobs::VendorSelectorField(m_window.get());
        m_window->layout()->addWidget(field);
        field->setVendors({vendor(1, "Anand Electricals", "9845000012", "Hosur Road", "33AAACA1234B1Z5",
                                  "accounts@anand.in", "Tamil Nadu"),
                           vendor(2, "Lakshmi Traders", "9876543210", "Plot 2, Peenya", "", "", "Karnataka"),
                           vendor(3, "Ravi Spares", "", "14 MG Road", "", "", "Kerala")});
        return field;
    }

    // Ids run from 1 in the order of the names, as the size is read before each append; equal
    // names thus still get separate ids.
    jobs::EquipmentSelectorField* addEquipmentField(const QStringList& names)
    {
        auto* field = new jobs::EquipmentSelectorField(QStringLiteral("Select Equipment"), m_window.get());
        m_window->layout()->addWidget(field);
        QList<data::Equipment> equipments;
        for (const QString& name : names)
            equipments.append({.id = equipments.size() + 1, .companyId = 1, .name = name});
        field->setEquipments(equipments);
        return field;
    }

    std::unique_ptr<QWidget> m_window;
};

LARKMEND_TEST_MAIN(PickersTest)
#include "tst_pickers.moc"
