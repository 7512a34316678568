#include "platform/camera.h"

#include "platform/system_cameras.h"

namespace larkmend::platform {

namespace {

CameraService*& replacement()
{
    static CameraService* service = nullptr;
    return service;
}

} // namespace

CameraService& CameraService::instance()
{
    static SystemCameras system;
    return replacement() ? *replacement() : system;
}

void CameraService::setInstanceForTests(CameraService* service)
{
    replacement() = service;
}

} // namespace larkmend::platform
