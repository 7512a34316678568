#pragma once

#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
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

// The client with this id among the listed clients (the company's live ones); none when it is not there (deleted
// meanwhile).
std::optional<data::Client> findClient(const QList<data::Client>& clients, qint64 clientId);

// The live client of this id in the company, read by its id; none when there is none (deleted meanwhile).
QCoro::Task<std::optional<data::Client>> readClient(data::CompanyId companyId, qint64 clientId);

// The client of a job among the listed clients, else "Unknown Client" with every other field empty.
data::Client jobClient(qint64 clientId, const QList<data::Client>& clients);
// The same, read by its id.
QCoro::Task<data::Client> readJobClient(data::CompanyId companyId, qint64 clientId);

} // namespace larkmend::jobs
