/*
 * Holds the companies read from the database and hands the session the current company's stored
 * row after changes to it. Writes go through a repository and are followed by a fresh read; the
 * list is not patched in memory. A reload starts either in the method that wrote or in
 * followCompanyChange(), when a committed change names the current company. The coroutines may
 * outlive this object, so they check a QPointer after a co_await before they touch members again.
 */
#include "shell/companies_state.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/page_registry.h"
#include "shell/password_hash.h"
#include "shell/session_state.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace larkmend::shell {

CompaniesState::CompaniesState(SessionState& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    data::DataChanges::instance().follow(this, data::ChangedTable::Companies, [this](data::DataChange change) {
        return followCompanyChange(std::move(change));
    });
}

QCoro::Task<void> CompaniesState::loadCompanies()
{
    QPointer<CompaniesState> self(this);
    // The repositories hold no state: a local one lives in this coroutine, whatever happens to the object.
    const data::CompanyRepository repository;
    QList<data::Company> companies = co_await repository.listCompanies();
    if (!self)
        co_return;
    // The whole list is replaced, so no reference or iterator into it may be kept across a load.
    m_companies = std::move(companies);
    emit companiesChanged();
}

QCoro::Task<void> CompaniesState::updateCompany(data::Company company, data::CounterWrites counters)
{
    QPointer<CompaniesState> self(this);
    const data::CompanyRepository repository;
    auto writing = repository.updateCompanyRecord(company, counters);
    co_await writing;
    // The write told the row it changed: the current company's was read again with the companies then (counters
    // that were not written keeping what bills and jobs made of them). Another company's is read here.
    if (!self || isCurrent(company.id.value_or(-1)))
        co_return;
    auto reloading = loadCompanies();
    co_await reloading;
}

// False when no company is current; a current row without an id matches no number.
bool CompaniesState::isCurrent(qint64 companyId) const
{
    const std::optional<data::Company>& current = m_session.currentCompany();
    return current && current->id == companyId;
}

QCoro::Task<void> CompaniesState::setDefaultCompany(qint64 companyId)
{
    QPointer<CompaniesState> self(this);
    const data::CompanyRepository repository;
    co_await repository.markDefaultCompany(companyId);
    if (!self)
        co_return;
    // The session needs the new row only when its own company was marked; otherwise reading the
    // list is enough.
    auto reloading = isCurrent(companyId) ? reloadCurrentCompany() : loadCompanies();
    co_await reloading;
}

QCoro::Task<void> CompaniesState::reloadCurrentCompany()
{
    QPointer<CompaniesState> self(this);
    // The load comes first, because the session is handed the list that it fills.
    auto loading = loadCompanies();
    co_await loading;
    if (self)
        m_session.takeCompanyRow(m_companies);
}

// The current company read again when a committed write changed its row (a bill or a job took its number).
QCoro::Task<void> CompaniesState::followCompanyChange(data::DataChange change)
{
    // A change to other companies, or one that arrives while no company is current, ends here
    // without a read.
    const std::optional<data::CompanyId> current = m_session.currentCompanyId();
    if (!current || !change.ids.contains(current->value()))
        co_return;
    auto reloading = reloadCurrentCompany();
    co_await reloading;
}

QCoro::Task<bool> CompaniesState::registerCompany(QString name, QString username, QString password, QString email,
                                                  QString mobile, QString country)
{
    QPointer<CompaniesState> self(this);
    const data::CompanyRepository repository;
    // Errors from the repository, the password hashing or the session become a console line and
    // false here, while the other methods let them pass to whoever awaits them.
    try {
        const bool taken = co_await repository.companyNameExists(name);
        if (taken)
            co_return false;
        data::Company company;
        company.name = name;
        company.username = username;
        company.password = co_await hashPassword(password);
        company.createdAt = {QDateTime::currentDateTime()};
        company.country = country;
        company.email = email;
        company.mobile = mobile;
        const qint64 id = co_await repository.insertCompany(company);
        if (!self)
            co_return false;

        // The company built above has no id. The session gets the row as stored, found in the
        // fresh list by the id that the insert returned.
        co_await loadCompanies();
        if (!self)
            co_return false;
        const auto registered =
            std::find_if(m_companies.cbegin(), m_companies.cend(), [id](const data::Company& c) { return c.id == id; });
        if (registered == m_companies.cend())
            throw platform::AppError(QStringLiteral("the new company could not be read back"));
        // A copy, since a reload during the next co_await could replace the list and leave the
        // iterator dangling.
        data::Company session = *registered;
        // Storing comes before the switch: if it throws, no company becomes current.
        co_await m_session.storeSession(id, std::nullopt);
        if (!self)
            co_return false;
        m_session.setSession(std::move(session), std::nullopt, page::dashboard);
        co_return true;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error registering company: ") + platform::describeError(error));
    }
    co_return false;
}

} // namespace larkmend::shell
