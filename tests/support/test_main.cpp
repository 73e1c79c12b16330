// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <gtest/gtest.h>

#include "base/AccessibleInterfaces.h"

namespace {
// The offscreen platform cannot raise windows; that is expected and only noise here.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("This plugin does not support")))
        return;
    qt_message_output(type, context, message);
}
} // namespace

// Widgets need an application object; tests run on the offscreen platform unless told.
// VELLORI_TEST_DISPLAY=x11 asks for the X display when there is one (tests that need it
// skip themselves on the offscreen platform).
int main(int argc, char** argv)
{
    const bool onDisplay = qEnvironmentVariable("VELLORI_TEST_DISPLAY") == QLatin1String("x11")
        && !qEnvironmentVariableIsEmpty("DISPLAY");
    if (onDisplay)
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Desktop tests ask for X11; without a display they run offscreen and skip.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        || (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    vellori::installAccessibleInterfaces();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
