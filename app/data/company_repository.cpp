/*
 * Runs the queries and writes on companies as coroutines that first await the database handle and
 * then build or store Company records. The object holds nothing but a reference to the
 * AppDatabase, which must outlive it and the tasks it hands out. Of the writes,
 * updateCompanyRecord is the one that tells DataChanges what it changed.
 */
#include "data/company_repository.h"

#include "data/data_change.h"
#include "data/repository_queries.h"
#include "data/row_reader.h"

namespace larkmend::data {

namespace {

const QString kCompanies = QStringLiteral("companies");

// The condition goes into the SQL as text and holds exactly one placeholder; the value is bound to
// it, so quotes in a company name do no harm.
sqlite::QueryOptions firstWhere(const QString& condition, const QVariant& value)
{
    sqlite::QueryOptions options;
    options.where = condition;
    options.whereArgs = {value};
    options.limit = 1;
    return options;
}

// The empty check comes first because first() may not be called on an empty list.
std::optional<Company> firstCompany(const sqlite::Rows& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return Company::fromRow(rows.first());
}

} // namespace

CompanyRepository::CompanyRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<std::optional<Company>> CompanyRepository::findCompanyByName(QString name) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto querying = db.query(kCompanies, firstWhere(QStringLiteral("name = ?"), name));
    const sqlite::Rows rows = co_await querying;
    co_return firstCompany(rows);
}

QCoro::Task<bool> CompanyRepository::companyNameExists(QString name) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    sqlite::QueryOptions options = firstWhere(QStringLiteral("name = ?"), name);
    // Existence needs no record, so the logo and signature texts stay unread.
    options.columns = QStringList{QStringLiteral("id")};
    auto querying = db.query(kCompanies, std::move(options));
    const sqlite::Rows rows = co_await querying;
    co_return !rows.isEmpty();
}

// Not a coroutine itself: it passes on the task of queryRecords.
QCoro::Task<QList<Company>> CompanyRepository::listCompanies() const
{
    sqlite::QueryOptions options;
    options.orderBy = QStringLiteral("name ASC");
    return queryRecords<Company>(m_database, kCompanies, std::move(options));
}

QCoro::Task<std::optional<Company>> CompanyRepository::findCompanyById(CompanyId id) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto querying = db.query(kCompanies, firstWhere(QStringLiteral("id = ?"), id.value()));
    const sqlite::Rows rows = co_await querying;
    co_return firstCompany(rows);
}

QCoro::Task<void> CompanyRepository::updateCompanyRecord(Company company, CounterWrites counters) const
{
    sqlite::Row row = company.toRow();
    // A column taken out of the row is not part of the update. If an editor loaded 41 and a saved
    // job has since raised the counter to 42, a save without jobIdStart keeps the 42.
    if (!counters.jobIdStart)
        row.remove(QStringLiteral("job_id_start"));
    if (!counters.billingIdStart)
        row.remove(QStringLiteral("billing_id_start"));
    const sqlite::Database db = co_await m_database.getDatabase();
    auto updating = db.update(kCompanies, std::move(row), QStringLiteral("id = ?"), {nullable(company.id)});
    // The announcement reads the id without a test, relying on an update that matched a row having
    // had one. The id is given twice because a company's row belongs to the company itself.
    if (co_await updating > 0) {
        auto announcing =
            DataChanges::instance().announce(ChangeList(ChangedTable::Companies, *company.id, *company.id));
        co_await announcing;
    }
}

QCoro::Task<qint64> CompanyRepository::insertCompany(Company company) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto counting = db.rawQuery(QStringLiteral("SELECT COUNT(*) FROM companies"));
    const sqlite::Rows count = co_await counting;

    sqlite::Row row = company.toRow();
    // Without an id in the row SQLite assigns a new one, which is the answer.
    row.remove(QStringLiteral("id"));
    // Only an empty table forces the flag; otherwise the record's own isDefault is stored.
    if (firstInteger(count) == 0)
        row.insert(QStringLiteral("is_default"), flagValue(true));
    row.insert(QStringLiteral("signature_base64"), QString());
    auto inserting = db.insert(kCompanies, std::move(row), sqlite::ConflictAlgorithm::Fail);
    co_return co_await inserting;
}

QCoro::Task<void> CompanyRepository::markDefaultCompany(CompanyId companyId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    // The order matters: the first update has no condition and clears the flag on every row, so
    // run second it would clear the new default too. With company 1 the default, marking 2 leaves
    // 1 off and 2 on.
    auto marking = db.transaction([id = companyId.value()](sqlite::Executor& e) {
        e.update(kCompanies, sqlite::Row{{QStringLiteral("is_default"), flagValue(false)}});
        e.update(kCompanies, sqlite::Row{{QStringLiteral("is_default"), flagValue(true)}}, QStringLiteral("id = ?"),
                 {id});
    });
    co_await marking;
}

} // namespace larkmend::data
