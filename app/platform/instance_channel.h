#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace larkmend::platform {

// How a second start of the application reaches the copy that is already running, so that copy can bring its
// window forward. A local socket named after the key (the database the copies would share).
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);

    // Listens under `key`; `comeForward` runs on the UI thread whenever another start asks. False when the
    // name cannot be taken.
    bool listen(const QString& key, std::function<void()> comeForward);

    // Asks the copy listening under `key` to bring its window forward; false when no copy answered.
    static QCoro::Task<bool> askToComeForward(QString key);

    // The channel's name for a database path: the same path gives the same name in every copy.
    static QString keyFor(const QString& databasePath);

private:
    QLocalServer* m_server = nullptr;
    std::function<void()> m_comeForward;
};

} // namespace larkmend::platform
