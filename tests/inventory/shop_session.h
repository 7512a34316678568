#pragma once

#include "await.h"
#include "database_fixture.h"

#include "platform/secret_store.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"

#include <QtTest>

#include <memory>

namespace larkmend::test {

// A test database with the shop "Sharma Repairs" logged in, and the scope whose holders the screens use.
class ShopSession {
public:
    // With a key, the generative-AI service's key is in the protected storage before the application starts.
    explicit ShopSession(const QString& geminiApiKey = {})
        : m_db(std::make_unique<DatabaseFixture>())
        , m_companyId(m_db->addCompany(QStringLiteral("Sharma Repairs")))
    {
        if (!geminiApiKey.isEmpty())
            await(platform::SecretStore::instance().write(QStringLiteral("geminiApiKey"), geminiApiKey));
        m_scope = std::make_unique<shell::AppScope>();
        if (!QTest::qWaitFor([this] { return !m_scope->appState().isLoading(); }, 10000))
            qFatal("AppState did not finish starting");
        // The fixture's company keeps its password in the clear, which the owner's login still accepts.
        if (!await(m_scope->session().login(QStringLiteral("Sharma Repairs"), QStringLiteral("sharmarepairs"),
                                            QStringLiteral("not a real hash"))))
            qFatal("login failed");
    }

    ~ShopSession()
    {
        m_scope.reset();
        m_db.reset();
    }

    sqlite::Database database() { return m_db->database(); }
    qint64 companyId() const { return m_companyId; }
    qint64 addCompany(const QString& name) { return m_db->addCompany(name); }
    shell::AppScope& scope() { return *m_scope; }

private:
    std::unique_ptr<DatabaseFixture> m_db;
    qint64 m_companyId;
    std::unique_ptr<shell::AppScope> m_scope;
};

} // namespace larkmend::test
