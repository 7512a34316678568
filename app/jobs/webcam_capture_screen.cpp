/*
 * Runs the webcam page as one small state machine: the camera list, the open controller, the
 * initialized and capturing flags and an optional error text are the shared state, and refresh()
 * turns them into what is shown. startCameraCapture() lists the cameras, opens the selected one
 * and hands its preview to PreviewBox; switchCamera() releases the open camera first and then runs
 * the same path again. captureWebcamPhoto() takes a picture, saves it, emits the path and pops the
 * page. These are coroutines on a widget that can be destroyed while they wait, so they look at a
 * QPointer to the page before touching members after an await.
 */
#include "jobs/webcam_capture_screen.h"

#include "jobs/job_photo_files.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/console.h"
#include "platform/standard_folders.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "ui/title_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace larkmend::jobs {

namespace {

constexpr int kCaptureButtonSize = 72;
constexpr int kCaptureRing = 4;
const QColor kAmber{255, 193, 7};
const QColor kRingGrey{158, 158, 158};

// The values double as the indexes of the stacked widget, so the constructor must insert the pages
// in this order.
enum BodyPage { ErrorPage, InitializingPage, CameraPage };

// Lets go of a camera that nobody holds any more; the controller lives until its release has completed.
QCoro::Task<void> releaseCamera(std::shared_ptr<platform::CameraController> controller)
{
    // The destructor starts this coroutine without awaiting it, so an exception would reach
    // nobody; it ends in the console instead.
    try {
        auto releasing = controller->release();
        co_await releasing;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error releasing webcam: ") + platform::describeError(error));
    }
}

} // namespace

// The white round capture button with its grey ring: a camera icon, or a turning arc while a picture is taken.
class CaptureButton : public QAbstractButton {
public:
    explicit CaptureButton(QWidget* parent)
        : QAbstractButton(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("captureButton"));
        setToolTip(QStringLiteral("Capture"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kCaptureButtonSize, kCaptureButtonSize);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(1000);
        // A loop count of -1 keeps the arc turning until setBusy(false) stops it, however long the
        // picture takes.
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // refresh() calls this on every state change, so an unchanged value returns early without a
    // repaint.
    void setBusy(bool busy)
    {
        if (busy == m_busy)
            return;
        m_busy = busy;
        if (busy)
            m_turn->start();
        else
            m_turn->stop();
        update();
    }
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen paints half its width on either side of the outline. Pulling the circle in by 4 /
        // 2 = 2 pixels per side keeps the whole ring inside the 72-pixel button.
        const QRectF circle =
            QRectF(rect()).adjusted(kCaptureRing / 2.0, kCaptureRing / 2.0, -kCaptureRing / 2.0, -kCaptureRing / 2.0);
        painter.setPen(QPen(kRingGrey, kCaptureRing));
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
        // The circle is 68 pixels wide, so 20 off each side leaves a 28-pixel square for the icon
        // or the arc.
        const QRectF inner = circle.adjusted(20, 20, -20, -20);
        if (m_busy) {
            QPen pen(ui::Theme::text, 3);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // drawArc() counts in sixteenths of a degree and counter-clockwise, hence the factor
            // 16 and the minus sign for a clockwise turn. At 90 degrees the arc starts at -1440;
            // its span of 270 * 16 leaves a quarter open, which makes the turning visible.
            painter.drawArc(inner, -qRound(m_turn->currentValue().toDouble() * 16), 270 * 16);
        } else {
            ui::drawGlyph(painter, inner, ui::Glyph::PhotoCamera, ui::Theme::text);
        }
    }

private:
    QVariantAnimation* m_turn;
    bool m_busy = false;
};

