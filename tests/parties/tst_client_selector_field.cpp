#include "test_registry.h"
#include "widget_lookup.h"

#include "parties/client_selector_field.h"
#include "ui/searchable_list_dialog.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace larkmend;
using larkmend::test::shownListItems;

namespace {

// Holds a search's answer until the test lets it through, so that answers can come in any order.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Clients found in memory the way the database finds them (each field apart, letter case ignored), in their
// order. While `held`, each search waits at a gate of its own; every search and read asked for is noted.
class FakeClients : public ui::ClientSource {
public:
    explicit FakeClients(QList<data::ClientSummary> clients)
        : m_clients(std::move(clients))
    {
    }

    QCoro::Task<QList<data::ClientSummary>> findClients(QString search, int offset, int count) const override
    {
        searches.append(QStringLiteral("%1@%2").arg(search).arg(offset));
        std::shared_ptr<Gate> gate;
        if (held) {
            gate = std::make_shared<Gate>();
            gates.append(gate);
        }
        return answer(m_clients, gate, std::move(search), offset, count);
    }

    QCoro::Task<std::optional<data::Client>> client(qint64 clientId) const override
    {
        reads.append(clientId);
        return record(m_clients, clientId);
    }

    bool held = false;
    mutable QStringList searches;
    mutable QList<std::shared_ptr<Gate>> gates;
    mutable QList<qint64> reads;

private:
    static QCoro::Task<QList<data::ClientSummary>>
    answer(QList<data::ClientSummary> clients, std::shared_ptr<Gate> gate, QString search, int offset, int count)
    {
        if (gate)
            co_await qCoro(gate.get(), &Gate::opened);
        QList<data::ClientSummary> found;
        for (const data::ClientSummary& client : clients)
            if (client.name.contains(search, Qt::CaseInsensitive) ||
                client.mobile.contains(search, Qt::CaseInsensitive) ||
                client.address.contains(search, Qt::CaseInsensitive))
                found.append(client);
        co_return found.mid(offset, count);
    }

    static QCoro::Task<std::optional<data::Client>> record(QList<data::ClientSummary> clients, qint64 clientId)
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        for (const data::ClientSummary& each : clients)
            if (each.id == clientId) {
                data::Client client;
                client.id = each.id;
                client.name = each.name;
                client.mobile = each.mobile;
                client.address = each.address;
                co_return client;
            }
        co_return std::nullopt;
    }

    QList<data::ClientSummary> m_clients;
};

