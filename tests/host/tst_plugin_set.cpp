/*
 * Checks the list of host plugins and the report of those whose native part cannot be found. One
 * test fixes names and order, one expects an empty report in the normal setup, and one hides the
 * native parts to see them reported.
 */
#include "plugin_set.h"
#include "test_registry.h"

#include "test_environment.h"

#include <QtTest>

class PluginSetTest : public QObject {
    Q_OBJECT

private slots:
    void registersInTheFixedOrder()
    {
        QStringList names;
        for (const HostPlugin& plugin : pluginSet())
            names << plugin.name;
        // Compares order as well as content, so adding, removing or moving a plugin means changing
        // this list too.
        QCOMPARE(names,
                 (QStringList{"camera", "cloud_document_database", "desktop_web_view_window", "file_selector",
                              "cloud_app_core", "cloud_storage", "text_to_speech", "permission_handler", "printing",
                              "screen_retriever", "share", "url_launcher", "web_view", "window_manager"}));
    }

    void theInstalledProgramHasEveryPlugin() { QCOMPARE(missingPlugins(), QStringList()); }

    // A program deployed without its Qt plugins and the web engine's helper names each missing one, in order.
    void aMissingNativeHalfIsNamedAtStart()
    {
        // Library paths and environment belong to the whole process, so the old paths are kept for
        // restoring.
        const QStringList libraryPaths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({m_env.path()});
        qputenv("QTWEBENGINEPROCESS_PATH", m_env.filePath("QtWebEngineProcess").toUtf8());
        const QStringList missing = missingPlugins();
        // Restored before the first check, because a failing check returns at once and would leave
        // the altered state to later tests.
        qunsetenv("QTWEBENGINEPROCESS_PATH");
        QCoreApplication::setLibraryPaths(libraryPaths);

        // Guards the indexing below; the four entries follow the order of the plugin set.
        QCOMPARE(missing.size(), 4);
        QVERIFY2(missing[0].startsWith("camera: no Qt multimedia plugin"), qPrintable(missing[0]));
        QVERIFY2(missing[1].startsWith("desktop_web_view_window: "), qPrintable(missing[1]));
        QVERIFY2(missing[2].startsWith("printing: no Qt printsupport plugin"), qPrintable(missing[2]));
        QVERIFY2(missing[3].startsWith("web_view: "), qPrintable(missing[3]));
    }

private:
    larkmend::test::TestEnvironment m_env;
};

LARKMEND_TEST_MAIN(PluginSetTest)
#include "tst_plugin_set.moc"
