/*
 * Lets a coroutine await the user's choice of one image file. pickPhoto checks the quality and
 * passes the request to the picker it is given; the desktop picker opens a file chooser and turns
 * its outcome into a path or nothing.
 */
#include "platform/image_picker.h"

#include "platform/app_error.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QStandardPaths>

namespace larkmend::platform {

namespace {

ImagePicker*& imagePickerReplacement()
{
    static ImagePicker* picker = nullptr;
    return picker;
}

} // namespace

ImagePicker& ImagePicker::instance()
{
    static FileImagePicker desktop;
    return imagePickerReplacement() ? *imagePickerReplacement() : desktop;
}

void ImagePicker::setInstanceForTests(ImagePicker* picker)
{
    imagePickerReplacement() = picker;
}

QCoro::Task<std::optional<QString>> FileImagePicker::pickImage(ImagePickRequest)
{
    // Without a parent nothing else can delete the chooser while it is awaited.
    auto dialog = std::make_unique<QFileDialog>(
        nullptr, QStringLiteral("Select Image"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.gif *.webp);;All files (*)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The wait on the signal is set up before the chooser opens, so a quick finish cannot slip by
    // unnoticed.
    auto finishing = qCoro(dialog.get(), &QDialog::finished);
    dialog->open();
    const std::optional<int> result = co_await finishing;
    // An accepted chooser with no file counts as no choice, which keeps constFirst off an empty
    // list.
    if (!result || *result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}

QCoro::Task<std::optional<QString>> pickPhoto(ImagePicker& picker, ImageSource source, int imageQuality)
{
    // Both ends are allowed: 0 and 100 pass, -1 and 101 throw.
    if (imageQuality < 0 || imageQuality > 100)
        throw AppError(QStringLiteral("imageQuality must be between 0 and 100"));
    const ImagePickRequest request{.source = source, .imageQuality = imageQuality};
    auto picking = picker.pickImage(request);
    co_return co_await picking;
}

} // namespace larkmend::platform
