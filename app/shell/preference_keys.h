#pragma once

#include "platform/preferences.h"

#include <QCoroTask>
#include <QLatin1String>
#include <QString>

#include <optional>
#include <type_traits>

namespace larkmend::shell {

// A key of the preferences store together with the type of its value, so that a key is never read or written
// as another type.
template<typename T>
struct PreferenceKey {
    QLatin1String name;
};

// The keys of the settings and the session of this PC.
namespace prefs {
inline constexpr PreferenceKey<bool> isGstEnabled{QLatin1String("isGstEnabled")};
inline constexpr PreferenceKey<double> defaultGstPercentage{QLatin1String("defaultGstPercentage")};
inline constexpr PreferenceKey<bool> isSidebarCollapsed{QLatin1String("isSidebarCollapsed")};
inline constexpr PreferenceKey<QString> defaultPrinterName{QLatin1String("defaultPrinterName")};
inline constexpr PreferenceKey<bool> enableDirectPrint{QLatin1String("enableDirectPrint")};
inline constexpr PreferenceKey<bool> isLanHost{QLatin1String("isLanHost")};
inline constexpr PreferenceKey<QString> lanHostKey{QLatin1String("lanHostKey")};
inline constexpr PreferenceKey<bool> isLoggedIn{QLatin1String("isLoggedIn")};
inline constexpr PreferenceKey<qint64> loggedInCompanyId{QLatin1String("loggedInCompanyId")};
inline constexpr PreferenceKey<qint64> loggedInUserId{QLatin1String("loggedInUserId")};
inline constexpr PreferenceKey<bool> isPairedClient{QLatin1String("isPairedClient")};
inline constexpr PreferenceKey<QString> pairedHostIp{QLatin1String("pairedHostIp")};
inline constexpr PreferenceKey<QString> syncMode{QLatin1String("syncMode")};
// The shop's own cloud project, as typed on the sync settings page; none of them is a secret.
inline constexpr PreferenceKey<QString> firebaseApiKey{QLatin1String("firebase_apiKey")};
inline constexpr PreferenceKey<QString> firebaseProjectId{QLatin1String("firebase_projectId")};
inline constexpr PreferenceKey<QString> firebaseAppId{QLatin1String("firebase_appId")};
inline constexpr PreferenceKey<QString> firebaseMessagingSenderId{QLatin1String("firebase_messagingSenderId")};
// Only read to move a value of older versions into the protected storage.
inline constexpr PreferenceKey<QString> geminiApiKey{QLatin1String("geminiApiKey")};
} // namespace prefs

// The stored value; absent when the key is absent or holds another type.
template<typename T>
std::optional<T> readPreference(const platform::Preferences& preferences, PreferenceKey<T> key)
{
    const QString name = key.name;
    if constexpr (std::is_same_v<T, bool>)
        return preferences.getBool(name);
    else if constexpr (std::is_same_v<T, qint64>)
        return preferences.getInt(name);
    else if constexpr (std::is_same_v<T, double>)
        return preferences.getDouble(name);
    else
        return preferences.getString(name);
}

template<typename T>
QCoro::Task<void> writePreference(platform::Preferences& preferences, PreferenceKey<T> key, T value)
{
    const QString name = key.name;
    if constexpr (std::is_same_v<T, bool>) {
        auto writing = preferences.setBool(name, value);
        co_await writing;
    } else if constexpr (std::is_same_v<T, qint64>) {
        auto writing = preferences.setInt(name, value);
        co_await writing;
    } else if constexpr (std::is_same_v<T, double>) {
        auto writing = preferences.setDouble(name, value);
        co_await writing;
    } else {
        auto writing = preferences.setString(name, value);
        co_await writing;
    }
}

template<typename T>
QCoro::Task<void> removePreference(platform::Preferences& preferences, PreferenceKey<T> key)
{
    const QString name = key.name;
    auto removing = preferences.remove(name);
    co_await removing;
}

} // namespace larkmend::shell
