/*
 * Checks how the state field loads a country's states, opens its list and takes over the picked
 * value. Tests add a field to a shared form, wait until isLoading() turns false, and then click
 * the box, because a click during loading opens nothing. Most use the field's own loader. The
 * reload test passes one that waits on LoadGate, so it decides in which order overlapping loads
 * end.
 */
#include "test_registry.h"
#include "widget_lookup.h"

#include "ui/country_states.h"
#include "ui/state_search_dialog.h"
#include "ui/state_selector_field.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

using namespace larkmend;
using larkmend::test::shownListItems;

namespace {

// Clicks the field's box, as the user opens the state list.
void clickBox(ui::StateSelectorField* field)
{
    QTest::mouseClick(field->findChild<QComboBox*>(), Qt::LeftButton);
}

// Holds the field's loads back until the test lets one country's load end.
class LoadGate : public QObject {
    Q_OBJECT
public:
    // Counts loads that ran to their end, including those whose result the field no longer wants,
    // so a test can wait for an outdated one.
    int loadsEnded = 0;

signals:
    void opened(const QString& country);
};

// Both parameters are taken by value so that they live in the coroutine's frame; a reference to
// the caller's country could dangle after the first suspension.
QCoro::Task<QStringList> loadWhenOpened(QPointer<LoadGate> gate, QString country)
{
    QString opened;
    // One opened signal wakes all waiting loads. Those for another country go round and wait
    // again, and the gate is checked anew because it may have been destroyed meanwhile.
    while (gate && opened != country) {
        auto opening = qCoro(gate.get(), &LoadGate::opened);
        opened = co_await opening;
    }
    if (gate)
        ++gate->loadsEnded;
    // The names carry the country, so "Nepal" yields "Nepal East" and "Nepal West" and the test
    // can see whose load filled the field.
    co_return QStringList{country + " East", country + " West"};
}

} // namespace

class StateSelectorFieldTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<QWidget>();
        m_form->resize(600, 700);
        // Constructing the layout with the form installs it there; addField relies on layout()
        // being set.
        new QVBoxLayout(m_form.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    void cleanup() { m_form.reset(); }

    void loadsTheStatesOfTheCountry_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("count");
        QTest::newRow("upper case") << "INDIA" << 36;
        QTest::newRow("lower case") << "india" << 36;
        QTest::newRow("another country") << "Canada" << 13;
        // A country without states must still finish loading and end with an empty list, not stay
        // in the loading state.
        QTest::newRow("a country without states") << "Hong Kong" << 0;
    }

    void loadsTheStatesOfTheCountry()
    {
        QFETCH(QString, country);
        QFETCH(int, count);
        auto* field = addField(country, QString());
        QTRY_VERIFY(!field->isLoading());
        QCOMPARE(field->shownText(), QStringLiteral("Select State"));
        const QStringList states = field->states();
        QCOMPARE(states.size(), count);
        QVERIFY(std::is_sorted(states.cbegin(), states.cend()));
        // Only the Indian rows expect 36. They must hold the same names as the built-in list,
        // whatever order that list has.
        if (count == 36) {
            QCOMPARE(states.first(), QStringLiteral("Andaman and Nicobar Islands"));
            QCOMPARE(states.last(), QStringLiteral("West Bengal"));
            QVERIFY(std::is_permutation(states.cbegin(), states.cend(), ui::builtInIndianStates().cbegin(),
                                        ui::builtInIndianStates().cend()));
        }
    }

    void opensNoDialogWithoutStates()
    {
        auto* empty = addField("Hong Kong", QString());
        QTRY_VERIFY(!empty->isLoading());
        clickBox(empty);
        // A dialog that should not appear gives no signal to wait for, so the test allows it 50 ms
        // to show up.
        QTest::qWait(50);
        QVERIFY(!m_form->findChild<ui::StateSearchDialog*>());
        QCOMPARE(empty->shownText(), QStringLiteral("Select State"));
    }

    void pickingAStateSetsTheValue()
    {
        auto* field = addField("India", "Kerala");
        field->setValidator(ui::notEmpty("Please select a state"));
        // The spy is attached right after the field is built, so the count of 1 further down also
        // shows that loading with Kerala preset is not reported as a pick.
        QSignalSpy picked(field, &ui::StateSelectorField::statePicked);
        QTRY_VERIFY(!field->isLoading());
        QCOMPARE(field->shownText(), QStringLiteral("Kerala"));

        auto* dialog = openDialog(field);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select State"));
        auto* search = dialog->findChild<QLineEdit*>("search");
        QVERIFY(search->hasFocus());
        QCOMPARE(search->placeholderText(), QStringLiteral("Search state..."));
        auto* list = dialog->findChild<QListWidget*>("items");
        QCOMPARE(markedItems(list), QStringList{"Kerala"});

        QTest::keyClicks(search, "pradesh");
        QCOMPARE(shownListItems(list), QStringList({"Andhra Pradesh", "Arunachal Pradesh", "Himachal Pradesh",
                                                    "Madhya Pradesh", "Uttar Pradesh"}));
        // The query becomes "pradeshx", which matches nothing. The Backspace below restores
        // "pradesh", so the Uttar Pradesh row is visible again and can be clicked.
        QTest::keyClicks(search, "x");
        QVERIFY(!list->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>("empty")->text(), QStringLiteral("No states match search query"));
        QTest::keyClick(search, Qt::Key_Backspace);
        const QListWidgetItem* uttar = list->findItems("Uttar Pradesh", Qt::MatchExactly).first();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(uttar).center());

        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toString(), QStringLiteral("Uttar Pradesh"));
        QCOMPARE(field->value(), QStringLiteral("Uttar Pradesh"));
        QCOMPARE(field->shownText(), QStringLiteral("Uttar Pradesh"));
        QVERIFY(field->validate());
        // The dialog may outlive the pick for a moment, so its removal is waited for rather than
        // checked at once.
        QTRY_VERIFY(!m_form->findChild<ui::StateSearchDialog*>());
    }

    void closingTheDialogKeepsTheValue()
    {
        auto* field = addField("India", QString());
        field->setValidator(ui::notEmpty("Please select a state"));
        QSignalSpy picked(field, &ui::StateSelectorField::statePicked);
        QTRY_VERIFY(!field->isLoading());
        auto* dialog = openDialog(field);
        QVERIFY(dialog);
        QVERIFY(markedItems(dialog->findChild<QListWidget*>("items")).isEmpty());
        dialog->findChild<QToolButton*>("close")->click();
        QTRY_VERIFY(!m_form->findChild<ui::StateSearchDialog*>());
        QCOMPARE(picked.size(), 0);
        QCOMPARE(field->value(), QString());
        // Validation runs against the untouched empty value, which shows that closing the dialog
        // did not set one; the message is set by this call.
        QVERIFY(!field->validate());
        QCOMPARE(field->message(), QStringLiteral("Please select a state"));
    }

    // A state typed elsewhere, or another country's, still shows; the list marks no row for it.
    void aStateNotAmongTheNamesIsShownUnmarked()
    {
        auto* field = addField("India", "Bavaria");
        QTRY_VERIFY(!field->isLoading());
        QCOMPARE(field->shownText(), QStringLiteral("Bavaria"));
        QCOMPARE(field->value(), QStringLiteral("Bavaria"));
        auto* dialog = openDialog(field);
        QVERIFY(dialog);
        QVERIFY(markedItems(dialog->findChild<QListWidget*>("items")).isEmpty());
        dialog->reject();
        QTRY_VERIFY(!m_form->findChild<ui::StateSearchDialog*>());
    }

    void changingTheCountryReloads()
    {
        // The gate dies at the end of this test while the field lives until cleanup(), which is
        // why the loader holds the gate through a QPointer.
        LoadGate gate;
        auto* field =
            addField("Nepal", "Kerala", [&gate](const QString& country) { return loadWhenOpened(&gate, country); });
        QVERIFY(field->isLoading());
        QCOMPARE(field->shownText(), QStringLiteral("Loading states..."));
        emit gate.opened("Nepal");
        QTRY_VERIFY(!field->isLoading());
        QCOMPARE(field->states(), QStringList({"Nepal East", "Nepal West"}));
        QCOMPARE(field->shownText(), QStringLiteral("Kerala"));

        // Setting the same country again must not start a load. A new load would wait at the gate
        // and keep isLoading() true.
        field->setCountry("Nepal");
        QVERIFY(!field->isLoading());

        field->setCountry("India");
        QVERIFY(field->isLoading());
        // The old states go at once when the country changes, but the value Kerala is kept through
        // the reload.
        QVERIFY(field->states().isEmpty());
        QCOMPARE(field->shownText(), QStringLiteral("Loading states..."));
        QCOMPARE(field->value(), QStringLiteral("Kerala"));
        // While the states load, a click opens nothing and the arrow keys do not bring the value up.
        clickBox(field);
        QTest::keyClick(field->findChild<QComboBox*>(), Qt::Key_Down);
        QCOMPARE(field->shownText(), QStringLiteral("Loading states..."));

        // Only the last country's states count, whichever load ends first.
        field->setCountry("Bhutan");
        // India's load is still waiting at this point, so the newer load ends first and the older
        // one comes in late.
        emit gate.opened("Bhutan");
        QTRY_COMPARE(field->states(), QStringList({"Bhutan East", "Bhutan West"}));
        emit gate.opened("India");
        // Three loads end in all: Nepal, Bhutan and then India. The counter rises just before the
        // load returns its names, so the extra 20 ms gives the field time to receive the outdated
        // result and ignore it.
        QTRY_COMPARE(gate.loadsEnded, 3);
        QTest::qWait(20);
        QCOMPARE(field->states(), QStringList({"Bhutan East", "Bhutan West"}));
        QVERIFY(!field->isLoading());
        QCOMPARE(field->shownText(), QStringLiteral("Kerala"));
        QVERIFY(!m_form->findChild<ui::StateSearchDialog*>());
    }

