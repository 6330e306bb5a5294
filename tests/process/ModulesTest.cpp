/*
 * Checks how a module's path is chosen from where the program lies, and that loading a module
 * fails with an exact message when the file is missing, lacks the entry or carries another build's
 * id. Both tests work in a temporary tree that is removed when they end. The path test fills it
 * with placeholder files, since only their presence counts there; the loader test needs real
 * modules and uses the built one and a patched copy.
 */
#include "process/Modules.h"

#include "process/BuildId.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, with empty files where the rows need them.
class Tree {
public:
    Tree()
    {
        // If mkdtemp fails the root stays empty, and add() would then write at the top of the file
        // system, so each test asserts a non-empty root first.
        std::string pattern = fs::temp_directory_path() / "modules-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_root = pattern;
    }
    ~Tree()
    {
        if (!m_root.empty())
            fs::remove_all(m_root);
    }
    // A copy would delete the folder while the other object still uses it.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    const std::string& root() const { return m_root; }
    // The name begins with a slash and is joined as text: the path operator / would drop the root
    // before an absolute name.
    void add(const std::string& file) const
    {
        fs::create_directories(fs::path(m_root + file).parent_path());
        std::ofstream(m_root + file).put('\n');
    }

private:
    std::string m_root;
};

TEST(Modules, PathForTheProgramWhereItLies)
{
    const Tree tree;
    ASSERT_FALSE(tree.root().empty());
    const std::string& r = tree.root();
    // Relative to the program's folder. The expected paths keep the ".." as it stands, as in
    // /usr/bin/../lib, so the result is not normalised.
    const std::string installed = "../lib/x86_64-linux-gnu/tsukimi3/tsukimi3-windows.so";
    // The build's module is never added to the tree, so the first two rows show that its path is
    // given without a check that it exists.
    const process::ModuleFile file { r + "/build", r + "/build/lib/tsukimi3-windows.so", installed };
    tree.add("/usr/lib/x86_64-linux-gnu/tsukimi3/tsukimi3-windows.so");
    tree.add("/both/lib/x86_64-linux-gnu/tsukimi3/tsukimi3-windows.so");
    tree.add("/both/bin/lib/tsukimi3-windows.so");
    tree.add("/copy/lib/tsukimi3-windows.so");
    // This folder's name starts with the text of the build folder's, so a plain prefix comparison
    // would wrongly count its program as the build's own.
    tree.add("/build-asan/lib/tsukimi3-windows.so");

    const struct {
        const char* name;
        std::string program, expected;
    } rows[] = {
        // The build's own, whether or not it is built yet.
        { "the build's program", r + "/build/TSUKIMI3.SCR", r + "/build/lib/tsukimi3-windows.so" },
        { "a test in the build folder", r + "/build/tests/process/modules_test",
            r + "/build/lib/tsukimi3-windows.so" },
        { "installed", r + "/usr/bin/TSUKIMI3.SCR", r + "/usr/bin/" + installed },
        { "installed, with a lib folder beside", r + "/both/bin/TSUKIMI3.SCR", r + "/both/bin/" + installed },
        { "a copy with its lib folder", r + "/copy/TSUKIMI3.SCR", r + "/copy/lib/tsukimi3-windows.so" },
        { "another build, named like this one", r + "/build-asan/TSUKIMI3.SCR",
            r + "/build-asan/lib/tsukimi3-windows.so" },
        { "not found", r + "/bare/TSUKIMI3.SCR", "" },
        { "a copy without its lib folder", r + "/copy/lib/TSUKIMI3.SCR", "" },
        { "the program unknown", "", "" },
        { "a program without a folder", "TSUKIMI3.SCR", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The empty program and the bare file name lie outside the tree, and no file is made for
        // them.
        if (row.program.starts_with(r))
            tree.add(row.program.substr(r.size())); // a path through its folder needs the folder
        EXPECT_EQ(process::modulePath(row.program, file), row.expected);
    }
}

// The build's audio module, and copies of it beside the test's folder: one
// with the id of another build where this build's stands.
TEST(Modules, LoaderRefusesWhatItCannotTrust)
{
    const Tree tree;
    ASSERT_FALSE(tree.root().empty());
    std::ifstream in(TSUKIMI3_BUILD_AUDIO_MODULE, std::ios::binary);
    std::string bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    ASSERT_FALSE(bytes.empty());
    const std::string id = process::kBuildId;
    std::string other = id;
    // Each lowercase hex digit becomes a different one, so 09af turns into 1ab0. The length stays
    // the same, which keeps every offset in the module valid.
    for (char& c : other)
        c = c == 'f' ? '0' : c == '9' ? 'a' : static_cast<char>(c + 1);
    int patched = 0;
    // The id may occur more than once; the search goes on behind each replaced one.
    for (std::size_t at = bytes.find(id); at != std::string::npos; at = bytes.find(id, at + id.size())) {
        bytes.replace(at, id.size(), other);
        ++patched;
    }
    ASSERT_GT(patched, 0) << "the module carries the build's id";
    const std::string another = tree.root() + "/another/tsukimi3-audio.so";
    // This makes the folder, which an output stream would not do; the next line overwrites the
    // placeholder.
    tree.add("/another/tsukimi3-audio.so");
    std::ofstream(another, std::ios::binary) << bytes;

    // The missing entry is tried on the build's own module, whose id matches, so the entry alone
    // is at fault. The text for the missing file is the system loader's own wording.
    const struct {
        const char* name;
        std::string module;
        const char* entry;
        std::string why; // empty: loaded
    } rows[] = {
        { "the build's own", TSUKIMI3_BUILD_AUDIO_MODULE, "tsukimi3_audio_entry", "" },
        { "another build's", another, "tsukimi3_audio_entry",
            another + " is from another build of the program (build " + other + ", the program's " + id
                + "): install the program and its modules together" },
        { "no such entry", TSUKIMI3_BUILD_AUDIO_MODULE, "tsukimi3_windows_entry",
            std::string(TSUKIMI3_BUILD_AUDIO_MODULE)
                + " is not a module of this program (it has no tsukimi3_windows_entry)" },
        { "no such file", tree.root() + "/none/tsukimi3-audio.so", "tsukimi3_audio_entry",
            tree.root()
                + "/none/tsukimi3-audio.so: cannot open shared object file: No such file or directory" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The test runs from the build folder: the build's file is the one named.
        const process::ModuleFile file { TSUKIMI3_BUILD_DIR, row.module,
            "../lib/tsukimi3/tsukimi3-audio.so" };
        std::string why;
        const process::ModuleHead* head = process::loadModule(file, row.entry, why);
        EXPECT_EQ(why, row.why);
        // A head comes back exactly when no reason is given.
        EXPECT_EQ(head != nullptr, row.why.empty());
        if (head) {
            EXPECT_STREQ(head->buildId, process::kBuildId);
        }
    }
}

} // namespace
