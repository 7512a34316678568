/*
 * Plays a camera service whose devices, picture, delay and failures are public fields a test sets.
 * The service creates controllers that refer back to it, read those fields as they work and log
 * what they did there. Opening and capturing first wait for the delay, so callers go through a
 * real suspension and need a running event loop.
 */
#pragma once

#include "platform/app_error.h"
#include "platform/camera.h"

#include <QCoroTimer>
#include <QLabel>

#include <chrono>
#include <optional>

namespace larkmend::test {

class FakeCameras;

// A camera that answers after a moment, as a real one does, and fails when its service says so.
class FakeCameraController : public platform::CameraController {
public:
    FakeCameraController(FakeCameras& cameras, platform::CameraDescription camera)
        : m_cameras(cameras)
        , m_camera(std::move(camera))
    {
    }

    QCoro::Task<void> initialize() override;
    QWidget* createPreview(QWidget* parent) override
    {
        auto* preview = new QLabel(QStringLiteral("Live: ") + m_camera.name, parent);
        preview->setAlignment(Qt::AlignCenter);
        preview->setStyleSheet(QStringLiteral("background: #37474f; color: white; font-size: 20px;"));
        return preview;
    }
    QSize previewSize() const override { return {640, 480}; }
    bool isTakingPicture() const override { return m_takingPicture; }
    QCoro::Task<QByteArray> takePicture() override;
    QCoro::Task<void> release() override;

private:
    // A reference, not a copy: the service must outlive its controllers and their waiting
    // coroutines, and a change to its fields reaches controllers already created.
    FakeCameras& m_cameras;
    platform::CameraDescription m_camera;
    bool m_takingPicture = false;
};

// The cameras a test sets up, with what they were asked to do.
class FakeCameras : public platform::CameraService {
public:
    QList<platform::CameraDescription> cameras;
    // While one of these three is set, the matching step throws an AppError with this text.
    std::optional<QString> listFailure;
    std::optional<QString> openFailure;
    std::optional<QString> captureFailure;
    QByteArray picture = QByteArrayLiteral("\xff\xd8\xff\xe0 a picture as the camera wrote it");
    std::chrono::milliseconds delay{5};

    QByteArrayList opened;   // ids, in the order the cameras were opened
    QByteArrayList released; // ids, in the order they were released
    int picturesTaken = 0;

    static platform::CameraDescription camera(const QByteArray& id, const QString& name) { return {id, name}; }

    QCoro::Task<QList<platform::CameraDescription>> availableCameras() override
    {
        if (listFailure)
            throw platform::AppError(*listFailure);
        const QList<platform::CameraDescription> listed = cameras;
        co_return listed;
    }

    std::shared_ptr<platform::CameraController> createController(const platform::CameraDescription& camera) override
    {
        return std::make_shared<FakeCameraController>(*this, camera);
    }
};

inline QCoro::Task<void> FakeCameraController::initialize()
{
    auto waiting = QCoro::sleepFor(m_cameras.delay);
    co_await waiting;
    // Read after the wait, so a test can still set the failure while opening is under way. A
    // failed opening is not added to `opened`.
    if (m_cameras.openFailure)
        throw platform::AppError(*m_cameras.openFailure);
    m_cameras.opened.append(m_camera.id);
}

inline QCoro::Task<QByteArray> FakeCameraController::takePicture()
{
    m_takingPicture = true;
    // Counted at the start, so captures that fail are included.
    ++m_cameras.picturesTaken;
    auto waiting = QCoro::sleepFor(m_cameras.delay);
    co_await waiting;
    // Cleared before the failure is thrown; otherwise the controller would report a capture in
    // progress for good.
    m_takingPicture = false;
    if (m_cameras.captureFailure)
        throw platform::AppError(*m_cameras.captureFailure);
    const QByteArray picture = m_cameras.picture;
    co_return picture;
}

inline QCoro::Task<void> FakeCameraController::release()
{
    // Logged on every call, so releasing twice shows up as two entries.
    m_cameras.released.append(m_camera.id);
    co_return;
}

} // namespace larkmend::test
