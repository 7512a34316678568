#pragma once

#include "await.h"

#include "data/company_repository.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"

#include <QDateTime>
#include <QTest>

#include <memory>

namespace larkmend::test {

// Adds a company whose owner logs in as "owner" with the password of the hash given; answers its id.
inline qint64 addOwnedCompany(const QString& name, const QString& ownerPasswordHash)
{
    data::Company company;
    company.name = name;
    company.username = QStringLiteral("owner");
    company.password = ownerPasswordHash;
    company.createdAt = {QDateTime::currentDateTime()};
    return await(data::CompanyRepository().insertCompany(company));
}

// A started generation of the UI with the user logged in to the company.
inline std::unique_ptr<shell::AppScope> loggedInScope(const QString& companyName, const QString& username,
                                                      const QString& password)
{
    auto scope = std::make_unique<shell::AppScope>();
    if (!QTest::qWaitFor([&scope] { return !scope->appState().isLoading(); }, 10000))
        qFatal("AppState did not finish starting");
    if (!await(scope->appState().login(companyName, username, password)))
        qFatal("login failed");
    return scope;
}

} // namespace larkmend::test
