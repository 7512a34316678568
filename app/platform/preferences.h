#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace larkmend::platform {

// The settings of this PC: typed values by key in one JSON file of the per-user configuration folder. The
// file is read once; reads come from memory; every change is written to a temporary file beside it and
// renamed over it, off the UI thread, in the order the changes were made. A value stored with another type
// reads as absent.
class Preferences {
public:
    // The process's store, loaded on first use from StandardFolders::configuration().
    static QCoro::Task<Preferences*> instance();
    // Tests: forget the loaded store so that the next instance() reads the file again.
    static void resetForTests();

    explicit Preferences(QString filePath, QJsonObject values = {});

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    bool contains(const QString& key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

    QCoro::Task<void> setString(const QString& key, const QString& value);
    QCoro::Task<void> setBool(const QString& key, bool value);
    QCoro::Task<void> setInt(const QString& key, qint64 value);
    QCoro::Task<void> setDouble(const QString& key, double value);
    QCoro::Task<void> setStringList(const QString& key, const QStringList& value);
    QCoro::Task<void> remove(const QString& key);
    QCoro::Task<void> clear();

    QString filePath() const { return m_filePath; }

    // Reads a store's file; a missing or damaged file is an empty store, so the application starts with
    // its defaults.
    static QJsonObject readFile(const QString& filePath);

private:
    QCoro::Task<void> store(const QString& key, const QString& type, const QJsonValue& value);
    QCoro::Task<void> save();
    std::optional<QJsonValue> typed(const QString& key, const QString& type) const;

    QString m_filePath;
    QJsonObject m_values; // key -> {"type": ..., "value": ...}
};

} // namespace larkmend::platform
