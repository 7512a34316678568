#include "shell/home_gate.h"

#include "data/app_database.h"
#include "shell/app_root.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "ui/message_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::shell {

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
    refresh();
}

void HomeGate::refresh()
{
    Face face = Face::Shell;
    if (m_state.isLoading())
        face = Face::Loading;
    else if (!m_state.databaseError().isEmpty())
        face = Face::DatabaseError;
    else if (!m_state.currentCompany())
        face = Face::Login;
    if (face == m_face)
        return;

    m_face = face;
    delete m_content;
    switch (face) {
    case Face::Loading:
        m_content = loadingPage();
        break;
    case Face::DatabaseError:
        m_content = databaseErrorPage();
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
// another try rather than the first-company registration.
QWidget* HomeGate::databaseErrorPage()
{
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
    auto* title = new QLabel(QStringLiteral("The database could not be opened."), page);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    title->setFont(font);
    const auto text = [page](const QString& name, const QString& content) {
        auto* label = new QLabel(content, page);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setMaximumWidth(640);
        return label;
    };
    QLabel* reasonLabel = text(QStringLiteral("databaseError"), reason);
    QLabel* pathLabel = text(QStringLiteral("databasePath"), QStringLiteral("Database file: ") + path);
    pathLabel->setVisible(!path.isEmpty());
    QLabel* adviceLabel = text(QStringLiteral("databaseAdvice"), advice);
    auto* retry = new QPushButton(QStringLiteral("Retry"), page);
    retry->setObjectName(QStringLiteral("retry"));
    connect(retry, &QPushButton::clicked, this, [this] { m_state.initAppState(); });

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addStretch();
    layout->addWidget(title, 0, Qt::AlignCenter);
    layout->addWidget(reasonLabel, 0, Qt::AlignHCenter);
    layout->addWidget(pathLabel, 0, Qt::AlignHCenter);
    layout->addWidget(adviceLabel, 0, Qt::AlignHCenter);
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

} // namespace larkmend::shell
