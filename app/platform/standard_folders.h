#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

namespace larkmend::platform {

// The per-user folders the application keeps its files in. Tests move all of them under one root.
class StandardFolders {
public:
    static QString applicationSupport(); // the database when no drive holds it
    static QString configuration();      // the preferences
    static QString documents();
    static QString temporary();

    // Every folder becomes a sub-folder of `root`; an empty root returns to the system's folders.
    static void setRootForTests(const QString& root);
};

// A new, open temporary file in the temporary folder, named after the pattern ("name_XXXXXX.db"); removed when
// the object goes. Raises AppError when it cannot be made.
std::unique_ptr<QTemporaryFile> openTemporaryFile(const QString& pattern);

} // namespace larkmend::platform
