#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace larkmend::platform {

// A plain application error: a message meant for the console and, where a screen shows it, for the user.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The printed form of an error, as console lines show it after "what failed: ".
QString describeError(const std::exception& error);
QString describeError(std::exception_ptr error);

} // namespace larkmend::platform
