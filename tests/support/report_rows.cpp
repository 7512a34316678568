/*
 * Fills the tables behind the reports with small, predictable rows. Most methods insert straight
 * through `db` and wait for the result, so a row is stored when its id comes back. Ids from
 * addClient() and addCategory() feed the later calls for payments, jobs, invoices and expenses.
 * Values a caller cannot choose are fixed here, so expectations in tests may depend on them.
 */
#include "report_rows.h"

#include "await.h"
#include "stored_rows.h"

#include "data/user_repository.h"

namespace larkmend::test {

qint64 ReportRows::addClient(qint64 companyId, const QString& name, bool deleted) const
{
    // The qualifier is needed: inside this member the bare name would find the method itself and
    // hide the free function.
    const qint64 id = test::addClient(db, companyId, name);
    // The mobile number is built from the new id, hence a second step after the insert. Id 7 is
    // padded to eight digits and gives "9800000007", so clients get different ten-digit numbers as
    // long as ids have at most eight digits.
    await(db.update(
        QStringLiteral("clients"),
        {{"mobile", QStringLiteral("98%1").arg(id, 8, 10, QLatin1Char('0'))}, {"is_deleted", deleted ? 1 : 0}},
        QStringLiteral("id = ?"), {id}));
    return id;
}

// `date` and `createdAt` are stored apart. A test that passes only `date` gets the same default
// creation time on each payment, so an order by created_at would not follow the payment dates.
qint64 ReportRows::addPayment(qint64 companyId, qint64 clientId, double amount, const QString& mode,
                              const QString& date, const QString& createdAt) const
{
    return await(db.insert(QStringLiteral("payments"), {{"company_id", companyId},
                                                        {"client_id", clientId},
                                                        {"amount", amount},
                                                        {"payment_mode", mode},
                                                        {"date", date},
                                                        {"remarks", QStringLiteral("Counter")},
                                                        {"type", QStringLiteral("Advance")},
                                                        {"created_at", createdAt}}));
}

qint64 ReportRows::addCategory(qint64 companyId, const QString& name) const
{
    return await(db.insert(QStringLiteral("expense_categories"), {{"company_id", companyId}, {"name", name}}));
}

// `date` also fills created_at, so both columns hold the same text and select or sort expenses
// alike.
qint64 ReportRows::addExpense(qint64 companyId, qint64 categoryId, double amount, const QString& date,
                              const QString& remarks) const
{
    return await(db.insert(QStringLiteral("expenses"), {{"company_id", companyId},
                                                        {"category_id", categoryId},
                                                        {"amount", amount},
                                                        {"date", date},
                                                        {"remarks", remarks},
                                                        {"created_at", date}}));
}

// `paid` is stored as given and no payment row is written for it: a total of 1000 with 400 paid
// leaves 600 open while the payments table is unchanged. A test that needs both calls addPayment()
// too. The number and the date are the same on each invoice, so tell invoices apart by id.
qint64 ReportRows::addInvoice(qint64 companyId, qint64 clientId, double total, double paid, bool deleted,
                              bool draft) const
{
    return await(db.insert(QStringLiteral("invoices"), {{"company_id", companyId},
                                                        {"client_id", clientId},
                                                        {"invoice_number", QStringLiteral("INV-1")},
                                                        {"total_amount", total},
                                                        {"paid_amount", paid},
                                                        {"date", QStringLiteral("2026-12-01")},
                                                        {"is_deleted", deleted ? 1 : 0},
                                                        {"is_draft", draft ? 1 : 0}}));
}

// `createdAt` serves as the receiving time as well, and `partsConsumed` goes in as the text given,
// unchecked, so the caller supplies it in the form the reader expects. Each job has the number
// "JOB-1"; use the returned id to tell jobs apart.
qint64 ReportRows::addJob(qint64 companyId, qint64 clientId, const QString& createdAt,
                          const QString& partsConsumed) const
{
    const QString empty;
    return await(db.insert(QStringLiteral("inward_entries"), {{"company_id", companyId},
                                                              {"client_id", clientId},
                                                              {"job_id", QStringLiteral("JOB-1")},
                                                              {"equipment", empty},
                                                              {"product_name_model", empty},
                                                              {"serial_no_imei", empty},
                                                              {"received_on", createdAt},
                                                              {"part_no", empty},
                                                              {"problems", empty},
                                                              {"problem_description", empty},
                                                              {"remarks", empty},
                                                              {"receiving_components", empty},
                                                              {"status", QStringLiteral("Received")},
                                                              {"created_at", createdAt},
                                                              {"parts_consumed", partsConsumed}}));
}

// Only builds the entry in memory; nothing is stored until the caller saves it, and both ids have
// to belong to existing rows if foreign keys are enforced.
data::InwardEntry newJobEntry(qint64 companyId, qint64 clientId)
{
    data::InwardEntry entry;
    entry.companyId = companyId;
    entry.clientId = clientId;
    entry.equipment = QStringLiteral("Laptop");
    entry.productNameModel = QStringLiteral("Dell | 3420");
    entry.status = QStringLiteral("Received");
    entry.jobStatus = QStringLiteral("Pending");
    entry.deliveryStatus = QStringLiteral("Pending");
    // The real current time, unlike the fixed dates of the rows above, so compare with the entry's
    // own value and not with a constant.
    entry.createdAt = {QDateTime::currentDateTime()};
    // These fields hold JSON as text, and their shapes differ: problems, parts and images are
    // arrays, components an object, and the estimate an object with both keys present but blank.
    entry.problems = QStringLiteral("[]");
    entry.receivingComponents = QStringLiteral("{}");
    entry.partsConsumed = QStringLiteral("[]");
    entry.estimateDetails = QStringLiteral(R"({"amount":"","remarks":""})");
    entry.images = QStringLiteral("[]");
    return entry;
}

// Goes through UserRepository and not through `db`, so the row lands beside the others only when
// the repository works on that same database. The username is the full name in lower case with
// spaces kept: "Test User" becomes "test user", and two users of one name share it.
qint64 ReportRows::addUser(qint64 companyId, const QString& fullName, const QString& role) const
{
    data::User user;
    user.companyId = companyId;
    user.fullName = fullName;
    user.username = fullName.toLower();
    user.password = QStringLiteral("x");
    user.role = role;
    user.createdAt = {QDateTime::currentDateTime()};
    return await(data::UserRepository().insertUser(user));
}

} // namespace larkmend::test
