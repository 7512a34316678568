#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace larkmend::jobs {

// The client types, in the order every list of them shows.
const QStringList& clientTypes();
// Where clients come from, in the order the client form offers them.
const QStringList& clientSources();

// An e-mail address as the client checks accept it: word characters, dots and hyphens before the "@", then
// dot-separated parts ending in one of 2 to 4 characters.
bool isValidEmail(const QString& text);

} // namespace larkmend::jobs
