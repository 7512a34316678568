/*
 * Raises real signals in the test process and checks that each one arrives as a single shutdown
 * request.
 */
#include "test_registry.h"

#include "platform/shutdown_requests.h"

#include <QtTest>

#include <csignal>

using namespace larkmend;

class ShutdownRequestsTest : public QObject {
    Q_OBJECT

private slots:
    // The instance must exist before the first signal is raised, since the default action of these
    // signals ends the process.
    void initTestCase() { platform::ShutdownRequests::instance(); }

    void everyOrderlyEndBecomesARequest_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM: logout, shutdown, kill") << int(SIGTERM);
        QTest::newRow("SIGINT: Ctrl+C") << int(SIGINT);
        QTest::newRow("SIGHUP: the terminal closed") << int(SIGHUP);
    }

    void everyOrderlyEndBecomesARequest()
    {
        QFETCH(int, signal);
        QSignalSpy requests(&platform::ShutdownRequests::instance(), &platform::ShutdownRequests::requested);
        std::raise(signal);
        // The process is still here: the request reaches the UI thread's loop instead of ending it.
        QTRY_COMPARE(requests.count(), 1);
        // Gives a second, unwanted request time to arrive before the count is checked again.
        QTest::qWait(20);
        QCOMPARE(requests.count(), 1);
    }
};

LARKMEND_TEST_GUILESS_MAIN(ShutdownRequestsTest)
#include "tst_shutdown_requests.moc"
