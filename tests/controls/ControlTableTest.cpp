// The control table's text: what a row holds, which lines are refused, and
// both windows' tables read whole.

#include "controls/ControlTable.h"

#include <QColor>
#include <QRect>
#include <gtest/gtest.h>

namespace {

// Every sample is parsed as a table of its own, so a good line gives one row and no error, and a
// refused one gives no row and exactly one error. Each refused line has a single defect, which
// ties the refusal to the case its name states.
TEST(ControlTableText, ReportsMalformedLines)
{
    // A line has fifteen columns: name, kind, container, quoted caption, L, T, W, H, state, tab,
    // back, fore, font, size and weight. A "-" stands for no value, but the four box columns must
    // be all numbers or all "-". Fourteen or sixteen columns are refused even when the odd one is
    // only a "-".
    const struct {
        const char* name;
        const char* line;
        bool ok;
    } rows[] = {
        { "a full row",
            R"(A | button | window | "ＯＫ  " | 15 | 30 | 150 | 45 | enabled | 0 | - | 0,0,255 | ＭＳ ゴシック | 12 | bold)",
            true },
        { "no box", R"(M | device | window | "" | - | - | - | - | hidden | 19 | - | - | - | - | -)", true },
        { "the window's row",
            R"(W | window | - | "画像登録" | 0 | 0 | 8265 | 6300 | - | - | 255,192,128 | - | - | - | -)",
            true },
        { "caption unquoted",
            R"(A | button | window | ＯＫ | 15 | 30 | 150 | 45 | - | 0 | - | - | - | - | -)", false },
        { "a column short", R"(A | button | window | "x" | 15 | 30 | 150 | 45 | - | 0 | - | - | - | -)",
            false },
        { "a column more",
            R"(A | button | window | "x" | 15 | 30 | 150 | 45 | - | 0 | - | - | - | - | - | -)", false },
        { "colour out of range",
            R"(A | label | window | "x" | 0 | 0 | 1 | 1 | - | 0 | 256,0,0 | - | - | - | -)", false },
        { "colour of two parts", R"(A | label | window | "x" | 0 | 0 | 1 | 1 | - | 0 | - | 1,2 | - | - | -)",
            false },
        { "half a box", R"(A | label | window | "x" | 0 | - | 1 | 1 | - | 0 | - | - | - | - | -)", false },
        { "tab order no number",
            R"(A | label | window | "x" | 0 | 0 | 1 | 1 | - | first | - | - | - | - | -)", false },
        { "font without size",
            R"(A | label | window | "x" | 0 | 0 | 1 | 1 | - | 0 | - | - | ＭＳ 明朝 | - | bold)", false },
        { "weight neither bold nor normal",
            R"(A | label | window | "x" | 0 | 0 | 1 | 1 | - | 0 | - | - | ＭＳ 明朝 | 12 | heavy)", false },
        { "no kind", R"(A |  | window | "x" | 0 | 0 | 1 | 1 | - | 0 | - | - | - | - | -)", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto table = controls::parseControlTable(QString::fromUtf8(row.line));
        // rows has an unsigned size and errors a signed one, hence 1u and 0u here but plain 1 and
        // 0 below.
        EXPECT_EQ(table.rows.size(), row.ok ? 1u : 0u);
        EXPECT_EQ(table.errors.size(), row.ok ? 0 : 1);
    }
}

TEST(ControlTableText, ARowHoldsItsColumns)
{
    // The rows are raw literals so that the quotes around captions need no escapes; the line ends
    // are ordinary literals, since "\n" inside a raw one would stay a backslash and an n. The
    // comment and the blank line give neither a row nor an error, so two rows come out of four
    // lines.
    const auto table = controls::parseControlTable(QString::fromUtf8(
        "# a comment\n"
        "\n"
        R"(A | button | Frame1 | "削除  " | 15 | 30 | 150 | 45 | disabled pattern=*.mid;*.wav | 8 | 192,192,192 | 0,0,255 | ＭＳ ゴシック | 14.25 | bold)"
        "\n"
        R"(M | device | window | "" | - | - | - | - | - | - | - | - | - | - | -)"));
    // These two must stop the test: the indexing below would run past the end if a row had been
    // refused.
    ASSERT_TRUE(table.errors.isEmpty()) << table.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(table.rows.size(), 2u);
    const controls::ControlRow& a = table.rows[0];
    EXPECT_EQ(a.name, QStringLiteral("A"));
    EXPECT_EQ(a.kind, QStringLiteral("button"));
    EXPECT_EQ(a.container, QStringLiteral("Frame1"));
    EXPECT_EQ(a.caption, QStringLiteral("削除  ")) << "the blanks inside the quotes are the caption's";
    EXPECT_TRUE(a.placed);
    EXPECT_EQ(QRect(a.L, a.T, a.W, a.H), QRect(15, 30, 150, 45));
    // The state column splits at blanks only; the semicolon stays inside the pattern, so two words
    // come out and not three.
    EXPECT_EQ(a.state, (QStringList { QStringLiteral("disabled"), QStringLiteral("pattern=*.mid;*.wav") }));
    EXPECT_EQ(a.tab, 8);
    EXPECT_EQ(a.back, QColor(192, 192, 192));
    EXPECT_EQ(a.fore, QColor(0, 0, 255));
    EXPECT_EQ(a.font, QStringLiteral("ＭＳ ゴシック"));
    // 14.25 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(a.pointSize, 14.25);
    EXPECT_TRUE(a.bold);
    const controls::ControlRow& m = table.rows[1];
    // A row of dashes shows how absence is stored: placed is false, tab is -1 because 0 is a valid
    // tab position, and the colours are empty optionals, which keeps "no colour" apart from black.
    EXPECT_FALSE(m.placed);
    EXPECT_TRUE(m.state.isEmpty());
    EXPECT_EQ(m.tab, -1);
    EXPECT_FALSE(m.back.has_value());
    EXPECT_FALSE(m.fore.has_value());
    EXPECT_TRUE(m.font.isEmpty());
}

TEST(ControlTableText, TheErrorNamesItsLine)
{
    const auto table = controls::parseControlTable(QString::fromUtf8("# one\n"
                                                                     "A | label | window | \"x\"\n"));
    ASSERT_EQ(table.errors.size(), 1);
    // Only the prefix is compared, which leaves the wording after it free to change.
    EXPECT_TRUE(table.errors[0].startsWith(QStringLiteral("line 2: "))) << table.errors[0].toStdString();
}

// A file that can't be read comes back as an ordinary table with no rows and one error, which
// starts with the path instead of a line number. Callers thus check errors in the same way for
// both failures.
TEST(ControlTableText, AMissingFileIsReported)
{
    const auto table = controls::loadControlTable(QStringLiteral(":/no/such.table"));
    EXPECT_TRUE(table.rows.empty());
    ASSERT_EQ(table.errors.size(), 1);
    EXPECT_TRUE(table.errors[0].startsWith(QStringLiteral(":/no/such.table: ")));
}

TEST(ControlTableText, BothWindowsTablesAreWhole)
{
    const struct {
        const char* path;
        // The count includes the window's own row. Adding a control to a table, or taking one out,
        // means changing the number here too.
        std::size_t rows;
        const char* first;
    } tables[] = {
        { ":/dialog/SCRSV2.table", 31, "SCRSV2" }, // the window and its 30 controls
        { ":/search/WinSeek.table", 12, "WinSeek" }, // the window and its 11 controls
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.path);
        const auto table = controls::loadControlTable(QString::fromLatin1(t.path));
        EXPECT_TRUE(table.errors.isEmpty()) << table.errors.join(QLatin1Char('\n')).toStdString();
        // The count is asserted before rows[0] is read. A mismatch leaves the whole test, so the
        // second table is not looked at if the first has the wrong size.
        ASSERT_EQ(table.rows.size(), t.rows);
        EXPECT_EQ(table.rows[0].name, QString::fromLatin1(t.first));
        EXPECT_EQ(table.rows[0].kind, QStringLiteral("window"));
        // For the container the "-" is kept as text, unlike the font column, where it becomes an
        // empty string.
        EXPECT_EQ(table.rows[0].container, QStringLiteral("-"));
    }
}

} // namespace
