#pragma once

#include "platform/camera.h"

namespace larkmend::platform {

// The system's cameras through Qt Multimedia. Pictures are written to the temporary folder, read back and
// removed.
class SystemCameras : public CameraService {
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::shared_ptr<CameraController> createController(const CameraDescription& camera) override;
};

} // namespace larkmend::platform
