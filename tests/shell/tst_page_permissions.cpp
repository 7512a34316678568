/*
 * Fixes the rules for who may open which page, using plain user values and no login. Four
 * functions are compared with written-out tables: the check of one page, the filter for stored
 * lists, the list of grantable modules and the defaults of a role. The last test puts a factory
 * into the shared page registry, where it stays until the program ends.
 */
#include "test_registry.h"

#include "shell/page_permissions.h"
#include "shell/page_registry.h"

#include <QtTest>

using namespace larkmend;

class PagePermissionsTest : public QObject {
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("allowed");
        // Without a user ordinary pages are open, but the admin panel stays closed.
        QTest::newRow("no user") << false << "" << QStringList() << "clients" << true;
        QTest::newRow("no user, admin panel") << false << "" << QStringList() << "admin_panel" << false;
        QTest::newRow("admin, drive backup") << true << "Admin" << QStringList() << "backup_settings" << true;
        // For this page, the backup page and the returns page, naming them in a user's list does
        // not help. The backup page opens for the role Admin even with an empty list.
        QTest::newRow("listed admin panel")
            << true << "Technician" << QStringList{"admin_panel"} << "admin_panel" << false;
        QTest::newRow("listed drive backup")
            << true << "Front Desk" << QStringList{"backup_settings"} << "backup_settings" << false;
        QTest::newRow("listed returns") << true << "Front Desk" << QStringList{"sales_returns"} << "sales_returns"
                                        << false;
        QTest::newRow("admin") << true << "Admin" << QStringList() << "profit_loss" << true;
        // The role is compared with its exact case. "admin" has none of the rights of "Admin", so
        // its list decides: clients is allowed, billing is not.
        QTest::newRow("admin in lower case") << true << "admin" << QStringList{"clients"} << "billing" << false;
        QTest::newRow("lower-case admin's own page") << true << "admin" << QStringList{"clients"} << "clients" << true;
        // "all" is just another unknown key here, not a wildcard.
        QTest::newRow("all is no grant") << true << "Front Desk" << QStringList{"all"} << "dashboard" << false;
        // Page keys are compared with their case too: "Clients" does not open "clients".
        QTest::newRow("case of the key") << true << "HR" << QStringList{"Clients"} << "clients" << false;
        QTest::newRow("empty list") << true << "Technician" << QStringList() << "inwards" << false;
        QTest::newRow("granted") << true << "Technician" << QStringList{"inwards"} << "inwards" << true;
        QTest::newRow("not grantable") << true << "Front Desk" << QStringList{"billing"} << "sales_returns" << false;
    }

    void check()
    {
        QFETCH(bool, hasUser);
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QString, page);
        QFETCH(bool, allowed);
        // An empty optional means that nobody is logged in, which differs from a user with an
        // empty list.
        std::optional<data::User> user;
        if (hasUser)
            user = data::User{.role = role, .permissions = permissions};
        QCOMPARE(shell::hasPagePermission(user, page), allowed);
    }

    void aStoredListKeepsOnlyWhatAModuleGrants()
    {
        // Eight entries go in and two come out. The second "inwards" is a duplicate, "Clients" has
        // the wrong case, and the other dropped keys are not grantable. The order of the first
        // appearances is kept.
        QCOMPARE(shell::grantedPages({"inwards", "admin_panel", "all", "backup_settings", "Clients", "inwards",
                                      "profit_loss", "no_such_page"}),
                 (QStringList{"inwards", "profit_loss"}));
    }

    void roleDefaults()
    {
        QStringList modules;
        // Key and label are joined so that one comparison covers both, along with the order of the
        // modules.
        for (const shell::Module& module : shell::grantableModules())
            modules << module.pageKey + "=" + module.label;
        QCOMPARE(modules, (QStringList{"dashboard=Dashboard", "clients=Clients", "vendors=Vendors", "inwards=Inwards",
                                       "payments=Payments", "expenses=Expenses", "expense_categories=Expense Category",
                                       "settings=Settings", "sync_settings=Sync Settings", "dropdowns=Masters",
                                       "inventory=Inventory", "purchases=Purchases", "billing=Billing",
                                       "quotations=Quotations", "daybook=Daybook", "profit_loss=Profit & Loss"}));
        // 16 is the length of the full list above, so this role starts with every grantable
        // module.
        QCOMPARE(shell::defaultModulesForRole("Admin").size(), 16);
        QCOMPARE(shell::defaultModulesForRole("Front Desk"),
                 (QStringList{"dashboard", "clients", "inwards", "payments", "billing", "quotations"}));
        QCOMPARE(shell::defaultModulesForRole("Technician"), QStringList{"inwards"});
        QCOMPARE(shell::defaultModulesForRole("HR"),
                 (QStringList{"dashboard", "expenses", "expense_categories", "daybook"}));
        // A role outside the four known ones gets an empty list and not some fallback.
        QVERIFY(shell::defaultModulesForRole("Manager").isEmpty());
        QCOMPARE(shell::userRoles(), (QStringList{"Admin", "Front Desk", "Technician", "HR"}));
    }

    void aRegisteredScreenBecomesItsPagesFactory()
    {
        // The factory is only stored and compared, never called, so returning null does no harm
        // here.
        const shell::PageFactory factory = [](shell::AppScope&) -> QWidget* { return nullptr; };
        QVERIFY(shell::registerPageScreen(shell::page::backupSettings, factory));
        QVERIFY(shell::findPage(shell::page::backupSettings)->factory == factory);
        // Registering a screen fills in the factory and leaves the page's title as it was.
        QCOMPARE(shell::findPage(shell::page::backupSettings)->title, QStringLiteral("Google Drive Backup"));
    }
};

LARKMEND_TEST_GUILESS_MAIN(PagePermissionsTest)
#include "tst_page_permissions.moc"
