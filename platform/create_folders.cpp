/*
 * Makes folders and waits for folder entries to reach the disk, turning any platform error into
 * detail::Fail with the folder's quoted name.
 */
#include "platform/primitives.h"

namespace vantorel::platform {

void SyncFolders(const std::vector<fs::path>& folders)
{
    for (const auto& folder : folders) {
        const int error = detail::SyncFolder(folder);
        // A folder that is not there is passed over rather than failing.
        if (error != 0 && !detail::IsNotFound(error)) detail::Fail("Cannot write " + detail::Quote(folder), error);
    }
}

void CreateDirectories(const fs::path& folder)
{
    const auto isFolder = [&] {
        detail::Entry entry;
        return detail::Inspect(folder, entry) == 0 &&
               (entry.kind == detail::Kind::Directory || (entry.kind == detail::Kind::Link && entry.linkToDirectory));
    };
    // An existing folder, or a link to one, ends the climb at once.
    if (isFolder()) return;
    // Parent by parent, so that the message names the folder that could not be made.
    if (folder.has_relative_path() && folder.has_parent_path() && folder.parent_path() != folder)
        CreateDirectories(folder.parent_path());
    const int error = detail::CreateFolder(folder, false);
    // Made by someone else meanwhile is as good.
    if (error != 0 && !(error == detail::kErrorExists && isFolder())) {
        detail::Fail("Cannot create " + detail::Quote(folder), error);
    }
}

bool SamePlace(const fs::path& a, const fs::path& b)
{
    return detail::SameName(a, b);
}

bool CreateNewDirectory(const fs::path& folder)
{
    const int error = detail::CreateFolder(folder, false);
    // Returns false for a name already taken, whatever kind of entry it is, so a caller can tell a
    // new folder from an old one.
    if (error == detail::kErrorExists) return false;
    if (error != 0) detail::Fail("Cannot create " + detail::Quote(folder), error);
    return true;
}

}  // namespace vantorel::platform
