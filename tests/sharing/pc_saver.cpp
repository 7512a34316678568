// One PC of the two-PC test: a paired client that saves new repair jobs and new bills on its host's database, as
// the job editor and the bill editor store them, and prints one line per save: "job <number>", "bill <number>",
// or "failed <what the user is told>".
//
//   pc_saver SHARE_ROOT HOST_IP OWN_FOLDER COMPANY_ID CLIENT_ID SAVES

#include "await.h"
#include "memory_secret_store.h"

#include "billing/bill_numbering.h"
#include "data/app_database.h"
#include "data/business_repository.h"
#include "data/company_repository.h"
#include "data/inward_entries_state.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/host_share.h"
#include "platform/preferences.h"
#include "platform/standard_folders.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

using namespace larkmend;
using larkmend::test::await;

namespace {

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString saveJob(data::InwardEntriesState& jobs, qint64 companyId, qint64 clientId)
{
    data::InwardEntry job;
    job.companyId = companyId;
    job.clientId = clientId;
    job.equipment = QStringLiteral("Laptop");
    job.status = QStringLiteral("Received");
    job.receivedOn = QStringLiteral("2026-12-17T10:00:00.000");
    job.createdAt = {QDateTime::currentDateTime()};
    const std::optional<data::InwardEntry> stored = await(jobs.saveJob(job, {}));
    if (!stored)
        return QStringLiteral("failed ") + jobs.lastError().value_or(QString());
    return QStringLiteral("job ") + stored->jobId;
}

// The editor shows the next number when it opens, from the company as read then; the save raises the counter.
QString saveBill(qint64 companyId, qint64 clientId)
{
    try {
        const auto company = await(data::CompanyRepository().findCompanyById(data::CompanyId(companyId)));
        data::BillSave save;
        save.invoice.companyId = companyId;
        save.invoice.clientId = clientId;
        save.invoice.invoiceNumber = billing::defaultInvoiceNumber(company, 0, QDate(2026, 12, 17));
        save.invoice.totalAmount = 100.0;
        save.invoice.date = data::DateTime{QDateTime(QDate(2026, 12, 17), QTime(10, 0))};
        save.raisesCounter = true;
        await(data::BusinessRepository().saveBill(save));
        return QStringLiteral("bill ") + save.invoice.invoiceNumber;
    } catch (const platform::AppError& error) {
        return QStringLiteral("failed ") + error.message();
    } catch (const std::exception& error) {
        return QStringLiteral("failed ") + platform::describeError(error);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pc_saver"));
    test::MemorySecretStore secrets;
    platform::setConsoleSink([](const QString&) {});
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 7) {
        say("usage: pc_saver SHARE_ROOT HOST_IP OWN_FOLDER COMPANY_ID CLIENT_ID SAVES");
        return 2;
    }
    platform::HostShare::setRootForTests(arguments[1]);
    platform::StandardFolders::setRootForTests(arguments[3]);
    const qint64 companyId = arguments[4].toLongLong();
    const qint64 clientId = arguments[5].toLongLong();
    const int saves = arguments[6].toInt();
    try {
        platform::Preferences* preferences = await(platform::Preferences::instance());
        await(preferences->setBool(QStringLiteral("isPairedClient"), true));
        await(preferences->setString(QStringLiteral("pairedHostIp"), arguments[2]));
        data::InwardEntriesState jobs;
        for (int i = 0; i < saves; ++i)
            say(i % 2 == 0 ? saveJob(jobs, companyId, clientId) : saveBill(companyId, clientId));
        await(data::AppDatabase::instance().closeForShutdown());
    } catch (const std::exception& error) {
        say(QStringLiteral("stopped ") + platform::describeError(error));
        return 1;
    }
    return 0;
}
