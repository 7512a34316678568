/*
 * Runs the client repository's reads and writes against the fixture's database, which holds two
 * companies so that a missing company filter shows up. The helpers build a record, store it and
 * await its new id; the tests then read through the repository and compare names in order. Deleted
 * rows and rows of m_other act as decoys in the reads for m_company. A deleted client's row and a
 * value of the wrong type are handled through the fixture's database directly.
 */
#include "await.h"
#include "console_capture.h"
#include "record_keys.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/client_repository.h"

#include <QtTest>

#include <array>

using namespace larkmend;
using larkmend::test::await;

namespace {

// Each record gets the same creation time, so the newest-first order that the tests expect can't
// come from it: the row inserted later comes first.
data::Client client(qint64 companyId, const QString& name)
{
    data::Client client;
    client.companyId = companyId;
    client.name = name;
    client.type = QStringLiteral("Individual");
    client.createdAt = {QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
    return client;
}

qint64 addClient(qint64 companyId, const QString& name)
{
    return await(data::ClientRepository().insertClient(client(companyId, name)));
}

QStringList names(const QList<data::Client>& clients)
{
    return test::keysOf(clients, &data::Client::name);
}

} // namespace

class ClientRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // The client pickers list every client through the same read with a limit beyond the rows (the pages
    // themselves are the repository contract's).
    void aLimitBeyondTheRowsListsEveryLiveClient()
    {
        for (int i = 1; i <= 12; ++i) {
            addClient(m_company, QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
            if (i == 6) {
                addClient(m_other, "Other company");
                const qint64 deleted = addClient(m_company, "Deleted");
                await(data::ClientRepository().markClientDeleted(m_company, data::Id<data::Client>(deleted)));
            }
        }
        // Fourteen rows are stored and twelve come back. The two decoys went in after C06, in the
        // middle of the ids, so neither is left out just for being at an end.
        QCOMPARE(names(await(data::ClientRepository().listClients(m_company, 10000, 0, ""))),
                 (QStringList{"C12", "C11", "C10", "C09", "C08", "C07", "C06", "C05", "C04", "C03", "C02", "C01"}));
    }

    // What the client picker finds as the user types: name, mobile or address, letter case ignored, each field on
    // its own, among the company's live clients only.
    void aPickerFindsByNameMobileOrAddress_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("found");
        QTest::newRow("everyone, newest first") << ""
                                                << "Meena Stores|Ravi Kumar|Asha Traders";
        // 98 opens Asha's 9812345678 and sits inside Meena's 7000098000, so a match may start
        // anywhere in the number. Gone Stores has it too but is deleted.
        QTest::newRow("mobile") << "98"
                                << "Meena Stores|Asha Traders";
        QTest::newRow("address in any case") << "road"
                                             << "Meena Stores|Asha Traders";
        QTest::newRow("name") << "KUMAR"
                              << "Ravi Kumar";
        QTest::newRow("spaces are kept") << " ravi"
                                         << "";
        // Asha's mobile ends in 78 and her address starts with 12, so this would be found if the
        // fields were joined with a space before matching.
        QTest::newRow("not across two fields") << "78 12"
                                               << "";
        // In an SQL LIKE pattern a bare % matches any text and would list the live clients; no
        // stored name, mobile or address holds the character itself.
        QTest::newRow("wildcards match themselves") << "%"
                                                    << "";
        // The e-mail and the type are the clients list's search, not the picker's.
        QTest::newRow("not the e-mail") << "example"
                                        << "";
    }

    void aPickerFindsByNameMobileOrAddress()
    {
        QFETCH(QString, search);
        QFETCH(QString, found);
        const QList<std::array<QString, 3>> rows{{"Asha Traders", "9812345678", "12 Station Road"},
                                                 {"Ravi Kumar", "9000012345", "Market Lane"},
                                                 {"Gone Stores", "9800000000", "1 Road"},
                                                 {"Meena Stores", "7000098000", "4 MG ROAD"}};
        for (const auto& [name, mobile, address] : rows) {
            data::Client stored = client(m_company, name);
            stored.mobile = mobile;
            stored.address = address;
            stored.email = QStringLiteral("someone@example.com");
            const qint64 id = await(data::ClientRepository().insertClient(stored));
            if (name == QStringLiteral("Gone Stores"))
                await(data::ClientRepository().markClientDeleted(m_company, data::Id<data::Client>(id)));
        }
        addClient(m_other, "Asha of another company");
        QStringList shown;
        // Here the search comes second, then offset and limit, while listClients takes limit,
        // offset and search. Mixing up the two numbers still compiles.
        for (const data::ClientSummary& each :
             await(data::ClientRepository().findClientSummaries(m_company, search, 0, 50)))
            shown << each.name;
        QCOMPARE(shown.join('|'), found);
    }

