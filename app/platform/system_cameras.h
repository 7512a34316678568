#pragma once

#include "platform/camera.h"

namespace larkmend::platform {

// The system's cameras, served by the application part that brings Qt Multimedia, loaded on the first call: a part
// that cannot be loaded fails each call with its reason.
class SystemCameras : public CameraService {
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::shared_ptr<CameraController> createController(const CameraDescription& camera) override;
};

} // namespace larkmend::platform
