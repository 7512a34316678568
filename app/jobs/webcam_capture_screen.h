#pragma once

#include "platform/camera.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QStackedWidget;

namespace larkmend::jobs {

class CaptureButton;
class PreviewBox;

// The page that photographs a device with one of the computer's cameras: a live preview, a choice of camera when
// there are several, and a capture button. A picture is saved at once as webcam_<milliseconds>.jpg in the images
// folder; the page then announces its path and closes. Leaving the page any other way announces nothing. The
// open camera is released whenever the page goes.
class WebcamCaptureScreen : public QWidget {
    Q_OBJECT
public:
    explicit WebcamCaptureScreen(platform::CameraService& cameras, QWidget* parent = nullptr);
    ~WebcamCaptureScreen() override;

    // Finds the cameras and opens the selected one; runs when the page starts and after every switch.
    QCoro::Task<void> startCameraCapture();
    // Takes one picture, saves it and closes the page; does nothing while a picture is being taken.
    QCoro::Task<void> captureWebcamPhoto();
    // Releases the open camera and opens the one at the index of the list as it was shown.
    QCoro::Task<void> switchCamera(int index);

    bool isInitialized() const { return m_initialized; }
    bool isCapturing() const { return m_capturing; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    int selectedCamera() const { return m_selectedCamera; }
    const QList<platform::CameraDescription>& cameras() const { return m_cameras; }

    // The chooser's text for the camera at the index: its name, or "Camera <index>" when it has none.
    static QString cameraLabel(const platform::CameraDescription& camera, int index);

signals:
    // The photo was saved at this path; the page closes right after.
    void photoSaved(const QString& path);

private:
    QWidget* buildErrorPage();
    QWidget* buildInitializingPage();
    QWidget* buildCameraPage();
    void chooseCamera(int index);
    void closePage();
    void refresh();
    void refreshChooser();

    platform::CameraService& m_service;
    std::shared_ptr<platform::CameraController> m_controller;
    QList<platform::CameraDescription> m_cameras;
    bool m_initialized = false;
    bool m_capturing = false;
    std::optional<QString> m_errorMessage;
    int m_selectedCamera = 0;

    QLabel* m_chooserLabel = nullptr;
    QComboBox* m_chooser = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_errorText = nullptr;
    PreviewBox* m_previewBox = nullptr;
    CaptureButton* m_captureButton = nullptr;
};

} // namespace larkmend::jobs
