#include "await.h"
#include "database_fixture.h"
#include "engine_host_window.h"
#include "test_registry.h"

#include "data/app_database.h"
#include "platform/plugins/plugins.h"
#include "shell/app_root.h"
#include "shell/app_start.h"
#include "shell/app_state.h"
#include "shell/home_gate.h"
#include "ui/navigator.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

QByteArray head(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray();
}

// What the main window goes through, each step with the database file's first bytes at that moment.
class WindowSteps : public QObject {
public:
    WindowSteps(QWidget* window, QString databasePath)
        : m_path(std::move(databasePath))
    {
        // Installed after the window manager's filter, so it sees the close events before that filter ends them.
        window->installEventFilter(this);
    }

    QStringList steps;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool encrypted = head(m_path) == "LMENC";
        if (event->type() == QEvent::Hide)
            steps << QStringLiteral("hide, file %1").arg(encrypted ? "encrypted" : "open");
        else if (event->type() == QEvent::Close)
            steps << QStringLiteral("close, file %1").arg(encrypted ? "encrypted" : "open");
        return false;
    }

private:
    QString m_path;
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensAtItsPlaceAndShowsOnTheFirstFrame()
    {
        EngineHostWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Larkmend"));
        QCOMPARE(window.size(), QSize(1280, 720));
        QCOMPARE(window.pos(), QPoint(10, 10));
        QVERIFY(!window.isVisible());
        QSignalSpy shown(&window, &EngineHostWindow::shown);
        window.firstFrameReady();
        window.firstFrameReady();
        QVERIFY(window.isVisible());
        QCOMPARE(shown.count(), 1);
    }

    // The close button of the real window: hidden first, then the database closed and encrypted, and only then
    // the window destroyed, which ends the program.
    void closeHidesThenEncryptsThenDestroys()
    {
        test::DatabaseFixture db;
        EngineHostWindow window;
        platform::Plugins::registerWindowManager(window.windowManager());
        await(shell::startApplication({}, window.surface(), [&window] { window.firstFrameReady(); }));
        // Past the splash (and its update check), on the login or registration page.
        QTRY_VERIFY(qobject_cast<shell::HomeGate*>(shell::AppRoot::instance()->navigator().currentPage()));
        QTRY_VERIFY(!shell::AppRoot::instance()->scope().appState().isLoading());
        QVERIFY(window.isVisible());
        const QString path = db.database().path();
        WindowSteps steps(&window, path);

        window.close();
        QTRY_COMPARE(steps.steps.size(), 3);
        // The first close is the user's, held back by the window manager; the second is the destroy.
        QCOMPARE(steps.steps, (QStringList{"close, file open", "hide, file open", "close, file encrypted"}));
        QVERIFY(!window.isVisible());
        QCOMPARE(head(path), QByteArray("LMENC"));
        platform::Plugins::registerWindowManager(nullptr);
    }
};

LARKMEND_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