    // The picker reads a search's rows a batch at a time, and the clients a form or a page names by their ids.
    void batchesAndIdsReadOnlyLiveClientsOfTheCompany()
    {
        QList<qint64> ids;
        for (int i = 1; i <= 5; ++i)
            ids << addClient(m_company, QStringLiteral("C%1").arg(i));
        const qint64 theirs = addClient(m_other, "Theirs");
        await(data::ClientRepository().markClientDeleted(m_company, data::Id<data::Client>(ids.at(1))));
        const data::ClientRepository repository;
        QStringList batches;
        // C2 is deleted, so the live rows run C5, C4, C3, C1. Offsets 0 and 2 give two pairs and
        // offset 4 is past the end; a deleted row takes up no place in the offset.
        for (int offset = 0; offset < 6; offset += 2) {
            QStringList batch;
            for (const data::ClientSummary& each : await(repository.findClientSummaries(m_company, "c", offset, 2)))
                batch << each.name;
            batches << batch.join(',');
        }
        QCOMPARE(batches, (QStringList{"C5,C4", "C3,C1", ""}));

        // A live client, a deleted one, one of the other company and an unknown id: the last three
        // are dropped without an error.
        QStringList named = names(await(repository.listClientsById(m_company, {ids.at(0), ids.at(1), theirs, 999})));
        QCOMPARE(named, QStringList{"C1"});
        QVERIFY(await(repository.listClientsById(m_company, {})).isEmpty());
    }

    void writesByIdStayInTheirCompany()
    {
        const data::ClientRepository repository;
        const qint64 mine = addClient(m_company, "Mine");
        const qint64 theirs = addClient(m_other, "Theirs");

        QCOMPARE(await(repository.markClientDeleted(m_company, data::Id<data::Client>(theirs))), 0);
        data::Client renamed = client(m_company, "Renamed");
        renamed.id = theirs;
        // The record pairs m_company with the other company's id. No row has both, so the update
        // reports 0 changed rows instead of throwing.
        QCOMPARE(await(repository.updateClientRecord(renamed)), 0);
        QCOMPARE(names(await(repository.listClients(m_other, 10, 0, ""))), QStringList{"Theirs"});

        // The same record with the company's own id changes one row, which shows that the zero
        // above came from the mismatched company.
        renamed.id = mine;
        QCOMPARE(await(repository.updateClientRecord(renamed)), 1);
        QCOMPARE(await(repository.markClientDeleted(m_company, data::Id<data::Client>(mine))), 1);
        QCOMPARE(await(repository.countClients(m_company, "")), 0);
        // A deleted client keeps its row, so its bills and jobs keep their client.
        const sqlite::Rows kept =
            await(m_fixture->database().rawQuery("SELECT name, is_deleted FROM clients WHERE id = ?", {mine}));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().value("name").toString(), QStringLiteral("Renamed"));
        QCOMPARE(kept.first().value("is_deleted").toLongLong(), 1);
    }

    void aDamagedRowIsLeftOutOfTheList()
    {
        addClient(m_company, "Before");
        // Starts from a valid row and spoils one column, so that the skipping can be put down to
        // that column. The row then goes straight into the table, past the repository.
        sqlite::Row damaged = client(m_company, "Damaged").toRow();
        damaged.insert("opening_balance", "a lot"); // not a number: the column keeps the text
        const qint64 damagedId = await(m_fixture->database().insert("clients", damaged));
        addClient(m_company, "After");

        QStringList lines;
        // The capture has to be in place before the list is read, because the skipped row is
        // reported during that read.
        const test::ConsoleCapture console(lines);
        const QList<data::Client> clients = await(data::ClientRepository().listClients(m_company, 10, 0, ""));
        QCOMPARE(names(clients), (QStringList{"After", "Before"}));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Skipped a row of clients (id %1): ").arg(damagedId)),
                 qPrintable(lines.first()));
    }
};

LARKMEND_TEST_GUILESS_MAIN(ClientRepositoryTest)
#include "tst_client_repository.moc"