private:
    ui::StateSelectorField* addField(const QString& country, const QString& state,
                                     ui::StateSelectorField::StatesLoader loader = {})
    {
        // The form is the parent and deletes the field in cleanup(). An empty loader leaves the
        // field to its own way of loading.
        auto* field = new ui::StateSelectorField(country, state, m_form.get(), std::move(loader));
        m_form->layout()->addWidget(field);
        return field;
    }

    // Opens the state list by a click on the field's box; null when no dialog comes up.
    ui::StateSearchDialog* openDialog(ui::StateSelectorField* field)
    {
        clickBox(field);
        ui::StateSearchDialog* dialog = nullptr;
        // Waits for the dialog itself to be the active window: a dialog counts as active while the window it
        // belongs to is, before its own activation arrives.
        const bool active = QTest::qWaitFor([&] {
            dialog = m_form->findChild<ui::StateSearchDialog*>();
            return dialog && QApplication::activeWindow() == dialog;
        });
        // The dialog may have been found without becoming active in time; null is returned then
        // too, so the caller's check fails instead of typing into an inactive window.
        return active ? dialog : nullptr;
    }

    // The rows drawn as the selected one: bold, with the check mark.
    static QStringList markedItems(const QListWidget* list)
    {
        QStringList marked;
        // Both marks are required, so a row that is only bold or only has an icon does not count
        // as selected.
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->font().bold() && !list->item(row)->icon().isNull())
                marked << list->item(row)->text();
        return marked;
    }

    std::unique_ptr<QWidget> m_form;
};

LARKMEND_TEST_MAIN(StateSelectorFieldTest)
#include "tst_state_selector_field.moc"
