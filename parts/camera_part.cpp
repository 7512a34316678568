/*
 * Lists the system's cameras and drives one of them: start, preview, still pictures and stop.
 * createController finds the device again by its id and gives it to a controller that joins
 * camera, capture session and image capture. Qt reports starting and saving through signals, so
 * initialize and takePicture each connect those signals to an Outcome and await its future, which
 * turns a reported error into a thrown AppError. release fails a start still being awaited before
 * it stops the camera.
 */
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/standard_folders.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPromise>
#include <QVideoWidget>

#include <cstdlib>

namespace larkmend::parts {

using platform::AppError;
using platform::CameraController;
using platform::CameraDescription;
using platform::Clock;
using platform::runInBackground;
using platform::StandardFolders;

namespace {

// The medium resolution preset: the format nearest to 480 lines.
QCameraFormat mediumFormat(const QCameraDevice& device)
{
    const QList<QCameraFormat> formats = device.videoFormats();
    QCameraFormat best;
    for (const QCameraFormat& format : formats) {
        // Only a strictly nearer format replaces the best so far, so among equally near ones the
        // first listed stays. Heights of 720, 360 and 480 are 240, 120 and 0 away, and 480 is
        // taken. A device that lists no formats gives a null format.
        if (best.isNull() || std::abs(format.resolution().height() - 480) < std::abs(best.resolution().height() - 480))
            best = format;
    }
    return best;
}

// Settles a promise once: the first outcome wins, later signals are ignored.
template<typename T>
class Outcome {
public:
    Outcome() { m_promise.start(); }
    QFuture<T> future() { return m_promise.future(); }
    void succeed(T value)
    {
        // The exchange sets the flag and tells its old value in one step; without it a second
        // signal would add a result to a promise already finished.
        if (std::exchange(m_settled, true))
            return;
        m_promise.addResult(std::move(value));
        m_promise.finish();
    }
    void fail(const QString& message)
    {
        if (std::exchange(m_settled, true))
            return;
        m_promise.setException(std::make_exception_ptr(AppError(message)));
        m_promise.finish();
    }

private:
    QPromise<T> m_promise;
    bool m_settled = false;
};

class SystemCameraController : public CameraController {
public:
    explicit SystemCameraController(const QCameraDevice& device)
        : m_camera(device)
    {
        // With no format listed the camera keeps its own default.
        if (const QCameraFormat format = mediumFormat(device); !format.isNull())
            m_camera.setCameraFormat(format);
        m_session.setCamera(&m_camera);
        m_session.setImageCapture(&m_capture);
    }

    QCoro::Task<void> initialize() override
    {
        auto outcome = std::make_shared<Outcome<bool>>();
        // The member holds it weakly: once initialize has ended, the coroutine and its handlers
        // drop the Outcome and release finds nothing to fail.
        m_starting = outcome;
        // The connections live as long as this object in the coroutine's frame, so none outlasts
        // the call.
        QObject guard;
        QObject::connect(&m_camera, &QCamera::activeChanged, &guard, [outcome](bool active) {
            if (active)
                outcome->succeed(true);
        });
        QObject::connect(&m_camera, &QCamera::errorOccurred, &guard,
                         [outcome](QCamera::Error, const QString& message) { outcome->fail(message); });
        m_camera.start();
        // A camera that was already active sends no activeChanged, so its state is asked too; if
        // the signal did come during start, this second success is ignored.
        if (m_camera.isActive())
            outcome->succeed(true);
        QFuture<bool> starting = outcome->future();
        co_await starting; // raises what the camera reported
    }

    QWidget* createPreview(QWidget* parent) override
    {
        auto* preview = new QVideoWidget(parent);
        m_session.setVideoOutput(preview);
        return preview;
    }

    QSize previewSize() const override
    {
        const QSize size = m_camera.cameraFormat().resolution();
        // Without a valid format size callers get 640 by 480.
        return size.isValid() ? size : QSize(640, 480);
    }

    bool isTakingPicture() const override { return m_takingPicture; }

    QCoro::Task<QByteArray> takePicture() override
    {
        if (!m_capture.isReadyForCapture())
            throw AppError(QStringLiteral("The camera is not ready to take a picture"));
        m_takingPicture = true;
        // The time in milliseconds keeps the names of successive pictures apart.
        const QString path = QDir(StandardFolders::temporary())
                                 .filePath(QStringLiteral("capture_%1.jpg").arg(Clock::now().toMSecsSinceEpoch()));
        auto outcome = std::make_shared<Outcome<QString>>();
        QObject guard;
        // The id ties the later signals to this capture; -1 means that the request was not
        // accepted.
        const int id = m_capture.captureToFile(path);
        if (id == -1) {
            m_takingPicture = false;
            throw AppError(m_capture.errorString());
        }
        QObject::connect(&m_capture, &QImageCapture::imageSaved, &guard,
                         [outcome, id](int savedId, const QString& file) {
                             if (savedId == id)
                                 outcome->succeed(file);
                         });
        QObject::connect(&m_capture, &QImageCapture::errorOccurred, &guard,
                         [outcome, id](int failedId, QImageCapture::Error, const QString& message) {
                             // An error with id -1 belongs to no single request, and ends this one
                             // too.
                             if (failedId == id || failedId == -1)
                                 outcome->fail(message);
                         });
        QFuture<QString> saving = outcome->future();
        try {
            const QString file = co_await saving;
            // The file is read in the background and removed once its bytes are in memory, so the
            // temporary folder keeps no picture that was read.
            auto reading = runInBackground<QByteArray>([file] {
                QFile picture(file);
                if (!picture.open(QIODevice::ReadOnly))
                    throw AppError(picture.errorString());
                QByteArray bytes = picture.readAll();
                picture.close();
                picture.remove();
                return bytes;
            });
            const QByteArray bytes = co_await reading;
            m_takingPicture = false;
            co_return bytes;
        } catch (...) {
            // The flag is cleared on failure as well, or isTakingPicture would stay true.
            m_takingPicture = false;
            throw;
        }
    }

    QCoro::Task<void> release() override
    {
        // A start still awaited ends now rather than never.
        if (const std::shared_ptr<Outcome<bool>> starting = m_starting.lock())
            starting->fail(QStringLiteral("The camera was released"));
        m_camera.stop();
        co_return;
    }

private:
    QCamera m_camera;
    QMediaCaptureSession m_session;
    QImageCapture m_capture;
    bool m_takingPicture = false;
    std::weak_ptr<Outcome<bool>> m_starting;
};

} // namespace

// The system's cameras through Qt Multimedia. Pictures are written to the temporary folder, read back and removed.
class MultimediaCameras : public QObject, public platform::CameraService {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.larkmend.CameraService/1")
    Q_INTERFACES(larkmend::platform::CameraService)

public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override
    {
        QList<CameraDescription> cameras;
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        for (const QCameraDevice& device : devices)
            cameras.append({.id = device.id(), .name = device.description()});
        co_return cameras;
    }

    std::shared_ptr<CameraController> createController(const CameraDescription& camera) override
    {
        // The devices are listed afresh, since the described camera may have been unplugged
        // meanwhile. Ids decide the match; the name serves only the message.
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        for (const QCameraDevice& device : devices) {
            if (device.id() == camera.id)
                return std::make_shared<SystemCameraController>(device);
        }
        throw AppError(QStringLiteral("Camera not found: ") + camera.name);
    }
};

} // namespace larkmend::parts

#include "camera_part.moc"
