#include "test_registry.h"
#include "widget_lookup.h"

#include "parties/client_selector_field.h"
#include "ui/searchable_list_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

using namespace larkmend;
using larkmend::test::shownListItems;

namespace {

// The picker reads any record with these members, as it reads the store's clients.
struct StoredClient {
    std::optional<qint64> id;
    QString name;
    QString mobile;
    QString address;
};

const QList<StoredClient> kClients{
    {11, "Asha Traders", "9812345678", "12 Station Road"},
    {12, "Ravi Kumar", "9000012345", "Market Lane"},
    {13, "Meena Stores", "7000098000", "4 MG ROAD"},
    {std::nullopt, "Not stored yet", "1111111111", ""},
};

QString firstLines(const QStringList& items)
{
    QStringList names;
    for (const QString& item : items)
        names << item.section('\n', 0, 0);
    return names.join('|');
}

} // namespace

class ClientSelectorFieldTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_field = std::make_unique<ui::ClientSelectorField>("Select Client");
        m_field->setClients(kClients);
        m_field->resize(400, 100);
        m_field->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_field.get()));
    }

    void cleanup() { m_field.reset(); }

    void showsTheChosenClientAsNameAndMobile()
    {
        QCOMPARE(m_field->choices().size(), 3); // a record without id cannot be chosen
        m_field->setClientId(12);
        QCOMPARE(m_field->value(), QStringLiteral("Ravi Kumar (9000012345)"));
        // An id the field does not offer shows nothing, and the form's validator sees no client.
        m_field->setClientId(99);
        QCOMPARE(m_field->value(), QString());
        m_field->setValidator(ui::notEmpty("Please select a client"));
        QVERIFY(!m_field->validate());
        QCOMPARE(m_field->clientId(), std::optional<qint64>(99));
    }

    void searchFindsByNameMobileOrAddress_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("shown");
        QTest::newRow("everyone") << ""
                                  << "Asha Traders|Ravi Kumar|Meena Stores";
        QTest::newRow("mobile") << "98"
                                << "Asha Traders|Meena Stores";
        QTest::newRow("address in any case") << "road"
                                             << "Asha Traders|Meena Stores";
        QTest::newRow("name") << "KUMAR"
                              << "Ravi Kumar";
        QTest::newRow("spaces are kept") << " ravi"
                                         << "";
        QTest::newRow("not across two fields") << "78 12"
                                               << "";
    }

    void searchFindsByNameMobileOrAddress()
    {
        QFETCH(QString, query);
        QFETCH(QString, shown);
        QTest::mouseClick(m_field->findChild<QComboBox*>(), Qt::LeftButton);
        auto* dialog = m_field->findChild<ui::SearchableListDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>("search")->placeholderText(),
                 QStringLiteral("Search client by name, phone, or address..."));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("search"), query);
        QCOMPARE(firstLines(shownListItems(dialog->findChild<QListWidget*>("items"))), shown);
        QCOMPARE(dialog->findChild<QLabel*>("empty")->isVisible(), shown.isEmpty());
        QCOMPARE(dialog->findChild<QLabel*>("empty")->text(), QStringLiteral("No clients found."));
        dialog->reject();
    }

    void pickingAClientChoosesItsId()
    {
        QSignalSpy picks(m_field.get(), &ui::ClientSelectorField::clientPicked);
        QTest::mouseClick(m_field->findChild<QComboBox*>(), Qt::LeftButton);
        auto* dialog = m_field->findChild<ui::SearchableListDialog*>();
        auto* list = dialog->findChild<QListWidget*>("items");
        QCOMPARE(list->item(2)->text(), QStringLiteral("Meena Stores\nPh: 7000098000 | Address: 4 MG ROAD"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());

        QTRY_COMPARE(picks.count(), 1);
        QCOMPARE(picks.first().first().toLongLong(), 13);
        QCOMPARE(m_field->value(), QStringLiteral("Meena Stores (7000098000)"));
    }

    // Two clients of one name: only the chosen one carries the mark.
    void theChosenClientIsMarkedByItsId()
    {
        QList<StoredClient> clients = kClients;
        clients.append({14, "Ravi Kumar", "9000099999", "Temple Street"});
        m_field->setClients(clients);
        m_field->setClientId(14);
        QTest::mouseClick(m_field->findChild<QComboBox*>(), Qt::LeftButton);
        auto* dialog = m_field->findChild<ui::SearchableListDialog*>();
        QVERIFY(dialog);
        const auto* list = dialog->findChild<QListWidget*>("items");
        QStringList marked;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->font().bold() && !list->item(row)->icon().isNull())
                marked << list->item(row)->text();
        QCOMPARE(marked, QStringList{"Ravi Kumar\nPh: 9000099999 | Address: Temple Street"});
        dialog->reject();
    }

private:
    std::unique_ptr<ui::ClientSelectorField> m_field;
};

LARKMEND_TEST_MAIN(ClientSelectorFieldTest)
#include "tst_client_selector_field.moc"
