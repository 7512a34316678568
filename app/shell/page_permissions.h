#pragma once

#include "data/company_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace larkmend::shell {

// The roles a user can hold, stored by name in the user's row.
enum class Role { Admin, FrontDesk, Technician, HR };

// The stored name of the role: "Admin", "Front Desk", "Technician", "HR".
QString roleName(Role role);
// Whether the user holds the role; names compare exactly, letter case included.
bool hasRole(const data::User& user, Role role);
bool hasRole(const std::optional<data::User>& user, Role role);

// The pages an administrator can grant, in the order of the user editor's check boxes.
struct Module {
    QString pageKey;
    QString label;
};
const QList<Module>& grantableModules();

// The role names the user editor offers, in order.
const QStringList& userRoles();
// The modules ticked when a role is chosen; a role that is none of the four gets none.
QStringList defaultModulesForRole(const QString& role);

// The keys of a stored permission list that a module grants; the rest (a page no module covers, a key of no page)
// grant nothing, whatever the stored text says.
QStringList grantedPages(const QStringList& permissions);

// Whether the page acts on the whole installation (every company's data, the staff accounts), so that only the
// role "Admin" opens it.
bool isAdministratorsPage(const QString& pageKey);

// Whether the current user may open the page: an administrators' page only for the role "Admin" (exactly so);
// any other page for everyone when no user is current, for the role "Admin", else when a module of the user's
// list grants it (exact keys).
bool hasPagePermission(const std::optional<data::User>& currentUser, const QString& pageKey);

} // namespace larkmend::shell
