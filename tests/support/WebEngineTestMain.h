#pragma once

#include <QApplication>
#include <QtTest>

// Prepares the web engine for a headless test run, before the application object exists.
void PrepareWebEngineForTests();

// The main() of a test program that shows web pages: the engine is prepared first.
#define VOBIX_WEBENGINE_TEST_MAIN(TestObject)                                                                         \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        PrepareWebEngineForTests();                                                                                    \
        QApplication app(argc, argv);                                                                                  \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
