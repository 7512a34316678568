#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace larkmend::sync {

// Why a peer's image file name is refused, or nothing when it is a plain file name that stays inside the
// images folder on every system: not empty, not "." or "..", no path separator, drive colon or control
// character, no Windows device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension), no
// trailing dot or space, at most 255 bytes.
std::optional<QString> imageNameFault(const QString& name);

// The MIME type of an image by its extension; "image/jpeg" when there is none or it is unknown.
QByteArray imageContentType(const QString& name);

} // namespace larkmend::sync
