/*
 * Holds this PC's settings in memory and keeps them in step with the preferences store and the
 * protected storage. readSettings fills the fields at start, with defaults for absent values, and
 * emits nothing. The setters are coroutines that write to the stores and emit changed() at the
 * end. Each member coroutine that uses the object after a suspension holds a QPointer to it,
 * because the object may be destroyed meanwhile. disconnectPairedClient clears the stored pairing
 * through leavePairedHost before it clears the fields.
 */
#include "shell/pc_settings.h"

#include "data/app_database.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"
#include "shell/preference_keys.h"

#include <QCoreApplication>
#include <QPointer>

namespace larkmend::shell {

PcSettings::PcSettings(QObject* parent)
    : QObject(parent)
{
}

void PcSettings::readVersion()
{
    // The host program carries the package's version.
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        platform::consoleLine(QStringLiteral("Error loading package info: the program carries no version"));
    else
        m_versionText = QStringLiteral("v") + version;
}

QCoro::Task<void> PcSettings::readSettings(platform::Preferences& preferences)
{
    QPointer<PcSettings> self(this);
    // An absent value, or one stored as another type, reads as nullopt and takes the default: GST
    // on at 18 percent, no direct print, not paired.
    m_gstEnabled = readPreference(preferences, prefs::isGstEnabled).value_or(true);
    m_defaultGstPercentage = readPreference(preferences, prefs::defaultGstPercentage).value_or(18.0);
    m_defaultPrinterName = readPreference(preferences, prefs::defaultPrinterName);
    m_enableDirectPrint = readPreference(preferences, prefs::enableDirectPrint).value_or(false);
    m_pairedClient = readPreference(preferences, prefs::isPairedClient).value_or(false);
    m_pairedHostIp = readPreference(preferences, prefs::pairedHostIp).value_or(QString());

    // The key belongs in the protected storage; a plain value left in the preferences is moved there. Without
    // protected storage it stays where it is rather than being lost.
    platform::SecretStore& secrets = platform::SecretStore::instance();
    const QString keyName = prefs::geminiApiKey.name;
    std::optional<QString> key = co_await secrets.read(keyName);
    if (!self)
        co_return;
    // Only a missing protected entry leads to the preferences; a stored one wins even when a plain
    // value is still there.
    if (!key) {
        if (const std::optional<QString> plain = readPreference(preferences, prefs::geminiApiKey);
            plain && !plain->isEmpty()) {
            if (secrets.isAvailable()) {
                // Written before the plain value is removed: if the write throws, the key is still
                // in the preferences.
                co_await secrets.write(keyName, *plain);
                co_await removePreference(preferences, prefs::geminiApiKey);
            }
            // Used for this run whether or not it could be moved.
            key = plain;
        }
    }
    if (self)
        m_geminiApiKey = key.value_or(QString());
}

QCoro::Task<void> PcSettings::setGeminiApiKey(QString key)
{
    QPointer<PcSettings> self(this);
    auto storing = platform::SecretStore::instance().write(QString(prefs::geminiApiKey.name), key);
    co_await storing;
    if (!self)
        co_return;
    // Set only after the write succeeded, so a failed write leaves the old key in use.
    m_geminiApiKey = key;
    emit changed();
}

QCoro::Task<void> PcSettings::setGstSettings(bool enabled, double rate)
{
    QPointer<PcSettings> self(this);
    // The fields change before the first suspension, so the getters return the new values while
    // the writes are still running.
    m_gstEnabled = enabled;
    m_defaultGstPercentage = rate;
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await writePreference(*preferences, prefs::isGstEnabled, enabled);
    co_await writePreference(*preferences, prefs::defaultGstPercentage, rate);
    if (self)
        emit changed();
}

QCoro::Task<void> PcSettings::savePrinterSettings(std::optional<QString> printerName, bool directPrint)
{
    QPointer<PcSettings> self(this);
    // An empty name becomes none, so the field and the store agree that there is no printer.
    if (printerName && printerName->isEmpty())
        printerName.reset();
    m_defaultPrinterName = printerName;
    m_enableDirectPrint = directPrint;
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    // No printer is stored as an absent key, which readSettings reads back as nullopt.
    if (printerName)
        co_await writePreference(*preferences, prefs::defaultPrinterName, *printerName);
    else
        co_await removePreference(*preferences, prefs::defaultPrinterName);
    co_await writePreference(*preferences, prefs::enableDirectPrint, directPrint);
    if (self)
        emit changed();
}

QCoro::Task<void> leavePairedHost()
{
    try {
        co_await data::AppDatabase::instance().closeAndEncryptDatabase();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error closing the host's database: ") + platform::describeError(error));
    }
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await writePreference(*preferences, prefs::isPairedClient, false);
    co_await writePreference(*preferences, prefs::pairedHostIp, QString());
}

QCoro::Task<void> PcSettings::disconnectPairedClient()
{
    QPointer<PcSettings> self(this);
    co_await leavePairedHost();
    if (!self)
        co_return;
    // Reached only once the stored pairing is cleared; if that throws, the fields still say
    // paired.
    m_pairedClient = false;
    m_pairedHostIp.clear();
    emit changed();
}

} // namespace larkmend::shell
