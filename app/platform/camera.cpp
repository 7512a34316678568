/*
 * Chooses the camera service for the process: the replacement pointer while one is set, else a
 * SystemCameras object built on the first call of instance().
 */
#include "platform/camera.h"

#include "platform/system_cameras.h"

namespace larkmend::platform {

namespace {

CameraService*& cameraReplacement()
{
    static CameraService* service = nullptr;
    return service;
}

} // namespace

CameraService& CameraService::instance()
{
    static SystemCameras system;
    return cameraReplacement() ? *cameraReplacement() : system;
}

void CameraService::setInstanceForTests(CameraService* service)
{
    cameraReplacement() = service;
}

} // namespace larkmend::platform
