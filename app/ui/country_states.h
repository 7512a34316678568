#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace larkmend::ui {

// India's 28 states and 8 union territories, in that order: what India offers when the data set yields none.
const QStringList& builtInIndianStates();

// The bundled data set of countries and their states.
QString countryStatesDataSetPath();

// The states the data set (a JSON array of {"name", "iso", "states"}) gives the first country whose name equals
// `country` ignoring case, in ascending text order; empty for a country it does not know. Throws AppError when
// the data set cannot be read.
QStringList statesInDataSet(const QByteArray& dataSet, const QString& country);

// The states of a country, in ascending text order, possibly none; never fails. The data set is read off the
// UI thread; when it gives India no states, or cannot be read (a console line says why), India has the
// built-in names.
QCoro::Task<QStringList> loadStatesOfCountry(QString country, QString dataSetPath = countryStatesDataSetPath());

} // namespace larkmend::ui
