/*
 * Finds a country's states in a JSON data set and falls back to a fixed list for India. The
 * coroutine sends reading and parsing to a background task, and errors from either arrive as
 * exceptions that it catches and logs. A failed read and an empty answer then take the same path:
 * India gets the built-in names, another country an empty list. The parsing function works on
 * bytes alone and touches no file, so it can be called on its own.
 */
#include "ui/country_states.h"

#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/console.h"
#include "ui/data_files.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace larkmend::ui {

using platform::AppError;

const QStringList& builtInIndianStates()
{
    // Built on the first call and shared by later ones; callers get a reference to it and must
    // copy it before changing the order.
    static const QStringList names = {
        QStringLiteral("Andhra Pradesh"),
        QStringLiteral("Arunachal Pradesh"),
        QStringLiteral("Assam"),
        QStringLiteral("Bihar"),
        QStringLiteral("Chhattisgarh"),
        QStringLiteral("Goa"),
        QStringLiteral("Gujarat"),
        QStringLiteral("Haryana"),
        QStringLiteral("Himachal Pradesh"),
        QStringLiteral("Jharkhand"),
        QStringLiteral("Karnataka"),
        QStringLiteral("Kerala"),
        QStringLiteral("Madhya Pradesh"),
        QStringLiteral("Maharashtra"),
        QStringLiteral("Manipur"),
        QStringLiteral("Meghalaya"),
        QStringLiteral("Mizoram"),
        QStringLiteral("Nagaland"),
        QStringLiteral("Odisha"),
        QStringLiteral("Punjab"),
        QStringLiteral("Rajasthan"),
        QStringLiteral("Sikkim"),
        QStringLiteral("Tamil Nadu"),
        QStringLiteral("Telangana"),
        QStringLiteral("Tripura"),
        QStringLiteral("Uttar Pradesh"),
        QStringLiteral("Uttarakhand"),
        QStringLiteral("West Bengal"),
        QStringLiteral("Andaman and Nicobar Islands"),
        QStringLiteral("Chandigarh"),
        QStringLiteral("Dadra and Nagar Haveli and Daman and Diu"),
        QStringLiteral("Delhi"),
        QStringLiteral("Jammu and Kashmir"),
        QStringLiteral("Ladakh"),
        QStringLiteral("Lakshadweep"),
        QStringLiteral("Puducherry"),
    };
    return names;
}

QString countryStatesDataSetPath()
{
    return dataFilePath(QStringLiteral("assets/data/country_states.json"));
}

QStringList statesInDataSet(const QByteArray& dataSet, const QString& country)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(dataSet, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("the country data set is not valid JSON: %1").arg(error.errorString()));
    if (!document.isArray())
        throw AppError(QStringLiteral("the country data set is not a list of countries"));
    // Both names are lowered before they are compared, so "INDIA" and "India" find the same entry.
    const QString wanted = country.toLower();
    for (const QJsonValue entry : document.array()) {
        // An element that is not an object becomes an empty one, whose name is the empty string,
        // so it is passed over unless the country asked for is empty too.
        const QJsonObject countryEntry = entry.toObject();
        if (countryEntry.value(QLatin1StringView("name")).toString().toLower() != wanted)
            continue;
        QStringList states;
        // A missing "states" value, or one that is not an array, gives no iterations and so an
        // empty list.
        for (const QJsonValue state : countryEntry.value(QLatin1StringView("states")).toArray())
            states.append(state.toString());
        // The order goes by character code, not by locale, so capitals come before small letters.
        std::sort(states.begin(), states.end());
        return states;
    }
    return {};
}

namespace {

QByteArray readDataSet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

QCoro::Task<QStringList> loadStatesOfCountry(QString country, QString dataSetPath)
{
    try {
        // The lambda holds its own copies of the path and the country, because it runs on another
        // thread while this coroutine is suspended.
        auto reading = platform::runInBackground<QStringList>(
            [dataSetPath, country] { return statesInDataSet(readDataSet(dataSetPath), country); });
        const QStringList states = co_await reading;
        // An empty list is not returned here, so that India can still reach the fallback below.
        if (!states.isEmpty())
            co_return states;
    } catch (const std::exception& error) {
        platform::consoleLine(
            QStringLiteral("Error fetching states for %1: %2").arg(country, platform::describeError(error)));
    }
    if (country.toLower() != QLatin1StringView("india"))
        co_return QStringList();
    // A copy, since the shared list is const and keeps states before territories. Sorting mixes
    // the two: "Andaman and Nicobar Islands" moves ahead of "Andhra Pradesh".
    QStringList fallback = builtInIndianStates();
    std::sort(fallback.begin(), fallback.end());
    co_return fallback;
}

} // namespace larkmend::ui
