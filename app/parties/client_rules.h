#pragma once

#include "data/company_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace larkmend::jobs {

// The client types, in the order every list of them shows.
const QStringList& clientTypes();
// Where clients come from, in the order the client form offers them.
const QStringList& clientSources();

// A number as a form's text field shows it: the shortest text that reads back the same, always with a fraction
// (1500 shows as "1500.0", -250.5 as "-250.5").
QString numberFieldText(double value);

// An e-mail address as the client checks accept it: word characters, dots and hyphens before the "@", then
// dot-separated parts ending in one of 2 to 4 characters.
bool isValidEmail(const QString& text);

// A decimal number as typed: an optional leading sign, digits with an optional fraction and exponent. None for
// anything else: a decimal comma, a thousands separator, words, or a number too large to hold.
std::optional<double> readDecimal(const QString& text);

// The client of a job among the listed clients, else "Unknown Client" with every other field empty.
data::Client jobClient(qint64 clientId, const QList<data::Client>& clients);

} // namespace larkmend::jobs
