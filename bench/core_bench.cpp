// In-process figures: reading and sorting a large profile, the two ways of sorting names, and
// the decisions over generated grids. With --tree=DIR (a generated 1x tree, as vantorel-bench
// passes it) also the plan of that tree.
#include "bench/workload.h"
#include "catalogue/catalogue.h"
#include "cleanup/cleanup.h"
#include "platform/platform.h"
#include "profile/profile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vantorel;
namespace fs = std::filesystem;

fs::path treeRoot;

const std::string& LargeProfile()
{
    static const std::string text = bench::LargeProfileText(100000);
    return text;
}

const std::vector<std::string>& LargeProfileNames()
{
    static const std::vector<std::string> names = [] {
        const ProfileNames parsed = ParseProfile(LargeProfile());
        std::vector<std::string> all = parsed.licensed;
        all.insert(all.end(), parsed.demo.begin(), parsed.demo.end());
        std::shuffle(all.begin(), all.end(), std::mt19937(7));
        return all;
    }();
    return names;
}

void BM_ParseProfile100000Lines(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(ParseProfile(LargeProfile()));
}
BENCHMARK(BM_ParseProfile100000Lines)->Unit(benchmark::kMillisecond);

// The profile's names sorted as the lists show them, comparing texts directly.
void BM_SortByComparison(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::string> names = LargeProfileNames();
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return platform::CompareIgnoreCase(a, b) < 0;
        });
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_SortByComparison)->Unit(benchmark::kMillisecond);

// The same order from one sort key per name.
void BM_SortBySortKey(benchmark::State& state)
{
    for (auto _ : state) {
        const std::vector<std::string>& names = LargeProfileNames();
        std::vector<std::pair<std::string, std::size_t>> keyed;
        keyed.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) keyed.emplace_back(platform::SortKey(names[i]), i);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(keyed.data());
    }
}
BENCHMARK(BM_SortBySortKey)->Unit(benchmark::kMillisecond);

struct Lists {
    Grid licList, demoList;
};

// The lists as the generated profile with extraRows made-up rows gives them.
Lists MakeLists(std::size_t extraRows)
{
    const bench::Workload w = bench::MakeWorkload();
    const ProfileNames names = ParseProfile(bench::ProfileText(w, extraRows));
    Lists l;
    auto fill = [](Grid& grid, const std::vector<std::string>& rows, bool keep) {
        grid.SetRowCount(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            grid.SetCell(kKeepColumn, r, KeepText(keep));
            grid.SetCell(kNameColumn, r, rows[r]);
        }
    };
    fill(l.licList, names.licensed, true);
    fill(l.demoList, names.demo, false);
    return l;
}

// Every catalogue key decided once; the argument is the number of profile rows.
void BM_DecideAllKeys(benchmark::State& state)
{
    const bench::Workload w = bench::MakeWorkload();
    const std::size_t rows = w.authorized.size() + w.demo.size();
    const Lists lists = MakeLists(static_cast<std::size_t>(state.range(0)) - rows);
    const PluginCatalogue catalogue = BuildPluginCatalogue();
    for (auto _ : state) {
        std::size_t removing = 0;
        for (const std::string& key : w.keys)
            removing += Decide(catalogue, lists.licList, lists.demoList, true, key).outcome == Outcome::Removing;
        benchmark::DoNotOptimize(removing);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.keys.size()));
}
BENCHMARK(BM_DecideAllKeys)->Arg(189)->Arg(1890)->Unit(benchmark::kMicrosecond);

// The plan of the generated 1x tree: listing the three folders and deciding every item.
void BM_PlanRun1x(benchmark::State& state)
{
    if (treeRoot.empty()) {
        state.SkipWithError("no --tree given");
        return;
    }
    const Lists lists = MakeLists(0);
    const PluginCatalogue catalogue = BuildPluginCatalogue();
    const CleanupInput input{catalogue,
                             lists.licList,
                             lists.demoList,
                             true,
                             {{{{treeRoot / bench::kFormats[0].folder, true},
                                {treeRoot / bench::kFormats[1].folder, true},
                                {treeRoot / bench::kFormats[2].folder, true}}}}};
    for (auto _ : state) benchmark::DoNotOptimize(PlanRun(input, treeRoot / "Desktop" / "Removed"));
}
BENCHMARK(BM_PlanRun1x)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Our one option goes before Google Benchmark sees the rest.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--tree=", 7) == 0) {
            treeRoot = argv[i] + 7;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
