#pragma once

#include "platform/sqlite/row.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace larkmend::platform {
class CloudStorageClient;
}

namespace larkmend::sync {

// How long each transfer may take, and the pauses before the interface restarts after a successful one.
struct CloudSyncTimings {
    std::chrono::milliseconds imageCheck{15'000};
    std::chrono::milliseconds imageUpload{15'000};
    std::chrono::milliseconds databaseUpload{30'000};
    std::chrono::milliseconds databaseDownload{30'000};
    std::chrono::milliseconds imageDownload{10'000};
    std::chrono::milliseconds pause{1'000};
};

// The largest database and image a pull takes from the cloud.
inline constexpr qint64 kMaxCloudDatabaseBytes = 52'428'800;
inline constexpr qint64 kMaxCloudImageBytes = 10'485'760;

// Where a company's database and job images lie in the cloud storage.
QString cloudDatabasePath(qint64 companyId);
QString cloudImagePath(qint64 companyId, const QString& imageName);

// The job image file names of the rows of `SELECT images FROM inward_entries`: each row's JSON list (a row that
// is not one is passed over), each reference's file name, each name once in the order first met, empty ones
// left out. A name that could leave the images folder is left out too, with a console line.
QStringList jobImageNames(const sqlite::Rows& rows);

// Moves the application's database and job images between this PC and the run's cloud storage, for one
// company's storage paths. The images are those the jobs name, in the application's images folder. Each step
// is told through `step` (the progress from 0 to 1 and the status text) before it runs. A failed image
// transfer is printed and passed over; any other failure reaches the caller.
class CloudSync : public QObject {
    Q_OBJECT
public:
    CloudSync(std::unique_ptr<platform::CloudStorageClient> storage, CloudSyncTimings timings);
    ~CloudSync() override;

    const CloudSyncTimings& timings() const { return m_timings; }

    // Uploads the images the cloud lacks, then the database, closed and encrypted at rest first; answers the
    // number of images uploaded.
    QCoro::Task<int> cloudPush(qint64 companyId);
    // Replaces the database by the cloud's copy, checked first (as a backup import checks a file) and undone on
    // failure, the replaced file kept as "<database path>.local_backup"; then downloads the images missing here.
    // Answers the number of images downloaded.
    QCoro::Task<int> cloudPull(qint64 companyId);

signals:
    void step(double progress, const QString& status);

private:
    QCoro::Task<int> pushImages(qint64 companyId);
    QCoro::Task<void> pushDatabase(qint64 companyId);
    QCoro::Task<void> pullDatabase(qint64 companyId);
    QCoro::Task<int> pullImages(qint64 companyId);

    std::unique_ptr<platform::CloudStorageClient> m_storage;
    CloudSyncTimings m_timings;
};

// The storage of the run's cloud app, at the cloud storage's address; fails with "Firebase Not Initialized"
// when no cloud app exists in this run.
std::unique_ptr<platform::CloudStorageClient> runCloudStorage();

} // namespace larkmend::sync
