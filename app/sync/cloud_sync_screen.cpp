/*
 * Draws the page that copies the database and job images to or from the cloud storage, and runs
 * the transfer the user picks. Both buttons end in one coroutine, transfer(), which checks the
 * company, asks before a pull, awaits the CloudSync object and then restarts the interface.
 * Progress comes back through the step signal into showStep(), and refresh() turns m_busy,
 * m_progress and m_status into what the widgets show, so state is set first and drawn after. The
 * page can be gone before a transfer ends, so code that resumes after a co_await tests a QPointer
 * before touching a member.
 */
#include "sync/cloud_sync_screen.h"

#include "data/database_location.h"
#include "platform/cloud_storage_client.h"
#include "shell/app_root.h"
#include "shell/app_scope.h"
#include "shell/navigation_state.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/confirm_dialog.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "ui/title_bar.h"
#include "ui/write_outcome.h"

#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace larkmend::sync {

namespace {

// The widest the column gets, in pixels; a wider window leaves the rest as margin on both sides.
constexpr int kContentWidth = 520;

const QString kSelectCompany = QStringLiteral("Please select or register a company first.");

struct DirectionTexts {
    // A prefix: the reason is appended to it, hence the closing colon and space.
    QString failed;
    // Complete as it stands; shown between the two pauses that precede the restart.
    QString succeeded;
};

DirectionTexts pushTexts()
{
    return {QStringLiteral("Push failed: "), QStringLiteral("Push successful! Restarting app...")};
}

DirectionTexts pullTexts()
{
    return {QStringLiteral("Pull failed: "), QStringLiteral("Sync successful! Restarting app...")};
}

// What a pull replaces, asked before anything is downloaded.
ui::Confirmation pullQuestion(const QString& companyName, const QString& databasePath)
{
    const QString file = QFileInfo(databasePath).fileName();
    // All three values go in through one arg() call, which fills the markers in a single pass, so
    // a company name that itself holds "%2" is shown as typed. The suffix repeats the one
    // CloudSync gives the replaced file and has to change with it.
    return {.title = QStringLiteral("Pull from Cloud"),
            .text =
                QStringLiteral("The database on this PC, with every company in it, will be replaced by the "
                               "copy of %1 in the cloud:\n%2\n\nThe replaced file is kept beside it as %3. "
                               "Missing images are downloaded and Larkmend restarts.")
                    .arg(companyName, QDir::toNativeSeparators(databasePath), file + QStringLiteral(".local_backup")),
            .confirmLabel = QStringLiteral("Replace"),
            .cancelLabel = QStringLiteral("Cancel"),
            .destructive = true};
}

// Word wrap lets a long text, such as a status line, grow in height instead of widening the
// column.
QLabel* label(const QString& text, QWidget* parent, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* shown = new QLabel(text, parent);
    shown->setWordWrap(true);
    shown->setAlignment(alignment);
    return shown;
}

QLabel* iconLabel(ui::Glyph glyph, const QColor& colour, int size, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(ui::glyphIcon(glyph, colour).pixmap(size, size));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

// The card shown while no cloud app exists in this run.
QWidget* notInitialisedCard(QWidget* parent)
{
    auto* card = new QFrame(parent);
    // The object name ties the style rule to this frame alone. A plain QFrame rule would also put
    // a border around the labels inside, because QLabel derives from QFrame.
    card->setObjectName(QStringLiteral("notInitialised"));
    card->setStyleSheet(QStringLiteral("QFrame#notInitialised { background-color: %1; border: 1px solid %2; "
                                       "border-radius: %3px; }")
                            .arg(ui::cssColor(ui::Theme::error, 20), ui::cssColor(ui::Theme::error, 120))
                            .arg(ui::Theme::cornerRadius));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(iconLabel(ui::Glyph::ErrorOutline, ui::Theme::error, 32, card));
    QLabel* title = label(QStringLiteral("Firebase Not Initialized"), card);
    title->setFont(ui::boldFont(title->font(), 1.15));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::error)));
    layout->addWidget(title);
    layout->addWidget(label(QStringLiteral("Please configure and save your credentials in settings first."), card));
    return card;
}

// The text follows QPushButton's mnemonic rules, so a visible "&" has to be written "&&". The
// minimum height leaves room for the two-line captions.
QPushButton* transferButton(ui::Glyph glyph, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(ui::glyphIcon(glyph, Qt::white), text, parent);
    button->setIconSize(QSize(24, 24));
    button->setMinimumHeight(64);
    return button;
}

} // namespace

