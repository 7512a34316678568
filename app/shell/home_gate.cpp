/*
 * Keeps one page in view and swaps it when the start or the session moves on. Signals from
 * AppState and SessionState lead to refresh(), which works out the face from their current state,
 * compares it with m_face and only then replaces m_content. The error page's Retry sets m_retrying
 * before it starts the next try, and refresh() reads that flag to leave the page standing
 * meanwhile and to rebuild it after another failure.
 */
#include "shell/home_gate.h"

#include "data/app_database.h"
#include "shell/app_root.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "ui/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace larkmend::shell {

// Both signals are connected before the first refresh(), which runs at once so that the gate has a
// page from construction on.
HomeGate::HomeGate(AppScope& scope, FaceFactory login, FaceFactory shell, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.appState())
    , m_login(std::move(login))
    , m_shell(std::move(shell))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_state, &AppState::changed, this, &HomeGate::refresh);
    connect(&m_state.session(), &SessionState::sessionChanged, this, &HomeGate::refresh);
    refresh();
}

void HomeGate::refresh()
{
    // The order of the tests is the precedence: a missing company counts only once loading is over
    // and no database error is set, so a start in progress or a failed open does not bring up the
    // login.
    Face face = Face::Shell;
    if (m_state.isLoading())
        face = Face::Loading;
    else if (!m_state.databaseError().isEmpty())
        face = Face::DatabaseError;
    else if (!m_state.session().currentCompany())
        face = Face::Login;

    // A retry keeps the error page in view with a busy sign, so that a quick second failure is still seen to
    // have run: the page comes back with the time of the try.
    if (m_retrying && face == Face::Loading)
        return;
    // A second failure yields the same face as before, and the equality test below would drop it;
    // this flag lets it through so that the page is rebuilt with the time.
    const bool failedAgain = m_retrying && face == Face::DatabaseError;
    // Only a try that is still loading returns above, so here the try is over, whatever it led to.
    m_retrying = false;
    if (face == m_face && !failedAgain)
        return;

    m_face = face;
    // The old page dies at once, and its layout entry with it. A handler inside that page must
    // therefore not lead here directly, which is why Retry queues its call.
    delete m_content;
    switch (face) {
    case Face::Loading:
        m_content = loadingPage();
        break;
    case Face::DatabaseError:
        m_content = databaseErrorPage(failedAgain ? QTime::currentTime() : std::optional<QTime>());
        break;
    case Face::Login:
        m_content = m_login(m_scope);
        break;
    case Face::Shell:
    case Face::None:
        m_content = m_shell(m_scope);
        break;
    }
    layout()->addWidget(m_content);
    if (face == Face::Login || face == Face::Shell) {
        // The message is taken only when a login or shell is in place to show it; behind the
        // loading or error page it is left alone.
        if (const std::optional<QString> message = takeMessageAfterRestart())
            ui::showMessage(m_content, *message, ui::Tone::Success);
    }
}

QWidget* HomeGate::loadingPage()
{
    auto* page = new QWidget(this);
    auto* progress = new QProgressBar(page);
    progress->setRange(0, 0);
    progress->setMaximumWidth(240);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(progress, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

// A database that cannot be opened is not an empty installation: say why, where and what to try, and offer
// another try rather than the first-company registration. The texts fill a centred column of bounded width
// (never a layout alignment, which would give a wrapped label the height of one line).
QWidget* HomeGate::databaseErrorPage(std::optional<QTime> triedAgainAt)
{
    // The recorded failure has precedence; without one the reason comes from AppState, the path
    // line stays hidden and the general advice is used. The prefix cut below is 11 characters
    // long: "Exception: no access" becomes "no access".
    const std::optional<data::OpenFailure>& failure = data::AppDatabase::instance().lastOpenFailure();
    QString reason = failure ? failure->reason : m_state.databaseError();
    if (reason.startsWith(QLatin1String("Exception: ")))
        reason = reason.mid(11);
    const QString path = failure ? failure->path : QString();
    const QString advice = failure && !failure->advice.isEmpty()
                               ? failure->advice
                               : QStringLiteral("Check that the drive holding the database is connected, then press "
                                                "Retry.");

    auto* page = new QWidget(this);
    auto* column = new QWidget(page);
    column->setMaximumWidth(640);
    auto* title = new QLabel(QStringLiteral("The database could not be opened."), column);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    title->setFont(font);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    const auto text = [column](const QString& name, const QString& content) {
        auto* label = new QLabel(content, column);
        label->setObjectName(name);
        label->setWordWrap(true);
        // Plain text, so that a path or reason containing < or & appears as it is and is not read
        // as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        return label;
    };
    QLabel* reasonLabel = text(QStringLiteral("databaseError"), reason);
    QLabel* pathLabel = text(QStringLiteral("databasePath"), QStringLiteral("Database file: ") + path);
    pathLabel->setVisible(!path.isEmpty());
    QLabel* adviceLabel = text(QStringLiteral("databaseAdvice"), advice);
    QLabel* triedLabel = text(QStringLiteral("databaseRetried"),
                              triedAgainAt ? QStringLiteral("Tried again at %1: the database still cannot be opened.")
                                                 .arg(triedAgainAt->toString(QStringLiteral("HH:mm:ss")))
                                           : QString());
    triedLabel->setVisible(triedAgainAt.has_value());
    auto* busy = new QProgressBar(column);
    busy->setObjectName(QStringLiteral("retryBusy"));
    busy->setRange(0, 0);
    busy->setMaximumWidth(240);
    busy->setTextVisible(false);
    busy->hide();
    auto* retry = new QPushButton(QStringLiteral("Retry"), column);
    retry->setObjectName(QStringLiteral("retry"));
    retry->setDefault(true);
    connect(retry, &QPushButton::clicked, this, [this, retry, busy] {
        retry->setEnabled(false);
        retry->setText(QStringLiteral("Trying again…"));
        busy->show();
        // Set before the queued call runs, so the loading state it brings finds the flag and
        // refresh() keeps this page.
        m_retrying = true;
        // Started from the event loop, not inside the click: a try that fails at once rebuilds this page,
        // and the busy sign is drawn first.
        QMetaObject::invokeMethod(
            this, [this] { m_state.initAppState(); }, Qt::QueuedConnection); // not awaited: the gate follows AppState
    });

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(title);
    columnLayout->addWidget(reasonLabel);
    columnLayout->addWidget(pathLabel);
    columnLayout->addWidget(adviceLabel);
    columnLayout->addWidget(triedLabel);
    columnLayout->addWidget(busy, 0, Qt::AlignHCenter);
    columnLayout->addWidget(retry, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The column gets nearly all the width until its maximum stops it: of 1000 px it takes 640,
    // and the two stretches share about 360.
    row->addWidget(column, 100);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    retry->setFocus();
    return page;
}

} // namespace larkmend::shell
