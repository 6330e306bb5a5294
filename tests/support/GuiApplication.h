#pragma once

// A QGuiApplication for the tests of a suite that need one (QIcon and the
// image plugins do; QImage alone does not), on the offscreen platform unless
// QT_QPA_PLATFORM names another; made once, and kept until the process ends.

#include <QGuiApplication>
#include <QtGlobal>

namespace support {

inline void guiApplication()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tsukimi3_test";
    static char* argv[] = { name, nullptr };
    new QGuiApplication(argc, argv); // lives until the process ends
}

} // namespace support
