#pragma once

#include "platform/app_error.h"

#include <QObject>
#include <QString>

namespace larkmend::platform {

// A part of the application that brings a heavy library (the web engine, Qt Multimedia, Qt PDF) is a library of its
// own beside the application library, loaded on its first use: the window shows without those libraries, and a
// part that is missing fails the screen that needs it, with its reason, rather than the start.

// The root object of the part `name` (its library's base name), loading the part on first use; throws AppError
// saying why when the part cannot be loaded. UI thread only.
QObject* loadApplicationPart(const QString& name);

// The part's interface `Interface` (declared with Q_DECLARE_INTERFACE).
template<typename Interface>
Interface& applicationPart(const QString& name)
{
    if (auto* part = qobject_cast<Interface*>(loadApplicationPart(name)))
        return *part;
    throw AppError(QStringLiteral("The application part %1 does not offer what the application needs").arg(name));
}

} // namespace larkmend::platform