// Holds the live preview, centred and as large as fits at the camera's width-to-height ratio.
class PreviewBox : public QWidget {
public:
    explicit PreviewBox(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("previewBox"));
    }

    // Takes ownership of the preview and deletes the one held before, so the same widget must not
    // be passed twice in a row. A null preview just empties the box.
    void setPreview(QWidget* preview, QSize size)
    {
        delete m_preview;
        m_preview = preview;
        // An unknown or empty size falls back to 4:3, so place() has a usable ratio to scale from.
        m_size = size.isValid() && !size.isEmpty() ? size : QSize(4, 3);
        if (preview) {
            preview->setParent(this);
            preview->setObjectName(QStringLiteral("preview"));
            preview->show();
        }
        place();
    }
    QWidget* preview() const { return m_preview; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        if (!m_preview)
            return;
        // Only the ratio of m_size matters here. A 1280x720 picture in an 800x600 box becomes
        // 800x450 and sits 75 pixels from the top.
        const QSize fitted = m_size.scaled(size(), Qt::KeepAspectRatio);
        m_preview->setGeometry(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
    }

    // Turns null by itself if the preview is destroyed elsewhere, so place() and the delete in
    // setPreview() never meet a dangling pointer.
    QPointer<QWidget> m_preview;
    QSize m_size{4, 3};
};

WebcamCaptureScreen::WebcamCaptureScreen(platform::CameraService& cameras, QWidget* parent)
    : QWidget(parent)
    , m_service(cameras)
{
    setObjectName(QStringLiteral("webcamCaptureScreen"));

    m_chooserLabel = new QLabel(this);
    m_chooserLabel->setObjectName(QStringLiteral("webcamCount"));
    QFont bold = m_chooserLabel->font();
    bold.setBold(true);
    m_chooserLabel->setFont(bold);
    m_chooser = new QComboBox(this);
    m_chooser->setObjectName(QStringLiteral("cameraChooser"));
    m_chooser->setMinimumWidth(180);
    m_chooser->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only when the user picks an entry, not on setCurrentIndex(), so
    // refreshChooser() cannot start a switch.
    connect(m_chooser, &QComboBox::activated, this, &WebcamCaptureScreen::chooseCamera);

    // The chooser sits on the title bar's own background, at its end.
    auto* bar = new QFrame(this);
    bar->setBackgroundRole(QPalette::Base);
    bar->setAutoFillBackground(true);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 16, 0);
    barLayout->addWidget(new ui::TitleBar(QStringLiteral("Webcam Capture"), bar), 1);
    barLayout->addWidget(m_chooserLabel);
    barLayout->addWidget(m_chooser);

    m_body = new QStackedWidget(this);
    m_body->insertWidget(ErrorPage, buildErrorPage());
    m_body->insertWidget(InitializingPage, buildInitializingPage());
    m_body->insertWidget(CameraPage, buildCameraPage());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    // The labels, pages and button must exist by now, because refresh() writes to them. The task
    // of startCameraCapture() is not kept; the coroutine goes on by itself once the event loop
    // runs.
    refresh();
    startCameraCapture();
}

WebcamCaptureScreen::~WebcamCaptureScreen()
{
    // The preview lets go of the camera's picture before the camera goes.
    m_previewBox->setPreview(nullptr, {});
    // A destructor cannot await, so the release continues on its own with the shared pointer it
    // was given.
    if (m_controller)
        releaseCamera(std::exchange(m_controller, nullptr));
}

QString WebcamCaptureScreen::cameraLabel(const platform::CameraDescription& camera, int index)
{
    // The index counts from zero, so a nameless first camera reads "Camera 0".
    return camera.name.isEmpty() ? QStringLiteral("Camera ") + QString::number(index) : camera.name;
}

