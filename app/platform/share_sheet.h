#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

class QUrl;

namespace larkmend::platform {

// The platform's share of a file's bytes under a file name (on Windows the system's share sheet).
class ShareSheet {
public:
    virtual ~ShareSheet() = default;

    // Completes when the bytes have been handed over; a failure raises AppError.
    virtual QCoro::Task<void> share(QByteArray bytes, QString fileName) = 0;

    // The process's share: the desktop stand-in unless a test put another in its place.
    static ShareSheet& instance();
    // Tests: use `sheet` (not owned) until called again with nullptr.
    static void setInstanceForTests(ShareSheet* sheet);
};

// The desktop build has no share sheet: the bytes are saved under the file name in the temporary folder and
// that folder is opened, so the user can pass the file on from there.
class FolderShareSheet : public ShareSheet {
public:
    // Opens a folder for the user; false when it could not.
    using FolderOpener = std::function<bool(const QUrl&)>;

    // Without an opener the desktop's file manager opens the folder.
    explicit FolderShareSheet(FolderOpener openFolder = {});

    QCoro::Task<void> share(QByteArray bytes, QString fileName) override;

    // Where shared files are saved.
    static QString folder();

private:
    FolderOpener m_openFolder;
};

} // namespace larkmend::platform
