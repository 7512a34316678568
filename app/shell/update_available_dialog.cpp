/*
 * Presents an update offer and carries it through download, signature check, database shutdown and
 * start of the installer. The state lives in m_downloading, m_status and m_progress; code that
 * changes them calls refresh(), which derives the visible page, texts and bar from them.
 * downloadAndInstallUpdate() runs the steps in a fixed order, and an exception from one of them
 * skips the rest and returns to the offer page. The coroutines can outlive the dialog, so they
 * check a QPointer before touching it after a wait.
 */
#include "shell/update_available_dialog.h"

#include "data/app_database.h"
#include "platform/app_error.h"
#include "platform/package_signature.h"
#include "platform/process_runner.h"
#include "platform/secure_address.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace larkmend::shell {

namespace {

constexpr int kDialogWidth = 450;
constexpr int kNotesMaxHeight = 250;
// The bar counts in whole numbers, so the fraction from 0 to 1 is spread over this many steps.
constexpr int kProgressSteps = 1000;
// The package's name in its private folder: nothing of the address decides where it is written.
const QString kPackageName = QStringLiteral("LarkmendUpdate.msi");

} // namespace

// The status labels and the bar start as children of the dialog; the page layouts below move them
// into their pages.
UpdateAvailableDialog::UpdateAvailableDialog(AppcastOffer offer, QWidget* parent)
    : QDialog(parent)
    , m_offer(std::move(offer))
    , m_footer(new QStackedWidget(this))
    , m_offerStatus(new QLabel(this))
    , m_progressBar(new QProgressBar(this))
    , m_downloadStatus(new QLabel(this))
{
    setObjectName(QStringLiteral("updateAvailable"));
    setWindowTitle(QStringLiteral("Update Available!"));
    setModal(true);
    setFixedWidth(kDialogWidth);

    auto* icon = new QLabel(this);
    icon->setPixmap(ui::glyphIcon(ui::Glyph::SystemUpdate, ui::Theme::primary).pixmap(32, 32));
    auto* title = new QLabel(QStringLiteral("Update Available!"), this);
    title->setFont(ui::boldFont(title->font(), 1.3));
    auto* version = new QLabel(QStringLiteral("Version ") + m_offer.latestVersion, this);
    version->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(version);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(icon, 0, Qt::AlignTop);
    header->addLayout(titles, 1);

    // Created without a parent because setWidget() hands the label to the scroll area, which then
    // owns it.
    auto* notes = new QLabel(m_offer.releaseNotes);
    notes->setObjectName(QStringLiteral("releaseNotes"));
    notes->setWordWrap(true);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    notes->setContentsMargins(8, 8, 8, 8);
    auto* notesBox = new QScrollArea(this);
    // The label follows the width of the viewport, which its word wrap needs; longer notes then
    // scroll vertically.
    notesBox->setWidgetResizable(true);
    notesBox->setMaximumHeight(kNotesMaxHeight);
    notesBox->setWidget(notes);

    auto* offerPage = new QWidget(m_footer);
    m_offerStatus->setObjectName(QStringLiteral("updateError"));
    m_offerStatus->setWordWrap(true);
    m_offerStatus->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::error)));
    auto* later = new QPushButton(QStringLiteral("Remind me later"), offerPage);
    later->setProperty("variant", QStringLiteral("text"));
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    auto* install = new QPushButton(QStringLiteral("Install Update"), offerPage);
    // The coroutine runs on by itself after the click. Its steps report failures through m_status,
    // so nothing waits for the returned task here.
    connect(install, &QPushButton::clicked, this, [this] { downloadAndInstallUpdate(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(later);
    buttons->addWidget(install);
    auto* offerLayout = new QVBoxLayout(offerPage);
    offerLayout->setContentsMargins(0, 0, 0, 0);
    offerLayout->addWidget(m_offerStatus);
    offerLayout->addLayout(buttons);

    auto* downloadPage = new QWidget(m_footer);
    m_progressBar->setTextVisible(false);
    m_downloadStatus->setObjectName(QStringLiteral("downloadStatus"));
    auto* downloadLayout = new QVBoxLayout(downloadPage);
    downloadLayout->setContentsMargins(0, 0, 0, 0);
    downloadLayout->addWidget(m_progressBar);
    downloadLayout->addWidget(m_downloadStatus);

    // The order matters: refresh() selects the offer as index 0 and the download as index 1.
    m_footer->addWidget(offerPage);
    m_footer->addWidget(downloadPage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addLayout(header);
    layout->addWidget(notesBox);
    layout->addWidget(m_footer);
    refresh();
}

// Escape, the window's close button and "Remind me later" all arrive here, so this one check
// covers them.
void UpdateAvailableDialog::reject()
{
    // Nothing dismisses the dialog while the package downloads.
    if (!m_downloading)
        QDialog::reject();
}

void UpdateAvailableDialog::refresh()
{
    m_footer->setCurrentIndex(m_downloading ? 1 : 0);
    m_offerStatus->setText(m_status);
    // Both labels receive the same text, but the red one belongs to the offer page and is hidden
    // while it has nothing to say.
    m_offerStatus->setVisible(!m_downloading && !m_status.isEmpty());
    m_downloadStatus->setText(m_status);
    // Zero means that no size is known yet or nothing has arrived. Otherwise 512 of 2048 bytes
    // give 0.25, which sets the bar to 250 of 1000.
    if (m_progress > 0) {
        m_progressBar->setRange(0, kProgressSteps);
        m_progressBar->setValue(int(m_progress * kProgressSteps));
    } else {
        m_progressBar->setRange(0, 0); // moves without a known end
    }
}

// Writes the package into the folder and returns its path, or throws an AppError. The folder is
// passed by value so that the coroutine keeps its own copy across the wait.
QCoro::Task<QString> UpdateAvailableDialog::download(QString folder)
{
    QPointer<UpdateAvailableDialog> self(this);
    const QUrl address(m_offer.downloadAddress);
    // Checked before a file is created or a request is sent.
    if (!platform::isSecureAddress(address))
        throw platform::AppError(QStringLiteral("The update must be downloaded over HTTPS."));
    const QString path = QDir(folder).filePath(kPackageName);
    // The file, the byte count and the failure flag are shared with the readyRead handler. The
    // handler lives as long as the reply, which may be longer than this coroutine, so both hold a
    // reference.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw platform::AppError(QStringLiteral("Cannot write %1: %2").arg(path, file->errorString()));

    QNetworkReply* reply = updateNetwork().get(QNetworkRequest(address));
    auto received = std::make_shared<qint64>(0);
    auto writeFailed = std::make_shared<bool>(false);
    // Chunks are written as they arrive, and the bar moves between them.
    connect(reply, &QNetworkReply::readyRead, reply, [self, reply, file, received, writeFailed] {
        // The data is taken out of the reply before the status is checked. The body of an error
        // page is thereby dropped and not written into the package.
        const QByteArray chunk = reply->readAll();
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        // A short write is only recorded here, because an exception must not leave a slot; the
        // coroutine throws once the reply has finished.
        if (file->write(chunk) != chunk.size())
            *writeFailed = true;
        *received += chunk.size();
        // Without a Content-Length header this is 0, so m_progress stays 0 and the bar keeps its
        // endless movement.
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (self && total > 0) {
            self->m_progress = double(*received) / double(total);
            self->refresh();
        }
    });
    // A reply that has already finished won't emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Picks up what is still in the reply's buffer, so that the end of the package isn't lost.
    if (status == 200 && reply->bytesAvailable() > 0 && file->write(reply->readAll()) < 0)
        *writeFailed = true;
    // The outcome is copied out first, so the reply and the file can be released before any of the
    // checks below throws.
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    // Closing writes out what is still buffered, so a full disk may show up only now in
    // file->error(). The file must also be closed before it is verified and installed.
    file->close();
    // The HTTP status is judged before the network error: a 404 sets both, and this message names
    // the code. Status 0 means that no HTTP answer came, and then the network error gives the
    // reason.
    if (status != 200 && status != 0)
        throw platform::AppError(QStringLiteral("Failed to download: HTTP %1").arg(status));
    if (error != QNetworkReply::NoError)
        throw platform::AppError(errorText);
    if (*writeFailed || file->error() != QFileDevice::NoError)
        throw platform::AppError(QStringLiteral("Cannot write %1: %2").arg(path, file->errorString()));
    co_return path;
}

QCoro::Task<void> UpdateAvailableDialog::downloadAndInstallUpdate()
{
    // A second call during a download does nothing, so there is one package and one installer
    // start at a time.
    if (m_downloading)
        co_return;
    QPointer<UpdateAvailableDialog> self(this);
    m_downloading = true;
    m_status = QStringLiteral("Downloading update...");
    // A retry starts again from the endless bar, not from the fraction the last attempt reached.
    m_progress = 0;
    refresh();

    // A folder only this user can read, made afresh for every download.
    auto folder =
        std::make_shared<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("larkmend-update-XXXXXX")));
    QString failure;
    try {
        if (!folder->isValid())
            throw platform::AppError(QStringLiteral("Cannot create a folder for the update: ") + folder->errorString());
        auto downloading = download(folder->path());
        const QString package = co_await downloading;
        auto verifying = platform::PackageVerifier::instance().verify(package, platform::updatePublisher());
        const std::optional<QString> refused = co_await verifying;
        // A value here is the reason for refusing the package; an empty result means that it was
        // accepted. Nothing has been closed or started up to this point, so a refusal leaves the
        // program as it was.
        if (refused)
            throw platform::AppError(QStringLiteral("The downloaded update could not be verified (%1), so it was "
                                                    "deleted.")
                                         .arg(*refused));
        // Only the display needs the dialog. If it is gone, the installation still goes on.
        if (self) {
            m_status = QStringLiteral("Installing update...");
            refresh();
        }
        // The installer replaces the program's files: the database is closed and encrypted at rest first.
        auto closing = data::AppDatabase::instance().closeAndEncryptDatabase();
        co_await closing;
        // The path gets backslashes because msiexec takes a leading slash as the start of an
        // option.
        auto starting = platform::ProcessRunner::instance().startDetached(
            QStringLiteral("msiexec"), {QStringLiteral("/i"), QDir::toNativeSeparators(package)});
        co_await starting;
        // The installer reads the package after this process has ended.
        folder->setAutoRemove(false);
        platform::ProcessRunner::instance().exitApplication(0);
        co_return;
    } catch (...) {
        // The reason is kept in a local, so the cleanup below runs before the dialog is looked at
        // again.
        failure = ui::failureReason(std::current_exception());
    }
    folder.reset(); // an unverified or partial package goes with its folder
    if (!self)
        co_return;
    // This brings back the offer page, makes the dialog dismissable and lets "Install Update" be
    // pressed again.
    m_downloading = false;
    m_status = QStringLiteral("Error: ") + failure;
    refresh();
}

} // namespace larkmend::shell
