#include "shell/page_permissions.h"

namespace larkmend::shell {

const QList<Module>& grantableModules()
{
    static const QList<Module> modules = {
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard")},
        {QStringLiteral("clients"), QStringLiteral("Clients")},
        {QStringLiteral("vendors"), QStringLiteral("Vendors")},
        {QStringLiteral("inwards"), QStringLiteral("Inwards")},
        {QStringLiteral("payments"), QStringLiteral("Payments")},
        {QStringLiteral("expenses"), QStringLiteral("Expenses")},
        {QStringLiteral("expense_categories"), QStringLiteral("Expense Category")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
        {QStringLiteral("sync_settings"), QStringLiteral("Sync Settings")},
        {QStringLiteral("dropdowns"), QStringLiteral("Masters")},
        {QStringLiteral("inventory"), QStringLiteral("Inventory")},
        {QStringLiteral("purchases"), QStringLiteral("Purchases")},
        {QStringLiteral("billing"), QStringLiteral("Billing")},
        {QStringLiteral("quotations"), QStringLiteral("Quotations")},
        {QStringLiteral("daybook"), QStringLiteral("Daybook")},
        {QStringLiteral("profit_loss"), QStringLiteral("Profit & Loss")},
    };
    return modules;
}

const QStringList& userRoles()
{
    static const QStringList roles = {QStringLiteral("Admin"), QStringLiteral("Front Desk"),
                                      QStringLiteral("Technician"), QStringLiteral("HR")};
    return roles;
}

QStringList defaultModulesForRole(const QString& role)
{
    if (role == QLatin1String("Admin")) {
        QStringList all;
        for (const Module& module : grantableModules())
            all.append(module.pageKey);
        return all;
    }
    if (role == QLatin1String("Front Desk"))
        return {QStringLiteral("dashboard"), QStringLiteral("clients"), QStringLiteral("inwards"),
                QStringLiteral("payments"),  QStringLiteral("billing"), QStringLiteral("quotations")};
    if (role == QLatin1String("Technician"))
        return {QStringLiteral("inwards")};
    if (role == QLatin1String("HR"))
        return {QStringLiteral("dashboard"), QStringLiteral("expenses"), QStringLiteral("expense_categories"),
                QStringLiteral("daybook")};
    return {};
}

bool hasPagePermission(const std::optional<data::User>& currentUser, const QString& pageKey)
{
    if (!currentUser)
        return true;
    if (currentUser->role == QLatin1String("Admin"))
        return true;
    return currentUser->permissions.contains(pageKey);
}

} // namespace larkmend::shell
