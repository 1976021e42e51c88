// For many items at once: one folder listed by names only, what lies below a folder counted (on
// Windows, where the listing carries sizes, over the same listing as the walks; elsewhere
// posix_files.cpp counts through each folder's own handle), items held against one folder.
#include "platform/primitives.h"

#include <string>
#include <vector>

namespace vantorel::platform {

std::vector<fs::path::string_type> EntryNames(const fs::path& folder)
{
    std::vector<detail::Entry> entries;
    if (const int error = detail::ListFolder(folder, entries, false)) detail::FailRead(folder, error);
    std::vector<fs::path::string_type> names;
    names.reserve(entries.size());
    for (detail::Entry& e : entries) names.push_back(std::move(e.name));
    return names;
}

#ifdef _WIN32

namespace {

void CountBelow(const fs::path& folder, TreeSize& count)
{
    std::vector<detail::Entry> entries;
    if (const int error = detail::ListFolder(folder, entries, true)) detail::FailRead(folder, error);
    for (const detail::Entry& e : entries) {
        if (e.kind == detail::Kind::Directory) {
            ++count.folders;
            CountBelow(folder / e.name, count);
        } else {
            ++count.files;
            if (e.kind == detail::Kind::File) count.bytes += e.size;
        }
    }
}

}  // namespace

TreeSize CountTree(const fs::path& folder)
{
    TreeSize count;
    CountBelow(folder, count);
    return count;
}

namespace detail {

// The listing carries sizes here: a folder is counted by CountTree after one look.
std::optional<TreeSize> CountIfFolder(const fs::path&)
{
    return std::nullopt;
}

}  // namespace detail

#endif

SizedItem LookAndSize(const fs::path& path, bool folderFirst)
{
    SizedItem item;
    if (folderFirst) {
        if (const auto counted = detail::CountIfFolder(path)) {
            item.info.kind = ItemKind::Folder;
            item.size = *counted;
            return item;
        }
    }
    item.info = Look(path);
    if (item.info.kind == ItemKind::Folder) {
        item.size = CountTree(path);
    } else if (item.info.kind != ItemKind::None) {
        item.size = {1, 0, item.info.size};
    }
    return item;
}

bool BelowFolder::operator()(const fs::path& item)
{
#ifdef _WIN32
    return IsBelow(item, folder_);
#else
    // Here a path is made absolute and normal from its names alone, so a real name (not "." or
    // "..") lies below the folder exactly when its parent is the folder or lies below it.
    const fs::path name = item.filename();
    const fs::path parent = item.parent_path();
    if (name.empty() || name == "." || name == ".." || parent.empty()) return IsBelow(item, folder_);
    const auto [at, added] = byParent_.try_emplace(parent.native(), false);
    if (added) at->second = SameFolder(parent, folder_) || IsBelow(parent, folder_);
    return at->second;
#endif
}

}  // namespace vantorel::platform
