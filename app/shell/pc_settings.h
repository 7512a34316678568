#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace larkmend::platform {
class Preferences;
}

namespace larkmend::shell {

// Makes this PC use its local database again. The host's database is closed while the preferences still say
// paired, so the client closes it without encrypting it (a client never rewrites the host's file); a failure of
// that close is printed and the pairing is forgotten all the same.
QCoro::Task<void> leavePairedHost();

// The settings of this PC, whatever company is open: the AI key (kept in the protected storage), the GST
// defaults, the printer, the pairing with a host PC, and the program's version text.
//
// Each setter stores its values, then notifies with changed(); a failing store reaches the caller, with the
// fields already set keeping their new values and no notification.
class PcSettings : public QObject {
    Q_OBJECT
public:
    explicit PcSettings(QObject* parent = nullptr);

    const QString& geminiApiKey() const { return m_geminiApiKey; }
    bool isGstEnabled() const { return m_gstEnabled; }
    double defaultGstPercentage() const { return m_defaultGstPercentage; }
    const std::optional<QString>& defaultPrinterName() const { return m_defaultPrinterName; }
    bool enableDirectPrint() const { return m_enableDirectPrint; }
    const QString& versionText() const { return m_versionText; }
    // This PC uses the database of a host PC, at this address.
    bool isPairedClient() const { return m_pairedClient; }
    const QString& pairedHostIp() const { return m_pairedHostIp; }

    QCoro::Task<void> setGeminiApiKey(QString key);
    QCoro::Task<void> setGstSettings(bool enabled, double rate);
    // No printer (none or an empty name) removes the stored one.
    QCoro::Task<void> savePrinterSettings(std::optional<QString> printerName, bool directPrint);
    // Stops using the host PC's database: forgets the pairing and closes the host's file, so that the next use
    // of the database opens this PC's own. The caller then restarts the application.
    QCoro::Task<void> disconnectPairedClient();

signals:
    void changed();

private:
    // The application's start reads the settings.
    friend class AppState;

    // The version text from the version the host program carries.
    void readVersion();
    QCoro::Task<void> readSettings(platform::Preferences& preferences);

    QString m_geminiApiKey;
    bool m_gstEnabled = true;
    double m_defaultGstPercentage = 18.0;
    std::optional<QString> m_defaultPrinterName;
    bool m_enableDirectPrint = false;
    QString m_versionText;
    bool m_pairedClient = false;
    QString m_pairedHostIp;
};

} // namespace larkmend::shell
