#pragma once

#include <QString>

#include <stdexcept>

namespace larkmend::sqlite {

// A failure reported by SQLite (or by the layer about a database it cannot use), carrying SQLite's message.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int code = 1);

    QString message() const { return m_message; }
    int code() const { return m_code; }
    // Another connection held the file for longer than the busy timeout.
    bool isBusy() const;

private:
    QString m_message;
    int m_code;
};

} // namespace larkmend::sqlite
