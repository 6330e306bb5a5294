// The icons are read without the system's image plugins, in a process of
// their own so that no other test has loaded one before: none is mapped into
// the process afterwards, and what is read is what Qt's own reader gives.

#include "icons/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

bool imagePluginMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(IconRead, NoImagePluginIsLoaded)
{
    int argc = 1;
    char name[] = "icon_read_test";
    char* argv[] = { name, nullptr };
    QGuiApplication app(argc, argv);

    QImage first;
    for (int pool = 1; pool <= 2; ++pool)
        for (int member = 0; member < 8; ++member) {
            const QImage icon = icons::readIcon(icons::poolIconPath(pool, member));
            EXPECT_EQ(icon.size(), QSize(32, 32)) << pool << " " << member;
            if (first.isNull())
                first = icon;
        }
    const QPixmap large = icons::windowIcon().pixmap(QSize(64, 64));
    EXPECT_EQ(large.size(), QSize(64, 64));
    EXPECT_TRUE(icons::readIcon(QString()).isNull());
    EXPECT_TRUE(icons::readIcon(QStringLiteral(":/dialog/SCRSV2.table")).isNull());
    EXPECT_FALSE(imagePluginMapped());

    // The same pixels as the reader that may look at every plugin.
    EXPECT_EQ(first, QImage(icons::poolIconPath(1, 0)));
}

} // namespace
