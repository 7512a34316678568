/*
 * Decides who may open which page, from the role and the permission list in the user's row
 * together with the page registry. The registry's module numbers determine which pages can be
 * granted at all, and its administrator rule marks pages that no grant opens. Both the
 * navigation's checks and the menus' offers rest on hasPagePermission().
 */
#include "shell/page_permissions.h"

#include "shell/page_registry.h"

#include <algorithm>

namespace larkmend::shell {

namespace {

constexpr Role kRoles[] = {Role::Admin, Role::FrontDesk, Role::Technician, Role::HR};

} // namespace

QString roleName(Role role)
{
    switch (role) {
    case Role::Admin:
        return QStringLiteral("Admin");
    case Role::FrontDesk:
        return QStringLiteral("Front Desk");
    case Role::Technician:
        return QStringLiteral("Technician");
    case Role::HR:
        return QStringLiteral("HR");
    }
    return {};
}

bool hasRole(const data::User& user, Role role)
{
    return user.role == roleName(role);
}

bool hasRole(const std::optional<data::User>& user, Role role)
{
    return user && hasRole(*user, role);
}

const QList<Module>& grantableModules()
{
    // Built once, at the first call, and sorted by module number instead of menu position: Vendors
    // (3) comes between Clients (2) and Inwards (4), although the registry lists it in a later
    // group. Two pages with one number would have no fixed order, as std::sort is not stable.
    static const QList<Module> modules = [] {
        QList<const PageInfo*> grantable;
        for (const PageInfo& info : pageRegistry())
            if (info.module > 0)
                grantable.append(&info);
        std::sort(grantable.begin(), grantable.end(),
                  [](const PageInfo* a, const PageInfo* b) { return a->module < b->module; });
        QList<Module> list;
        for (const PageInfo* info : std::as_const(grantable))
            list.append({info->key, info->title});
        return list;
    }();
    return modules;
}

const QStringList& userRoles()
{
    static const QStringList roles = [] {
        QStringList names;
        for (const Role role : kRoles)
            names.append(roleName(role));
        return names;
    }();
    return roles;
}

QStringList defaultModulesForRole(const QString& role)
{
    if (role == roleName(Role::Admin)) {
        QStringList all;
        for (const Module& module : grantableModules())
            all.append(module.pageKey);
        return all;
    }
    if (role == roleName(Role::FrontDesk))
        return {page::dashboard, page::clients, page::inwards, page::payments, page::billing, page::quotations};
    if (role == roleName(Role::Technician))
        return {page::inwards};
    if (role == roleName(Role::HR))
        return {page::dashboard, page::expenses, page::expenseCategories, page::daybook};
    return {};
}

QStringList grantedPages(const QStringList& permissions)
{
    // Keeps the stored order and drops repeats: payments, clients, payments becomes payments,
    // clients.
    QStringList granted;
    for (const QString& key : permissions) {
        const bool grantable = std::any_of(grantableModules().cbegin(), grantableModules().cend(),
                                           [&key](const Module& module) { return module.pageKey == key; });
        if (grantable && !granted.contains(key))
            granted.append(key);
    }
    return granted;
}

bool isAdministratorsPage(const QString& pageKey)
{
    const PageInfo* info = findPage(pageKey);
    // A key of no page gives false, so hasPagePermission() goes on to treat it by the ordinary
    // rules.
    return info && info->offer.rule == MenuOffer::Rule::Administrator;
}

bool hasPagePermission(const std::optional<data::User>& currentUser, const QString& pageKey)
{
    // This test comes first because the next one lets everyone in when no user is current; in the
    // other order an administrators' page would open without a user.
    if (isAdministratorsPage(pageKey))
        return hasRole(currentUser, Role::Admin);
    if (!currentUser)
        return true;
    // The role alone is enough here, so an administrator's stored list may be empty.
    if (hasRole(*currentUser, Role::Admin))
        return true;
    return grantedPages(currentUser->permissions).contains(pageKey);
}

} // namespace larkmend::shell
