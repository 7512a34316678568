#pragma once

#include <QByteArray>
#include <QString>

namespace larkmend::platform {

// The message of a web service's JSON error answer ({"error": {"message": "..."}}); empty when the body holds
// none.
QString serviceErrorMessage(const QByteArray& body);

} // namespace larkmend::platform
