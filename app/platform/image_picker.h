#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace larkmend::platform {

enum class ImageSource {
    Gallery,
    Camera,
};

// What the picker is asked for: one image from the source, compressed to the quality (0 to 100) where the
// platform compresses at all.
struct ImagePickRequest {
    ImageSource source = ImageSource::Gallery;
    int imageQuality = 100;
    bool preferRearCamera = true;
    bool requestFullMetadata = true;
};

// The platform's image picker: answers the picked image's file, or none when the user cancelled.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickImage(ImagePickRequest request) = 0;

    // The process's picker: the desktop's file chooser unless a test put another in its place.
    static ImagePicker& instance();
    // Tests: use `picker` (not owned) until called again with nullptr.
    static void setInstanceForTests(ImagePicker* picker);
};

// The desktop picker: a file chooser for pictures, whatever the source (a desktop has no camera source; the
// webcam is reached through its own page).
class FileImagePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(ImagePickRequest request) override;
};

// One image from the source at quality 70, the rear camera preferred and full metadata requested. A quality
// outside 0 to 100 raises AppError before the picker is asked.
QCoro::Task<std::optional<QString>> pickPhoto(ImagePicker& picker, ImageSource source, int imageQuality = 70);

} // namespace larkmend::platform
