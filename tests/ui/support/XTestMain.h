#pragma once

#include <QApplication>
#include <QtTest>
#include <cstdlib>

// Runs a QtTest object on the X session the test has started: the xcb platform,
// no session bus (so nothing is started on its behalf), and no quit when the
// last window closes, as in the program.
template <class Test>
int RunOnOwnDisplay(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
