#pragma once

// The fixture of the tests on the multimedia device: files written into a
// folder of the test's own, the project's music files (tests/data/music),
// "open" as the show and the dialog send it, and delivery of what the event
// loop holds.

#include "mci/MciDevice.h"
#include "support/TestData.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <source_location>

namespace support {

// tests/data/music/<relative>.
inline QString music(const QString& relative, std::source_location where = std::source_location::current())
{
    return QFileInfo(testData("music/" + relative.toStdString(), where)).filePath();
}

class MciFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // A file of that name and those bytes in the test's folder.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        EXPECT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
        return path;
    }

    static QString music(
        const QString& relative, std::source_location where = std::source_location::current())
    {
        return support::music(relative, where);
    }

    // "open" of that file on that device type, waiting: the device's error
    // (mci::kNoError when it opened).
    static int open(mci::MciDevice& device, const QString& type, const QString& file)
    {
        device.setDeviceType(type);
        device.setFileName(file);
        device.setWait(true);
        device.send("open");
        return device.error();
    }

    // Hands out what the event loop holds, and what that posts in turn: an
    // output's report of a piece's end, then the device's Done.
    static void deliver()
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents();
    }
};

} // namespace support