CloudSyncScreen::CloudSyncScreen(shell::AppScope& scope, CloudSyncTimings timings, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_navigation(scope.navigation())
    , m_body(new QStackedWidget(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel / Settings"), this))
{
    setObjectName(QStringLiteral("cloudSyncScreen"));
    if (std::unique_ptr<platform::CloudStorageClient> storage = runCloudStorage())
        m_sync = std::make_shared<CloudSync>(std::move(storage), timings);

    auto* titleBar = new ui::TitleBar(QStringLiteral("Firebase Cloud Sync"), this);
    // The back button pops the page itself; the shell shows the sync settings under it.
    connect(titleBar, &ui::TitleBar::leaving, this,
            [this] { m_navigation.selectPage(QString(shell::page::syncSettings)); });

    // Made without a parent: the layout of `centred` adopts it below, and the scroll area then
    // owns `centred`.
    auto* content = new QWidget;
    content->setMaximumWidth(kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addWidget(iconLabel(ui::Glyph::CloudSync, ui::Theme::primary, 96, content));
    // Read once for the heading, which keeps the name from when the page was built; transfer()
    // looks the company up again.
    const std::optional<data::Company>& company = m_session.currentCompany();
    QLabel* heading =
        label(QStringLiteral("Firebase Sync (%1)").arg(company ? company->name : QStringLiteral("Company")), content);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(ui::boldFont(heading->font(), 1.4));
    column->addWidget(heading);
    QLabel* text = label(QStringLiteral("Synchronize your local database and inward images with your cloud Firebase "
                                        "Storage project."),
                         content);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    column->addWidget(text);
    column->addSpacing(12);

    // Has to be the first widget added: no member keeps the card, and refresh() reaches it as
    // index 0.
    m_body->addWidget(notInitialisedCard(m_body));
    m_choice = new QWidget(m_body);
    auto* choices = new QVBoxLayout(m_choice);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(12);
    QPushButton* pull =
        transferButton(ui::Glyph::CloudDownload,
                       QStringLiteral("Pull from Cloud\n(Overwrite local database && download images)"), m_choice);
    pull->setObjectName(QStringLiteral("pull"));
    connect(pull, &QPushButton::clicked, this, [this] { cloudPull(); });
    choices->addWidget(pull);
    QPushButton* push = transferButton(ui::Glyph::CloudUpload,
                                       QStringLiteral("Push to Cloud\n(Upload local database && images)"), m_choice);
    push->setObjectName(QStringLiteral("push"));
    connect(push, &QPushButton::clicked, this, [this] { cloudPush(); });
    choices->addWidget(push);
    choices->addStretch(1);
    m_body->addWidget(m_choice);

    m_busyPart = new QWidget(m_body);
    auto* busy = new QVBoxLayout(m_busyPart);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(10);
    m_progressBar = new QProgressBar(m_busyPart);
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumHeight(8);
    busy->addWidget(m_progressBar);
    m_percent = label(QString(), m_busyPart);
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setFont(ui::boldFont(m_percent->font(), 1.3));
    busy->addWidget(m_percent);
    m_statusLabel = label(QString(), m_busyPart);
    m_statusLabel->setObjectName(QStringLiteral("status"));
    busy->addWidget(m_statusLabel);
    busy->addStretch(1);
    m_body->addWidget(m_busyPart);
    column->addWidget(m_body);

    m_cancel->setProperty("variant", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, &CloudSyncScreen::leaveForSettings);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* centred = new QWidget;
    auto* row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The stretch of 100 against 1 gives the column nearly all the width until its maximum stops
    // it, and the side stretches share what is left. In a view 1020 wide the column takes 520 and
    // each side 250.
    row->addWidget(content, 100);
    row->addStretch(1);
    auto* scroll = new QScrollArea(this);
    // Without this the scroll area would keep `centred` at its own size, and the side stretches
    // would have no spare width to share.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centred);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(scroll, 1);

    // Qt drops this connection when either end is destroyed, so a transfer that outlives the page
    // simply reports to nobody.
    if (m_sync)
        connect(m_sync.get(), &CloudSync::step, this, &CloudSyncScreen::showStep);
    // Comes last because it touches the progress bar, both labels and the cancel button, which
    // must exist by then.
    refresh();
}

CloudSyncScreen::~CloudSyncScreen() = default;

void CloudSyncScreen::refresh()
{
    // A missing cloud app outranks the busy state, so the card stays up and neither transfer
    // button can be reached.
    m_body->setCurrentWidget(!m_sync ? m_body->widget(0) : m_busy ? m_busyPart : m_choice);
    m_cancel->setVisible(!m_busy);
    // A range from 0 to 0 is how QProgressBar shows activity without a value; it lasts until a
    // step above zero arrives.
    if (m_progress <= 0.0) {
        m_progressBar->setRange(0, 0);
    } else {
        m_progressBar->setRange(0, 1000);
        // Thousandths move the bar more finely than the label: a progress of 0.375 sets the bar to
        // 375 of 1000, while the label rounds 37.5 up to "38%".
        m_progressBar->setValue(int(std::lround(m_progress * 1000.0)));
    }
    m_percent->setText(QString::number(std::lround(m_progress * 100.0)) + QLatin1Char('%'));
    m_statusLabel->setText(m_status);
}

void CloudSyncScreen::showStep(double progress, const QString& status)
{
    m_progress = progress;
    m_status = status;
    refresh();
}

void CloudSyncScreen::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// Selects the settings page while this page is still on top, then pops. The pop stays last, so
// nothing here uses the page once the navigator has taken it away.
void CloudSyncScreen::leaveForSettings()
{
    m_navigation.selectPage(QString(shell::page::syncSettings));
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->pop();
}

// Hands on the task of transfer() without being a coroutine itself. The button handlers drop that
// task, which is allowed because a QCoro task starts at once and runs on without its handle.
QCoro::Task<void> CloudSyncScreen::cloudPush()
{
    return transfer(Direction::Push);
}

QCoro::Task<void> CloudSyncScreen::cloudPull()
{
    return transfer(Direction::Pull);
}

// The name is taken by value, since a reference into the session might not stay valid while the
// path is looked up and the question is open.
QCoro::Task<bool> CloudSyncScreen::confirmPull(QString companyName)
{
    const QPointer<CloudSyncScreen> self(this);
    QString databasePath;
    try {
        databasePath = co_await data::resolveDatabasePath();
    } catch (const std::exception& error) {
        // Uses the same prefix as a failed download. The false that follows ends transfer()
        // without a second message.
        if (self)
            ui::showMessage(this, pullTexts().failed + platform::describeError(error), ui::Tone::Failure);
        co_return false;
    }
    if (!self)
        co_return false;
    ui::Confirmation question = pullQuestion(companyName, databasePath);
    co_return co_await ui::confirm(this, std::move(question));
}

QCoro::Task<void> CloudSyncScreen::transfer(Direction direction)
{
    if (m_busy || !m_sync)
        co_return;
    const std::optional<data::Company>& company = m_session.currentCompany();
    // A company without an id is refused like no company at all, because the storage paths are
    // built from the id.
    if (!company || !company->id) {
        ui::showMessage(this, kSelectCompany, ui::Tone::Failure);
        co_return;
    }
    // Copied now because `company` refers into the session, which can change during the awaits
    // below.
    const qint64 companyId = *company->id;
    const QPointer<CloudSyncScreen> self(this);
    // This second owner keeps the CloudSync object alive when the page is destroyed during the
    // transfer; m_sync could no longer be read then.
    const std::shared_ptr<CloudSync> sync = m_sync;
    const CloudSyncTimings timings = sync->timings();
    const DirectionTexts texts = direction == Direction::Push ? pushTexts() : pullTexts();
    if (direction == Direction::Pull) {
        const bool confirmed = co_await confirmPull(company->name);
        if (!self || !confirmed)
            co_return;
    }
    // Clears what an earlier failed run left behind, so the busy part does not open with its
    // percentage and status.
    m_progress = 0.0;
    m_status.clear();
    setBusy(true);
    std::optional<QString> failure;
    try {
        if (direction == Direction::Push)
            co_await sync->cloudPush(companyId);
        else
            co_await sync->cloudPull(companyId);
    } catch (...) {
        // The reason is read inside the handler, where the exception is still the current one, and
        // shown after it.
        failure = ui::failureReason(std::current_exception());
    }
    if (failure) {
        if (self) {
            // A failure skips the restart and brings the two buttons back for another try.
            ui::showMessage(this, texts.failed + *failure, ui::Tone::Failure);
            setBusy(false);
        }
        co_return;
    }
    // Every screen reloads from the file that now lies there, whether or not this page is still shown.
    co_await QCoro::sleepFor(timings.pause);
    // With the default pause of 1,000 ms the message appears one second after the transfer and the
    // restart follows one second later.
    ui::showMessage(self, texts.succeeded, ui::Tone::Success);
    co_await QCoro::sleepFor(timings.pause);
    if (self)
        setBusy(false);
    shell::restartApp();
}

QWidget* makeCloudSyncScreen(shell::AppScope& scope)
{
    // Made without a parent, so the caller owns the page until it places it in a widget.
    return new CloudSyncScreen(scope);
}

} // namespace larkmend::sync
