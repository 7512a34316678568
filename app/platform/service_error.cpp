/*
 * Steps down the parsed JSON without checks: malformed text, a missing key or a wrong type becomes
 * an empty value, and so an empty string.
 */
#include "platform/service_error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace larkmend::platform {

QString serviceErrorMessage(const QByteArray& body)
{
    return QJsonDocument::fromJson(body)
        .object()
        .value(QStringLiteral("error"))
        .toObject()
        .value(QStringLiteral("message"))
        .toString();
}

} // namespace larkmend::platform
