// The company operations of AppState: the default company and the registration of a company.

#include "shell/app_state.h"

#include "data/company_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/page_registry.h"
#include "shell/password_hash.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace larkmend::shell {

namespace {

std::optional<data::Company> companyWithId(const QList<data::Company>& companies, qint64 id)
{
    const auto found =
        std::find_if(companies.cbegin(), companies.cend(), [id](const data::Company& c) { return c.id == id; });
    return found == companies.cend() ? std::nullopt : std::optional(*found);
}

} // namespace

QCoro::Task<void> AppState::setDefaultCompany(qint64 companyId)
{
    QPointer<AppState> self(this);
    const data::CompanyRepository repository;
    co_await repository.markDefaultCompany(companyId);
    if (!self)
        co_return;
    auto reloading = m_currentCompany && m_currentCompany->id == companyId ? reloadCurrentCompany() : loadCompanies();
    co_await reloading;
}

QCoro::Task<void> AppState::reloadCurrentCompany()
{
    QPointer<AppState> self(this);
    auto loading = loadCompanies();
    co_await loading;
    if (!self)
        co_return;
    if (m_currentCompany && m_currentCompany->id) {
        if (std::optional<data::Company> fresh = companyWithId(m_companies, *m_currentCompany->id)) {
            m_currentCompany = std::move(fresh);
            emit sessionChanged();
            emit changed();
        }
    }
}

// The current company read again when a committed write changed its row (a bill or a job took its number).
QCoro::Task<void> AppState::followCompanyChange(data::DataChange change)
{
    if (!m_currentCompany || !m_currentCompany->id || !change.ids.contains(*m_currentCompany->id))
        co_return;
    auto reloading = reloadCurrentCompany();
    co_await reloading;
}

QCoro::Task<bool> AppState::registerCompany(QString name, QString username, QString password, QString email,
                                            QString mobile, QString country)
{
    QPointer<AppState> self(this);
    const data::CompanyRepository repository;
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

        co_await loadCompanies();
        if (!self)
            co_return false;
        std::optional<data::Company> registered = companyWithId(m_companies, id);
        if (!registered)
            throw platform::AppError(QStringLiteral("the new company could not be read back"));
        co_await storeSession(id, std::nullopt);
        if (!self)
            co_return false;
        setSession(std::move(registered), std::nullopt, page::dashboard);
        co_return true;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error registering company: ") + platform::describeError(error));
    }
    co_return false;
}

} // namespace larkmend::shell
