/*
 * Forwards each camera request to the application part looked up by name, holding no state of its
 * own.
 */
#include "platform/system_cameras.h"

#include "platform/application_part.h"

namespace larkmend::platform {

namespace {

CameraService& cameraPart()
{
    return applicationPart<CameraService>(QStringLiteral("camera_part"));
}

} // namespace

// An exception from cameraPart reaches the caller when the task is awaited, while createController
// throws it directly.
QCoro::Task<QList<CameraDescription>> SystemCameras::availableCameras()
{
    auto listing = cameraPart().availableCameras();
    co_return co_await listing;
}

std::shared_ptr<CameraController> SystemCameras::createController(const CameraDescription& camera)
{
    return cameraPart().createController(camera);
}

} // namespace larkmend::platform
