// The icon pools and the window icon as the program loads them from its
// resources.

#include "icons/Icons.h"

#include "demo/PictureWriter.h"
#include "show/Stage.h"
#include "support/GuiApplication.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QSet>
#include <gtest/gtest.h>
#include <string>

namespace {

// The format is a hint for QImageReader; left empty, the reader works it out from the content. A
// failed read throws nothing and gives a null image, so callers have to check isNull().
QImage readImage(QIODevice* device, const QByteArray& format = {})
{
    QImageReader reader(device, format);
    return reader.read();
}

QImage readImage(const QString& path)
{
    QImageReader reader(path);
    return reader.read();
}

std::string text(const QString& s)
{
    return s.toStdString();
}

// QImage needs no application, but QIcon and the image plugins do.
class Resources : public ::testing::Test {
protected:
    static void SetUpTestSuite() { support::guiApplication(); }
};

// Pool members come first, then the two window icons: with eight members to a pool that makes 2 *
// 8 + 2 = 18 paths. Nothing is opened here, so a path without a resource behind it shows up only
// in the test that reads it.
QStringList allIconPaths()
{
    QStringList paths;
    for (int pool = 1; pool <= 2; ++pool)
        for (int member = 0; member < show::kPoolSize; ++member)
            paths << icons::poolIconPath(pool, member);
    paths << QStringLiteral(":/icons/tsukimi3.xpm") << QStringLiteral(":/icons/tsukimi3_64.xpm");
    return paths;
}

using ResourceIcons = Resources;

TEST_F(ResourceIcons, EachIsAVgaIconWithATransparentBackground)
{
    const QList<QRgb> vga = demo::vgaPalette();
    for (const QString& path : allIconPaths()) {
        SCOPED_TRACE(text(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "not in the program's resources";
        const QImage icon = readImage(&file, "xpm");
        ASSERT_FALSE(icon.isNull());
        // The expected size comes from the file name: picture1_0.xpm has to be 32 by 32,
        // tsukimi3_64.xpm 64 by 64.
        const int side = path.endsWith(QStringLiteral("_64.xpm")) ? 64 : 32;
        EXPECT_EQ(icon.size(), QSize(side, side));

        QSet<QRgb> colours;
        int transparent = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QRgb pixel = icon.pixel(x, y);
                // Clear pixels are counted and skipped before the palette check, as the colour
                // stored under zero alpha is never seen.
                if (qAlpha(pixel) == 0) {
                    ++transparent;
                    continue;
                }
                ASSERT_EQ(qAlpha(pixel), 255) << "half transparent at " << x << "," << y;
                ASSERT_TRUE(vga.contains(pixel | 0xFF000000)) << "not a VGA colour at " << x << "," << y;
                colours.insert(pixel);
            }
        }
        // The same count gives the drawn area for the next check. A 32 by 32 icon has 1024 pixels
        // and 1024 / 6 is 170, so at least 171 must be opaque; at 64 by 64 it is 683 of 4096.
        EXPECT_GT(transparent, 0);
        // Not blank: at least a sixth of the square is drawn, in more than one colour.
        EXPECT_GT(side * side - transparent, side * side / 6);
        EXPECT_GE(colours.size(), 2);
        EXPECT_LE(colours.size(), 16);
    }
}

TEST_F(ResourceIcons, NoTwoAreAlike)
{
    const QStringList paths = allIconPaths();
    QList<QImage> icons;
    for (const QString& path : paths)
        icons << readImage(path);
    for (int i = 0; i < icons.size(); ++i) {
        for (int j = i + 1; j < icons.size(); ++j) {
            SCOPED_TRACE(text(paths[i] + QStringLiteral(" and ") + paths[j]));
            // Two null images compare equal, and a null one differs from any real icon, so a
            // failed load is caught here before the comparison can mislead.
            ASSERT_FALSE(icons[i].isNull());
            EXPECT_NE(icons[i], icons[j]);
        }
    }
}

// The rows take both ends of each pool and the values just outside. A pool or member out of range
// has to give an empty string, not the path of a resource that does not exist.
TEST_F(ResourceIcons, PathsNameEveryPoolMemberAndNothingElse)
{
    const struct {
        const char* name;
        int pool, member;
        QString path;
    } rows[] = {
        { "first member of Picture1", 1, 0, QStringLiteral(":/icons/picture1_0.xpm") },
        { "last member of Picture1", 1, 7, QStringLiteral(":/icons/picture1_7.xpm") },
        { "first member of Picture2", 2, 0, QStringLiteral(":/icons/picture2_0.xpm") },
        { "last member of Picture2", 2, 7, QStringLiteral(":/icons/picture2_7.xpm") },
        { "member past the pool", 1, 8, QString() },
        { "negative member", 2, -1, QString() },
        { "no pool 0", 0, 0, QString() },
        { "no pool 3", 3, 0, QString() },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text(icons::poolIconPath(row.pool, row.member)), text(row.path));
    }
}

TEST_F(ResourceIcons, WindowIconOffersBothSizes)
{
    const QIcon icon = icons::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
    // Both images are brought to one format because QImage counts images of different formats as
    // unequal, whatever their pixels. The comparison then shows that the large size is the
    // 64-pixel drawing itself, not the small one scaled up.
    const QImage large = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(
        large, readImage(QStringLiteral(":/icons/tsukimi3_64.xpm")).convertToFormat(QImage::Format_ARGB32));
}

} // namespace