const QList<data::ClientSummary> kClients{
    {11, "Asha Traders", "9812345678", "12 Station Road"},
    {12, "Ravi Kumar", "9000012345", "Market Lane"},
    {13, "Meena Stores", "7000098000", "4 MG ROAD"},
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
        m_clients = std::make_shared<FakeClients>(kClients);
        m_field = std::make_unique<ui::ClientSelectorField>("Select Client");
        m_field->setSource(m_clients);
        m_field->resize(400, 100);
        m_field->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_field.get()));
    }

    void cleanup() { m_field.reset(); }

    // The chosen client is read by its id, whatever rows a search showed.
    void showsTheChosenClientReadByItsId()
    {
        QSignalSpy read(m_field.get(), &ui::ClientSelectorField::clientRead);
        m_field->setClientId(12);
        QCOMPARE(m_field->value(), QString()); // until it has come
        QTRY_COMPARE(m_field->value(), QStringLiteral("Ravi Kumar (9000012345)"));
        QCOMPARE(m_field->client()->name, QStringLiteral("Ravi Kumar"));
        QCOMPARE(read.count(), 1);
        QVERIFY(m_clients->searches.isEmpty());
        // The same id again reads nothing.
        m_field->setClientId(12);
        QCOMPARE(m_clients->reads, QList<qint64>{12});
        // An id of no client shows nothing, and the form's validator sees no client.
        m_field->setClientId(99);
        QTRY_COMPARE(read.count(), 2);
        QCOMPARE(m_field->value(), QString());
        QVERIFY(!m_field->client());
        m_field->setValidator(ui::notEmpty("Please select a client"));
        QVERIFY(!m_field->validate());
        QCOMPARE(m_field->clientId(), std::optional<qint64>(99));
    }

    // A client chosen and chosen again before the first read came shows the later one only.
    void anOlderReadOfTheChosenClientIsDropped()
    {
        m_field->setClientId(11);
        m_field->setClientId(13);
        QTRY_COMPARE(m_clients->reads, (QList<qint64>{11, 13}));
        QTRY_COMPARE(m_field->value(), QStringLiteral("Meena Stores (7000098000)"));
        QTest::qWait(20);
        QCOMPARE(m_field->value(), QStringLiteral("Meena Stores (7000098000)"));
    }

    // Typing narrows the list: each text is asked of the source once the typing pauses, never per keystroke.
    void typingAsksTheSourceForTheText()
    {
        ui::SearchableListDialog* dialog = openDialog();
        QCOMPARE(dialog->findChild<QLineEdit*>("search")->placeholderText(),
                 QStringLiteral("Search client by name, phone, or address..."));
        QTRY_COMPARE(shown(dialog), QStringLiteral("Asha Traders|Ravi Kumar|Meena Stores"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("search"), "road");
        QTRY_COMPARE(shown(dialog), QStringLiteral("Asha Traders|Meena Stores"));
        QCOMPARE(m_clients->searches, (QStringList{"@0", "road@0"}));

        QTest::keyClicks(dialog->findChild<QLineEdit*>("search"), "x");
        QTRY_VERIFY(dialog->findChild<QLabel*>("empty")->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>("empty")->text(), QStringLiteral("No clients found."));
        QVERIFY(!dialog->findChild<QListWidget*>("items")->isVisible());
        dialog->reject();
    }

    // A slow search answered after a newer one was asked for never replaces the newer rows.
    void aSlowSearchIsOvertakenByANewerOne()
    {
        m_clients->held = true;
        ui::SearchableListDialog* dialog = openDialog();
        QCOMPARE(m_clients->gates.size(), 1);
        // Nothing has come yet: the list waits without saying "No clients found."
        QVERIFY(!dialog->findChild<QLabel*>("empty")->isVisible());
        auto* search = dialog->findChild<QLineEdit*>("search");
        QTest::keyClicks(search, "98");
        QTRY_COMPARE(m_clients->gates.size(), 2);
        QTest::keyClicks(search, "0");
        QTRY_COMPARE(m_clients->gates.size(), 3);

        emit m_clients->gates.at(2)->opened();
        QTRY_COMPARE(shown(dialog), QStringLiteral("Meena Stores"));
        emit m_clients->gates.at(1)->opened();
        emit m_clients->gates.at(0)->opened();
        QTest::qWait(20);
        QCOMPARE(shown(dialog), QStringLiteral("Meena Stores"));
        dialog->reject();
    }

    // Enter typed before the typed text's rows have come picks among them once they have.
    void enterWaitsForTheTypedTextsRows()
    {
        QSignalSpy picks(m_field.get(), &ui::ClientSelectorField::clientPicked);
        ui::SearchableListDialog* dialog = openDialog();
        QTRY_COMPARE(shown(dialog), QStringLiteral("Asha Traders|Ravi Kumar|Meena Stores"));
        auto* search = dialog->findChild<QLineEdit*>("search");
        QTest::keyClicks(search, "kumar");
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(picks.count(), 1);
        QCOMPARE(picks.first().first().toLongLong(), 12);
        QCOMPARE(m_field->value(), QStringLiteral("Ravi Kumar (9000012345)"));
    }

    void pickingAClientChoosesItsId()
    {
        QSignalSpy picks(m_field.get(), &ui::ClientSelectorField::clientPicked);
        ui::SearchableListDialog* dialog = openDialog();
        auto* list = dialog->findChild<QListWidget*>("items");
        QTRY_COMPARE(list->count(), 3);
        QCOMPARE(list->item(2)->text(), QStringLiteral("Meena Stores\nPh: 7000098000 | Address: 4 MG ROAD"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());

        QTRY_COMPARE(picks.count(), 1);
        QCOMPARE(picks.first().first().toLongLong(), 13);
        QCOMPARE(m_field->clientId(), std::optional<qint64>(13));
        QCOMPARE(m_field->value(), QStringLiteral("Meena Stores (7000098000)"));
        // The picked client's record is read for the form.
        QTRY_VERIFY(m_field->client());
        QCOMPARE(m_field->client()->address, QStringLiteral("4 MG ROAD"));
    }

    // Two clients of one name: only the chosen one carries the mark.
    void theChosenClientIsMarkedByItsId()
    {
        QList<data::ClientSummary> clients = kClients;
        clients.append({14, "Ravi Kumar", "9000099999", "Temple Street"});
        m_clients = std::make_shared<FakeClients>(clients);
        m_field->setSource(m_clients);
        m_field->setClientId(14);
        ui::SearchableListDialog* dialog = openDialog();
        const auto* list = dialog->findChild<QListWidget*>("items");
        QTRY_COMPARE(list->count(), 4);
        QStringList marked;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->font().bold() && !list->item(row)->icon().isNull())
                marked << list->item(row)->text();
        QCOMPARE(marked, QStringList{"Ravi Kumar\nPh: 9000099999 | Address: Temple Street"});
        dialog->reject();
    }

    // The first rows come at once; scrolling to the end of the list reads the next ones of the same search.
    void scrollingToTheEndReadsTheNextRows()
    {
        QList<data::ClientSummary> many;
        for (int i = 1; i <= 120; ++i)
            many.append({i, QStringLiteral("Client %1").arg(i), QStringLiteral("98%1").arg(i, 8, 10, QChar('0')), ""});
        m_clients = std::make_shared<FakeClients>(many);
        m_field->setSource(m_clients);
        ui::SearchableListDialog* dialog = openDialog();
        auto* list = dialog->findChild<QListWidget*>("items");
        QTRY_COMPARE(list->count(), 50);
        QScrollBar* scrollBar = list->verticalScrollBar();
        for (int expected : {100, 120}) {
            // As far down as the rows laid out so far reach.
            const int end = scrollBar->maximum();
            scrollBar->setValue(end);
            QTRY_COMPARE(list->count(), expected);
            QTRY_VERIFY(scrollBar->maximum() > end);
        }
        scrollBar->setValue(scrollBar->maximum());
        QTest::qWait(20);
        // The last batch was short: there is nothing more to read.
        QCOMPARE(m_clients->searches, (QStringList{"@0", "@50", "@100"}));
        QCOMPARE(list->item(119)->text().section('\n', 0, 0), QStringLiteral("Client 120"));
        dialog->reject();
    }

private:
    ui::SearchableListDialog* openDialog()
    {
        QTest::mouseClick(m_field->findChild<QComboBox*>(), Qt::LeftButton);
        return m_field->findChild<ui::SearchableListDialog*>();
    }

    static QString shown(ui::SearchableListDialog* dialog)
    {
        return firstLines(shownListItems(dialog->findChild<QListWidget*>("items")));
    }

    std::shared_ptr<FakeClients> m_clients;
    std::unique_ptr<ui::ClientSelectorField> m_field;
};

LARKMEND_TEST_MAIN(ClientSelectorFieldTest)
#include "tst_client_selector_field.moc"
