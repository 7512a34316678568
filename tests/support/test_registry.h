#pragma once

#include <QtTest>

#include <memory>

namespace larkmend::test {

// The application object a test class runs in, as Qt Test's own main macros make it.
enum class TestApplication { None, Core, Widgets };

using TestRun = int (*)(int& argc, char** argv);

// Files the test class of `sourceFile` (tst_<name>.cpp) under <name>; its folder's program runs it when given that
// name as the first argument.
bool registerTest(const char* sourceFile, TestRun run);

// Runs the test class filed under argv[1] with the remaining arguments, which Qt Test reads as usual.
int runRegisteredTest(int argc, char** argv);

std::unique_ptr<QCoreApplication> startApplication(TestApplication application, int& argc, char** argv);

template<typename TestObject, TestApplication application>
int runTest(int& argc, char** argv)
{
    QTest::Internal::callInitMain<TestObject>();
    const std::unique_ptr<QCoreApplication> app = startApplication(application, argc, argv);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace larkmend::test

#define LARKMEND_TEST_REGISTER(TestObject, application)                                                                \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool registered##TestObject = larkmend::test::registerTest(                                 \
        __FILE__, &larkmend::test::runTest<TestObject, larkmend::test::TestApplication::application>);                 \
    }

// In place of QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN: the folder's program holds the one main.
#define LARKMEND_TEST_MAIN(TestObject) LARKMEND_TEST_REGISTER(TestObject, Widgets)
#define LARKMEND_TEST_GUILESS_MAIN(TestObject) LARKMEND_TEST_REGISTER(TestObject, Core)
#define LARKMEND_TEST_APPLESS_MAIN(TestObject) LARKMEND_TEST_REGISTER(TestObject, None)
