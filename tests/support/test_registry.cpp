/*
 * Lets many test classes share one program. Static registrations fill a map from test name to run
 * function, and the runner looks up the first argument there, takes it out of the argument list
 * and passes on the rest.
 */
#include "test_registry.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <string>

namespace larkmend::test {

namespace {

struct RegisteredTest {
    // Only the pointer is kept, so the text must live as long as the program, as a __FILE__
    // literal does.
    const char* sourceFile;
    TestRun run;
};

// Filled by the test files' static registrations, before main runs.
std::map<std::string, RegisteredTest>& registeredTests()
{
    // Built on first use, so it exists for a registration from any source file, whatever order
    // their statics start in.
    static std::map<std::string, RegisteredTest> tests;
    return tests;
}

} // namespace

bool registerTest(const char* sourceFile, TestRun run)
{
    // "tests/sync/tst_auto_backup.cpp" gives the stem "tst_auto_backup" and the name
    // "auto_backup".
    const QString stem = QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName();
    const QString name = stem.startsWith(QLatin1String("tst_")) ? stem.mid(4) : stem;
    // A name already taken keeps its first test, and the result is false.
    return registeredTests().emplace(name.toStdString(), RegisteredTest{sourceFile, run}).second;
}

int runRegisteredTest(int argc, char** argv)
{
    const auto& tests = registeredTests();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "Usage: %s <test> [Qt Test options]\nTests:\n", argv[0]);
        for (const auto& [name, registered] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // Qt Test sees the program and the arguments after the test's name.
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    // {program, auto_backup, -v2} with argc 3 becomes {program, -v2, null} with argc 2.
    argv[--argc] = nullptr;
    QTest::setMainSourcePath(test->second.sourceFile);
    return test->second.run(argc, argv);
}

// Qt keeps the reference to argc, so the caller's variable must outlive the application.
std::unique_ptr<QCoreApplication> startApplication(TestApplication application, int& argc, char** argv)
{
    std::unique_ptr<QCoreApplication> app;
    switch (application) {
    case TestApplication::None:
        return app;
    case TestApplication::Core:
        app = std::make_unique<QCoreApplication>(argc, argv);
        break;
    case TestApplication::Widgets:
        app = std::make_unique<QApplication>(argc, argv);
        break;
    }
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    return app;
}

} // namespace larkmend::test
