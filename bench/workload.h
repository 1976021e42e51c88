// The generated inputs of the benchmarks: plug-in trees made from the catalogue, profiles that
// license about half of it, and the list of moves a clean-up of such a tree makes, so that the
// reference programs do exactly the same work as the clean-up they are compared with.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vantorel::bench {

namespace fs = std::filesystem;

struct Workload {
    std::vector<std::string> keys;               // every catalogue key, base names with their "(m)" twins
    std::vector<std::string> authorized, demo;   // the licence names, split between the two lists
    std::unordered_set<std::string> movingKeys;  // the keys a clean-up with this split removes
};

// Deterministic: every licence name of the catalogue in one of the two lists, with demo names
// chosen so that about half of the keys are removed.
Workload MakeWorkload();

// A profile in the vendor's export format (CR LF): every licence name of the workload once,
// then extraRows made-up names that match no catalogue key, so the decisions stay the same.
std::string ProfileText(const Workload& w, std::size_t extraRows);
// A profile of exactly `lines` lines, nearly all of them plug-in lines with varied names.
std::string LargeProfileText(std::size_t lines);

// The plug-in folders of one format below a tree's root: VST3 bundles, VST2 files, AAX bundles.
struct Format {
    std::string_view folder;     // below the tree root, e.g. "VST3/Universal Audio"
    std::string_view tag;        // the removal folder's first level
    std::string_view extension;  // ".vst3"
    bool bundle;
};
extern const Format kFormats[3];

// The set sub-folder of copy `set` (of `sets`); empty for a tree with one set.
std::string SetFolder(int set, int sets);

// Writes every key in every format; with sets > 1, the whole lot once in each of `sets`
// sub-folders of each format's folder.
void WriteTree(const fs::path& root, const Workload& w, int sets);

// One item a clean-up removes: its place below the tree root and below the removal folder.
struct Move {
    std::string from, to;  // relative, '/' separated
};
std::vector<Move> Moves(const Workload& w, int sets);
std::size_t ItemCount(const Workload& w, int sets);

}  // namespace vantorel::bench