QWidget* WebcamCaptureScreen::buildErrorPage()
{
    auto* page = new QWidget(this);
    auto* icon = new QLabel(page);
    icon->setPixmap(ui::glyphIcon(ui::Glyph::VideocamOff, ui::Theme::mutedText).pixmap(80, 80));
    icon->setAlignment(Qt::AlignCenter);
    m_errorText = new QLabel(page);
    m_errorText->setObjectName(QStringLiteral("errorMessage"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    QFont font = m_errorText->font();
    font.setPointSize(16);
    m_errorText->setFont(font);
    m_errorText->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    auto* back = new QPushButton(QStringLiteral("Go Back"), page);
    connect(back, &QPushButton::clicked, this, &WebcamCaptureScreen::closePage);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignCenter);
    layout->addWidget(m_errorText); // the full width, so that a long message wraps instead of being cut
    layout->addWidget(back, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

QWidget* WebcamCaptureScreen::buildInitializingPage()
{
    auto* page = new QWidget(this);
    auto* progress = new QProgressBar(page);
    // An equal minimum and maximum of 0 makes the bar show endless activity instead of a
    // percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(240);
    auto* text = new QLabel(QStringLiteral("Initializing webcam..."), page);
    text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(progress, 0, Qt::AlignCenter);
    layout->addWidget(text, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

QWidget* WebcamCaptureScreen::buildCameraPage()
{
    auto* page = new QWidget(this);
    m_previewBox = new PreviewBox(page);
    m_captureButton = new CaptureButton(page);
    // The button stays enabled while busy, so clicks during a capture still arrive and are dropped
    // here.
    connect(m_captureButton, &QAbstractButton::clicked, this, [this] {
        if (!m_capturing)
            captureWebcamPhoto();
    });

    auto* controls = new QFrame(page);
    controls->setObjectName(QStringLiteral("captureBar"));
    controls->setStyleSheet(QStringLiteral("#captureBar { background: black; }"));
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(16, 16, 16, 16);
    controlsLayout->addWidget(m_captureButton, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_previewBox, 1);
    layout->addWidget(controls);
    return page;
}

QCoro::Task<void> WebcamCaptureScreen::startCameraCapture()
{
    const QPointer<WebcamCaptureScreen> self(this);
    try {
        const QString temporary = platform::StandardFolders::temporary();
        // The folder is created off the interface thread. mkpath() also returns true when the
        // folder already exists, and a failure is only logged: the camera is opened all the same.
        auto creating = platform::runInBackground<bool>([temporary] { return QDir().mkpath(temporary); });
        if (!co_await creating)
            platform::consoleLine(QStringLiteral("Temp directory setup error: cannot create ") + temporary);
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Temp directory setup error: ") + platform::describeError(error));
    }
    if (!self)
        co_return;

    try {
        auto listing = m_service.availableCameras();
        const QList<platform::CameraDescription> cameras = co_await listing;
        if (!self)
            co_return;
        m_cameras = cameras;
        if (m_cameras.isEmpty()) {
            m_errorMessage = QStringLiteral("No webcam found on this device.");
            refresh();
            co_return;
        }
        // A new listing can be shorter than the last one. With index 2 selected and two cameras
        // left, the first camera is taken instead of reading past the end.
        if (m_selectedCamera >= m_cameras.size())
            m_selectedCamera = 0;
        const std::shared_ptr<platform::CameraController> controller =
            m_service.createController(m_cameras.at(m_selectedCamera));
        // Stored before initialize() so that a switch or the destructor can release a camera that
        // is still opening. The local copy keeps the controller alive and later tells whether it
        // is still the page's own.
        m_controller = controller;
        // Shows the chooser already now, so another camera can be picked while this one is
        // opening.
        refresh();
        auto initializing = controller->initialize();
        co_await initializing;
        // A switch in the meantime made another camera the page's own.
        if (!self || m_controller != controller)
            co_return;
        m_initialized = true;
        // refresh() puts an error before everything else, so an earlier one must be cleared or the
        // camera page would stay hidden.
        m_errorMessage.reset();
        m_previewBox->setPreview(controller->createPreview(m_previewBox), controller->previewSize());
        refresh();
    } catch (const std::exception& error) {
        if (self) {
            // If initialize() failed, m_controller stays set, and the next switch or the
            // destructor releases it.
            m_errorMessage = QStringLiteral("Failed to initialize webcam: ") + platform::describeError(error);
            refresh();
        }
    }
}

QCoro::Task<void> WebcamCaptureScreen::captureWebcamPhoto()
{
    if (!m_controller || !m_initialized || m_capturing || m_controller->isTakingPicture())
        co_return;
    const QPointer<WebcamCaptureScreen> self(this);
    // Keeps the camera alive if the page is closed during the capture. The picture is then still
    // saved, but no path is announced.
    const std::shared_ptr<platform::CameraController> controller = m_controller;
    m_capturing = true;
    refresh();
    try {
        auto taking = controller->takePicture();
        const QByteArray picture = co_await taking;
        auto saving = saveNewPhoto(kWebcamPhoto, picture);
        const QString path = co_await saving;
        if (self) {
            m_capturing = false;
            // The path goes out before the page is popped, while the page can still emit.
            emit photoSaved(path);
            closePage();
        }
        co_return;
    } catch (const std::exception& error) {
        // After a failure the page stays open with the camera initialized, so the user can simply
        // try again.
        if (self)
            ui::showMessage(this, QStringLiteral("Failed to capture: ") + platform::describeError(error),
                            ui::Tone::Failure);
    }
    if (self) {
        m_capturing = false;
        refresh();
    }
}

QCoro::Task<void> WebcamCaptureScreen::switchCamera(int index)
{
    // A switch during a capture is refused, since it would release the camera that is taking the
    // picture.
    if (m_cameras.isEmpty() || index < 0 || index >= m_cameras.size() || m_capturing)
        co_return;
    const QPointer<WebcamCaptureScreen> self(this);
    m_initialized = false;
    m_selectedCamera = index;
    // The preview is deleted before its camera is released, in the same order as in the
    // destructor.
    m_previewBox->setPreview(nullptr, {});
    refresh();
    // Clearing m_controller first makes a startCameraCapture() that is still waiting in
    // initialize() see that its camera was replaced and stop. The release is awaited so that the
    // old camera is let go before the next one opens.
    if (std::shared_ptr<platform::CameraController> previous = std::exchange(m_controller, nullptr)) {
        auto releasing = releaseCamera(std::move(previous));
        co_await releasing;
    }
    if (!self)
        co_return;
    auto starting = startCameraCapture();
    co_await starting;
}

void WebcamCaptureScreen::chooseCamera(int index)
{
    // The coroutine runs up to its first wait before returning, so m_selectedCamera already holds
    // the new index when the chooser is refreshed below.
    if (index != m_selectedCamera)
        switchCamera(index);
    refreshChooser(); // a choice refused while capturing shows the camera in use again
}

void WebcamCaptureScreen::closePage()
{
    // Without a navigator around the page nothing happens and it stays open.
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->pop();
}

void WebcamCaptureScreen::refresh()
{
    // An error wins over the initialized flag; without one, the flag alone decides between the
    // progress page and the camera page.
    if (m_errorMessage) {
        m_errorText->setText(*m_errorMessage);
        m_body->setCurrentIndex(ErrorPage);
    } else {
        m_body->setCurrentIndex(m_initialized ? CameraPage : InitializingPage);
    }
    m_captureButton->setBusy(m_capturing);
    refreshChooser();
}

void WebcamCaptureScreen::refreshChooser()
{
    // With no camera or just one there is nothing to choose, so label and box are hidden and their
    // old entries left alone.
    const bool several = m_cameras.size() > 1;
    m_chooserLabel->setVisible(several);
    m_chooser->setVisible(several);
    if (!several)
        return;
    m_chooserLabel->setText(QStringLiteral("Webcams (%1):").arg(m_cameras.size()));
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from being signalled.
    const QSignalBlocker blocker(m_chooser);
    m_chooser->clear();
    for (int i = 0; i < m_cameras.size(); ++i) {
        m_chooser->addItem(cameraLabel(m_cameras.at(i), i));
        // Marks the camera in use within the opened list, where the current entry is otherwise not
        // told apart from the one under the mouse.
        if (i == m_selectedCamera)
            m_chooser->setItemData(i, kAmber, Qt::BackgroundRole);
    }
    m_chooser->setCurrentIndex(m_selectedCamera);
}

} // namespace larkmend::jobs
