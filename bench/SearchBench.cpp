// How long a folder takes to appear in the search window's lists: reading
// and sorting 100,000 files or 10,000 subfolders, and the same through the
// file list and folder list widgets, fill and first paint included. The
// natural sort beside QCollator's numeric mode, on the same names.

#include "files/Folders.h"
#include "search/FileList.h"
#include "search/FolderList.h"

#include <QApplication>
#include <QCollator>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

const QString kPattern = QStringLiteral("*.Bmp;*.Wmf;*.Ico;*.Dib;*.Cur");

// Made once: files/ holds 100,000 files (90,000 match the pattern, in mixed
// case, numbered as cameras number them), folders/ 10,000 subfolders.
struct Tree {
    std::string root;
    std::string files;
    std::string folders;
    std::string empty;

    Tree()
    {
        char pattern[] = "/tmp/tsukimi3-search-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        root = pattern;
        files = root + "/files";
        folders = root + "/folders";
        empty = root + "/empty";
        fs::create_directories(files);
        fs::create_directories(folders);
        fs::create_directories(empty);
        const char* suffixes[]
            = { ".bmp", ".BMP", ".Wmf", ".ico", ".DIB", ".cur", ".jpg", ".bmp", ".Bmp", ".wmf" };
        std::mt19937 random(7);
        for (int i = 0; i < 100000; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%d%s", (random() & 1) ? "IMG_" : "img_",
                static_cast<int>(random() % 1000000), suffixes[i % 10]);
            std::ofstream(files + "/" + std::to_string(i) + "_" + name);
        }
        for (int i = 0; i < 10000; ++i)
            fs::create_directory(folders + "/Folder " + std::to_string(static_cast<int>(random() % 1000000))
                + "_" + std::to_string(i));
    }
    ~Tree() { fs::remove_all(root); }
};

Tree& tree()
{
    static Tree t;
    return t;
}

void BM_ListFiles100k(benchmark::State& state)
{
    std::vector<files::FolderEntry> entries;
    for (auto _ : state) {
        files::listFiles(tree().files, kPattern, entries);
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["files"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_ListFiles100k)->Unit(benchmark::kMillisecond);

void BM_ListSubfolders10k(benchmark::State& state)
{
    std::vector<files::FolderEntry> entries;
    for (auto _ : state) {
        files::listSubfolders(tree().folders, entries);
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["folders"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_ListSubfolders10k)->Unit(benchmark::kMillisecond);

// The file list widget: list, sort, fill, and paint once, as the user sees it.
void BM_FileListAppears100k(benchmark::State& state)
{
    search::FileList list(nullptr);
    list.resize(217, 372);
    list.show();
    list.setPattern(kPattern);
    for (auto _ : state) {
        list.setPath(tree().files);
        list.repaint();
    }
    state.counters["rows"] = list.count();
}
BENCHMARK(BM_FileListAppears100k)->Unit(benchmark::kMillisecond);

void BM_FolderListAppears10k(benchmark::State& state)
{
    search::FolderList list(nullptr);
    list.resize(177, 164);
    list.show();
    for (auto _ : state) {
        state.PauseTiming();
        list.setPath(tree().empty);
        state.ResumeTiming();
        list.setPath(tree().folders);
        list.repaint();
    }
    state.counters["rows"] = list.count();
}
BENCHMARK(BM_FolderListAppears10k)->Unit(benchmark::kMillisecond);

std::vector<files::FolderEntry> shuffledFiles()
{
    std::vector<files::FolderEntry> entries;
    files::listFiles(tree().files, kPattern, entries);
    std::shuffle(entries.begin(), entries.end(), std::mt19937(3));
    return entries;
}

void BM_SortNatural100k(benchmark::State& state)
{
    const auto shuffled = shuffledFiles();
    for (auto _ : state) {
        state.PauseTiming();
        auto entries = shuffled;
        state.ResumeTiming();
        files::sortNaturally(entries);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_SortNatural100k)->Unit(benchmark::kMillisecond);

// For comparison: QCollator in numeric, case-insensitive mode with sort keys.
// Where Qt is built without ICU, numeric mode is not honoured.
void BM_SortQCollatorKeys100k(benchmark::State& state)
{
    const auto shuffled = shuffledFiles();
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
        keys.reserve(shuffled.size());
        for (std::size_t i = 0; i < shuffled.size(); ++i)
            keys.emplace_back(collator.sortKey(shuffled[i].text), i);
        std::sort(keys.begin(), keys.end(),
            [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_SortQCollatorKeys100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    tree();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
