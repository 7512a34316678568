#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSize>
#include <QString>
#include <QtPlugin>

#include <memory>

class QWidget;

namespace larkmend::platform {

// A camera as the camera service lists it. The name may be empty.
struct CameraDescription {
    QByteArray id;
    QString name;
};

// One camera opened by the camera service, at the medium resolution and without audio. Every awaited call
// raises AppError when the camera cannot do it.
class CameraController {
public:
    virtual ~CameraController() = default;

    // Opens the camera and starts its picture; completes once the preview can be shown.
    virtual QCoro::Task<void> initialize() = 0;
    // The live picture, owned by `parent`.
    virtual QWidget* createPreview(QWidget* parent) = 0;
    // The size of the preview's picture, for its width-to-height ratio.
    virtual QSize previewSize() const = 0;
    virtual bool isTakingPicture() const = 0;
    // Takes one picture and answers its JPEG bytes as the camera wrote them.
    virtual QCoro::Task<QByteArray> takePicture() = 0;
    // Lets go of the camera; completes once it is free for another user.
    virtual QCoro::Task<void> release() = 0;
};

// The platform's cameras.
class CameraService {
public:
    virtual ~CameraService() = default;

    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    // A controller for the camera, not yet initialised.
    virtual std::shared_ptr<CameraController> createController(const CameraDescription& camera) = 0;

    // The process's camera service: the system's cameras unless a test put another in its place.
    static CameraService& instance();
    // Tests: use `service` (not owned) until called again with nullptr.
    static void setInstanceForTests(CameraService* service);
};

} // namespace larkmend::platform

// The system's cameras are the application part "camera_part" (platform/system_cameras.h).
Q_DECLARE_INTERFACE(larkmend::platform::CameraService, "org.larkmend.CameraService/1")
