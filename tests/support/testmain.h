#pragma once

// The main() of every QtTest executable here: CRANE_TEST_MAIN, CRANE_TEST_GUILESS_MAIN and
// CRANE_TEST_APPLESS_MAIN make the application QTEST_MAIN and its kin make, and run the tests
// through execTests() instead of QTest::qExec().
#include <QtTest>

namespace TestSupport {

// Runs the tests of `testObject` as QTest::qExec() does, but no message logged on another thread
// than the test's enters QtTest's logger there: QtTest 5.15's message handler reads the current
// test function and data row, and the list of messages a test expects, without a lock, and a
// worker logging while the test thread ends a row can crash it. Such a message is queued, and
// logged on the test's thread, in the order of logging, when the test thread next handles events
// or logs a message itself, when it calls takeThreadMessages(), or at the end of the run;
// QTest::ignoreMessage() matches it then. A fatal message of another thread goes to standard
// error at once, with those still queued: the process ends when it has been logged.
int execTests(QObject *testObject, int argc, char **argv);

// The same around a run whose main is not ours (Qt Quick Test's): begin on the test's thread once
// QtTest's log has started, end before it stops. Once a process.
void beginThreadMessageHandover();
void endThreadMessageHandover();

// Logs now, on the test's thread, what other threads have logged so far. For a test that expects
// such a message (QTest::ignoreMessage) and handles no events between its logging and the end of
// the test function. Does nothing on another thread.
void takeThreadMessages();

} // namespace TestSupport

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define CRANE_TEST_APPLICATION QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define CRANE_TEST_APPLICATION QGuiApplication
#else
#define CRANE_TEST_APPLICATION QCoreApplication
#endif

#define CRANE_TEST_MAIN_WITH(Application, TestObject)                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        Application app(argc, argv);                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return TestSupport::execTests(&tc, argc, argv);                                            \
    }

#define CRANE_TEST_MAIN(TestObject) CRANE_TEST_MAIN_WITH(CRANE_TEST_APPLICATION, TestObject)
#define CRANE_TEST_GUILESS_MAIN(TestObject) CRANE_TEST_MAIN_WITH(QCoreApplication, TestObject)

#define CRANE_TEST_APPLESS_MAIN(TestObject)                                                        \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return TestSupport::execTests(&tc, argc, argv);                                            \
    }
