/*
 * Keeps the settings as one JSON object in memory and writes the whole object out after each
 * change. Setters pass through store, which records the value together with its type name and then
 * calls save; getters pass through typed, which compares that name before the value is converted.
 * Loading and saving share a single worker thread, while m_values itself has no lock and belongs
 * to the calling thread.
 */
#include "platform/preferences.h"

#include "platform/file_write.h"
#include "platform/standard_folders.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace larkmend::platform {

namespace {

const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");

// One thread for the store's file, so writes land in the order they were made.
QThreadPool& filePool()
{
    // The pool is never deleted, so it stays usable while other static objects are destroyed at
    // exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

std::unique_ptr<Preferences>& loaded()
{
    static std::unique_ptr<Preferences> store;
    return store;
}

} // namespace

// The pointer stays owned by `loaded` and is valid until resetForTests. When two callers load at
// once, the first store wins: replacing it would leave the first caller with a dangling pointer
// and drop any change made through it.
QCoro::Task<Preferences*> Preferences::instance()
{
    if (!loaded()) {
        const QString filePath = QDir(StandardFolders::configuration()).filePath(QStringLiteral("preferences.json"));
        // The path is captured by value because the lambda runs on another thread. Reading on the
        // same pool as the writes also makes it wait for those already queued.
        QFuture<QJsonObject> reading = QtConcurrent::run(&filePool(), [filePath] { return readFile(filePath); });
        QJsonObject values = co_await reading;
        if (!loaded()) // another caller may have finished loading while this one waited
            loaded() = std::make_unique<Preferences>(filePath, std::move(values));
    }
    co_return loaded().get();
}

void Preferences::resetForTests()
{
    loaded().reset();
}

Preferences::Preferences(QString filePath, QJsonObject values)
    : m_filePath(std::move(filePath))
    , m_values(std::move(values))
{
}

// Uses no member state, since instance runs it on the worker thread before a store exists. Text
// that does not parse gives a null document, which is no object and so ends as an empty one.
QJsonObject Preferences::readFile(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object() : QJsonObject();
}

// A missing key, or an entry that is not an object, becomes an empty object without a value and so
// reads as absent. An entry of type "int" asked for as "double" is absent too; numbers are not
// converted between the two.
std::optional<QJsonValue> Preferences::typed(const QString& key, const QString& type) const
{
    const QJsonObject entry = m_values.value(key).toObject();
    if (entry.value(kType).toString() != type || !entry.contains(kValue))
        return std::nullopt;
    return entry.value(kValue);
}

std::optional<QString> Preferences::getString(const QString& key) const
{
    const auto value = typed(key, QStringLiteral("string"));
    return value && value->isString() ? std::optional(value->toString()) : std::nullopt;
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    const auto value = typed(key, QStringLiteral("bool"));
    return value && value->isBool() ? std::optional(value->toBool()) : std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    const auto value = typed(key, QStringLiteral("int"));
    // JSON has a single number type, so isDouble also holds for whole numbers. A fraction edited
    // into the file, such as 2.5 under "int", reads as 0.
    return value && value->isDouble() ? std::optional(value->toInteger()) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    const auto value = typed(key, QStringLiteral("double"));
    return value && value->isDouble() ? std::optional(value->toDouble()) : std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    const auto value = typed(key, QStringLiteral("stringList"));
    if (!value || !value->isArray())
        return std::nullopt;
    QStringList list;
    // An item that is not a string becomes an empty one instead of making the whole list absent.
    for (const QJsonValue item : value->toArray())
        list.append(item.toString());
    return list;
}

QCoro::Task<void> Preferences::setString(const QString& key, const QString& value)
{
    return store(key, QStringLiteral("string"), value);
}

QCoro::Task<void> Preferences::setBool(const QString& key, bool value)
{
    return store(key, QStringLiteral("bool"), value);
}

QCoro::Task<void> Preferences::setInt(const QString& key, qint64 value)
{
    return store(key, QStringLiteral("int"), value);
}

QCoro::Task<void> Preferences::setDouble(const QString& key, double value)
{
    return store(key, QStringLiteral("double"), value);
}

QCoro::Task<void> Preferences::setStringList(const QString& key, const QStringList& value)
{
    return store(key, QStringLiteral("stringList"), QJsonArray::fromStringList(value));
}

// This is a plain function that returns save's task, not a coroutine. Memory is therefore updated
// before it returns, and a getter called straight afterwards sees the new value even if the write
// is still waiting.
QCoro::Task<void> Preferences::store(const QString& key, const QString& type, const QJsonValue& value)
{
    m_values.insert(key, QJsonObject{{kType, type}, {kValue, value}});
    return save();
}

QCoro::Task<void> Preferences::remove(const QString& key)
{
    m_values.remove(key);
    return save();
}

QCoro::Task<void> Preferences::clear()
{
    // The file is not deleted; it is rewritten with an empty object.
    m_values = QJsonObject();
    return save();
}

QCoro::Task<void> Preferences::save()
{
    // The snapshot is taken now, so the file always holds the values as they were after this change.
    const QByteArray bytes = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
    return writeFileInBackground(m_filePath, bytes, &filePool());
}

} // namespace larkmend::platform
