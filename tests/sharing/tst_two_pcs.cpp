// Two PCs saving on one shared database file at the same time: two processes, each with its own connection, as
// two paired clients have.

#include "await.h"
#include "database_fixture.h"
#include "stored_rows.h"
#include "test_registry.h"

#include "platform/drive_roots.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

const QString kHostIp = QStringLiteral("10.0.0.1");
constexpr int kSavesPerPc = 60;

qint64 count(const sqlite::Database& db, const QString& sql, qint64 companyId)
{
    return await(db.rawQuery(sql, {companyId})).first().values().first().toLongLong();
}

} // namespace

class TwoPcsTest : public QObject {
    Q_OBJECT

private slots:
    // Every save either stores a number no other save got, or tells its user it failed, in words; the
    // counters end equal to the rows stored.
    void savesOnOneFileAtOnce()
    {
        test::DatabaseFixture fixture;
        const QString shareRoot = fixture.environment().filePath(QStringLiteral("share"));
        // The host's drive is the share the clients reach: <share>/<host ip>/Larkmend/larkmend.db.
        const QString hostDrive = QDir(shareRoot).filePath(kHostIp);
        QVERIFY(QDir().mkpath(hostDrive));
        platform::DriveRoots::setRootsForTests({hostDrive});
        const qint64 companyId = fixture.addCompany(QStringLiteral("Shared Repairs"));
        const sqlite::Database db = fixture.database();
        await(db.rawUpdate("UPDATE companies SET job_id_style = 'J-', job_id_start = 0, billing_id_style = 'B-', "
                           "billing_id_start = 0 WHERE id = ?",
                           {companyId}));
        const qint64 clientId = test::addClient(db, companyId, QStringLiteral("Walk-in"));

        QList<QProcess*> pcs;
        for (int pc = 0; pc < 2; ++pc) {
            auto* process = new QProcess(this);
            const QString ownFolder = fixture.environment().filePath(QStringLiteral("pc%1").arg(pc));
            QVERIFY(QDir().mkpath(ownFolder));
            process->start(QStringLiteral(LARKMEND_PC_SAVER),
                           {shareRoot, kHostIp, ownFolder, QString::number(companyId), QString::number(clientId),
                            QString::number(kSavesPerPc)});
            pcs.append(process);
        }
        QStringList lines;
        for (QProcess* process : std::as_const(pcs)) {
            QVERIFY(process->waitForFinished(120000));
            const QString output = QString::fromUtf8(process->readAllStandardOutput());
            QVERIFY2(process->exitCode() == 0, qPrintable(output + process->readAllStandardError()));
            lines += output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        QCOMPARE(lines.size(), 2 * kSavesPerPc);

        QSet<QString> jobs;
        QSet<QString> bills;
        for (const QString& line : std::as_const(lines)) {
            const QString number = line.section(QLatin1Char(' '), 1);
            if (line.startsWith(QLatin1String("job "))) {
                QVERIFY2(!jobs.contains(number), qPrintable(line));
                jobs.insert(number);
            } else if (line.startsWith(QLatin1String("bill "))) {
                QVERIFY2(!bills.contains(number), qPrintable(line));
                bills.insert(number);
            } else {
                QVERIFY2(line.startsWith(QLatin1String("failed ")), qPrintable(line));
                // Two editors opened at once offer the same next bill number; the second save is refused. A
                // wait for the other PC is no failure at all, and SQLite's own text never reaches the user.
                QVERIFY2(line.contains(QLatin1String("already exists")), qPrintable(line));
            }
        }
        QCOMPARE(jobs.size(), kSavesPerPc);
        QVERIFY(!bills.isEmpty());

        QCOMPARE(count(db, "SELECT COUNT(*) FROM inward_entries WHERE company_id = ?", companyId), qint64(jobs.size()));
        QCOMPARE(count(db, "SELECT job_id_start FROM companies WHERE id = ?", companyId), qint64(jobs.size()));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM invoices WHERE company_id = ?", companyId), qint64(bills.size()));
        QCOMPARE(count(db, "SELECT billing_id_start FROM companies WHERE id = ?", companyId), qint64(bills.size()));
    }
};

LARKMEND_TEST_GUILESS_MAIN(TwoPcsTest)
#include "tst_two_pcs.moc"
