// Folder listing: what counts as a file or a subfolder, the patterns, the
// order, and names that are not valid UTF-8.

#include "files/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lists real directories and compares the names that come back, in order, with exact vectors, so
// each comparison checks both the filtering and the sorting. The fixture makes a new folder under
// /tmp for each test and removes it afterwards. A test first fills root through file() and
// folder(), then calls files() with a pattern list or listSubfolders() directly. The matcher and
// the natural comparison are also called alone, with no files on disk.
class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tsukimi3-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the byte is on disk before a
    // listing starts.
    void file(const std::string& name) { std::ofstream(root + "/" + name) << "x"; }
    void folder(const std::string& name) { fs::create_directory(root + "/" + name); }

    std::vector<std::string> files(const char* patterns)
    {
        std::vector<files::FolderEntry> entries;
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and this
        // function returns one.
        EXPECT_TRUE(files::listFiles(root, QString::fromUtf8(patterns), entries));
        return namesOf(entries);
    }
    static std::vector<std::string> namesOf(const std::vector<files::FolderEntry>& entries)
    {
        std::vector<std::string> names;
        names.reserve(entries.size());
        for (const auto& e : entries)
            names.push_back(e.name);
        return names;
    }

    std::string root;
};

TEST_F(Folder, PatternsMatchWithoutRegardToCase)
{
    for (const char* name :
        { "a.bmp", "B.BMP", "c.Bmp", "d.bMP", "e.bmpx", "fbmp", "g.wmf", "h.mid", "i.WAV", "j.Mid.txt" })
        file(name);
    // Semicolons part the patterns, blanks around them are dropped and empty pieces are ignored: "
    // *.mid ; ;*.wav;" works as two patterns. A pattern must cover the whole name, so "*.mid"
    // leaves out j.Mid.txt, and an empty list matches nothing.
    const struct {
        const char* patterns;
        std::vector<std::string> names;
    } rows[] = {
        { "*.Bmp", { "a.bmp", "B.BMP", "c.Bmp", "d.bMP" } },
        { "*.BMP;*.WMF", { "a.bmp", "B.BMP", "c.Bmp", "d.bMP", "g.wmf" } },
        { "*.mid;*.wav", { "h.mid", "i.WAV" } },
        { " *.mid ; ;*.wav;", { "h.mid", "i.WAV" } },
        { "?.bmp", { "a.bmp", "B.BMP", "c.Bmp", "d.bMP" } },
        { "*.bmp?", { "e.bmpx" } },
        { "", {} },
        { "*",
            { "a.bmp", "B.BMP", "c.Bmp", "d.bMP", "e.bmpx", "fbmp", "g.wmf", "h.mid", "i.WAV",
                "j.Mid.txt" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.patterns);
        EXPECT_EQ(files(row.patterns), row.names);
    }
}

TEST_F(Folder, QuestionMarkStandsForOneCharacterNotOneByte)
{
    EXPECT_TRUE(files::matchesPatterns("\xe6\x9c\x88.bmp", u"?.bmp"));
    EXPECT_FALSE(files::matchesPatterns("\xe6\x9c\x88.bmp", u"???.bmp"));
    EXPECT_TRUE(files::matchesPatterns("\xe6\x9c\x88\xe8\xa6\x8b.BMP", u"*見.bmp"));
}

TEST_F(Folder, FilesAndFoldersAreToldApartThroughLinks)
{
    file("plain.bmp");
    folder("sub.bmp");
    fs::create_symlink(root + "/plain.bmp", root + "/link.bmp");
    fs::create_symlink(root + "/sub.bmp", root + "/linkdir");
    fs::create_symlink(root + "/missing", root + "/dangling.bmp");
    // The name fits the pattern, yet a FIFO is neither file nor folder. A listing that opened
    // entries to learn their kind would hang here, as opening a FIFO for reading waits for a
    // writer.
    ASSERT_EQ(mkfifo((root + "/pipe.bmp").c_str(), 0600), 0);
    EXPECT_EQ(files("*.bmp"), (std::vector<std::string> { "link.bmp", "plain.bmp" }));
    std::vector<files::FolderEntry> subfolders;
    ASSERT_TRUE(files::listSubfolders(root, subfolders));
    EXPECT_EQ(namesOf(subfolders), (std::vector<std::string> { "linkdir", "sub.bmp" }));
}

TEST_F(Folder, NaturalOrderWithoutRegardToCase)
{
    for (const char* name : { "file10.bmp", "File2.bmp", "file1.bmp", "file01.bmp", "b.bmp", "A.bmp", "a.bmp",
             "z9.bmp", "Z10.bmp", "x.bmp" })
        file(name);
    // A.bmp and a.bmp are equal when case is ignored, so a further rule must order them, and the
    // capital is expected first. File2 comes before file10 because 2 is less than 10.
    EXPECT_EQ(files("*.bmp"),
        (std::vector<std::string> { "A.bmp", "a.bmp", "b.bmp", "file1.bmp", "file01.bmp", "File2.bmp",
            "file10.bmp", "x.bmp", "z9.bmp", "Z10.bmp" }));
}

TEST(NaturalOrder, ComparesDigitRunsByValue)
{
    const struct {
        const char* a;
        const char* b;
        int sign;
    } rows[] = {
        { "2", "10", -1 },
        { "a2b", "a10b", -1 },
        { "a10", "a9", 1 },
        { "1", "01", -1 },
        { "007", "7", 1 },
        { "abc", "ABC", 0 },
        { "abc", "abd", -1 },
        { "ab", "abc", -1 },
        { "99999999999999999999", "100000000000000000000", -1 },
        { "写真2", "写真10", -1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " : " + row.b);
        const int c = files::compareNaturally(QString::fromUtf8(row.a), QString::fromUtf8(row.b));
        // Reduces the result to -1, 0 or 1, since just its sign matters: 7 gives 1 - 0.
        EXPECT_EQ((c > 0) - (c < 0), row.sign);
    }
}

TEST_F(Folder, NameThatIsNotUtf8KeepsItsBytes)
{
    // The bytes FF and FE occur in no UTF-8 text, so each becomes one U+FFFD in the shown text.
    const std::string bad = "bad\xff\xfe.bmp";
    file(bad);
    file("\xe6\x9c\x88.bmp");
    std::vector<files::FolderEntry> entries;
    ASSERT_TRUE(files::listFiles(root, u"*.bmp", entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, bad);
    EXPECT_EQ(entries[0].text, QStringLiteral("bad\uFFFD\uFFFD.bmp"));
    EXPECT_FALSE(entries[0].textIsExact);
    EXPECT_EQ(entries[1].text, QStringLiteral("月.bmp"));
    EXPECT_TRUE(entries[1].textIsExact);
    // The bytes name the file again.
    EXPECT_TRUE(fs::exists(root + "/" + entries[0].name));
}

TEST_F(Folder, FolderThatCannotBeOpenedListsNothing)
{
    // Starts with a stale entry to show that a failed listing also empties the vector.
    std::vector<files::FolderEntry> entries { files::FolderEntry { "stale", QStringLiteral("stale"), true } };
    EXPECT_FALSE(files::listFiles(root + "/missing", u"*", entries));
    EXPECT_TRUE(entries.empty());
    file("plain");
    EXPECT_FALSE(files::listSubfolders(root + "/plain", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(files::isFolder(root + "/plain"));
    EXPECT_TRUE(files::isFolder(root));
}

} // namespace
