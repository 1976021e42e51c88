// rename-loop MOVES_FILE: the least a clean-up can do. Each line of MOVES_FILE is
// "<from>\t<to>" (UTF-8, absolute paths); every move creates the missing parents of its
// destination and renames, refusing to replace. No listing, no decisions, no log.
// Exit code 1 when any move failed.
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_set>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using Path = std::wstring;
constexpr wchar_t kSeparator = L'\\';
// Converts one UTF-8 field for the wide Windows calls. UTF-8 never uses fewer bytes than UTF-16
// units, so a buffer of utf8.size() units is enough, and the resize keeps only the n units
// written: "Äpfel" is 6 bytes and becomes 5 units. A failed conversion returns 0 and gives an
// empty path.
Path ToPath(const std::string& utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(n));
    return wide;
}
bool MakeFolder(const Path& p)
{
    // An existing folder counts as made, so two lines that share a destination folder do not fail
    // each other.
    return CreateDirectoryW(p.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}
// Reads the error left by the call just before it, so it must come straight after MakeFolder and
// before any other system call.
bool MissingParent()
{
    return GetLastError() == ERROR_PATH_NOT_FOUND;
}
bool Rename(const Path& from, const Path& to)
{
    // Flags 0 leave out MOVEFILE_REPLACE_EXISTING, so an existing destination makes the move fail,
    // as RENAME_NOREPLACE does on the other platform.
    return MoveFileExW(from.c_str(), to.c_str(), 0);
}
#else
using Path = std::string;
constexpr char kSeparator = '/';
Path ToPath(const std::string& utf8)
{
    return utf8;
}
bool MakeFolder(const Path& p)
{
    return ::mkdir(p.c_str(), 0777) == 0 || errno == EEXIST;
}
bool MissingParent()
{
    return errno == ENOENT;
}
bool Rename(const Path& from, const Path& to)
{
    // One system call that never replaces.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}
#endif

// Folders made or found during this run, so each one is tried with the system only once however
// many moves land in it.
std::unordered_set<Path> made;

bool MakeParents(const Path& folder)
{
    // An empty folder means the destination has no separator or sits directly below the root, as
    // "/x" cuts to "", so nothing is made.
    if (folder.empty() || made.count(folder)) return true;
    if (!MakeFolder(folder)) {
        // Any other error, such as a refused permission, fails at once. On a missing parent the
        // part before the last separator is made by recursion, and then this folder is tried
        // again.
        if (!MissingParent()) return false;
        const auto cut = folder.find_last_of(kSeparator);
        if (cut == Path::npos || !MakeParents(folder.substr(0, cut)) || !MakeFolder(folder)) return false;
    }
    made.insert(folder);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rename-loop MOVES_FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rename-loop: cannot read %s\n", argv[1]);
        return 2;
    }
    int failed = 0;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        // A line without a tab is skipped and is not counted as a failure.
        if (tab == std::string::npos) continue;
        const Path from = ToPath(line.substr(0, tab)), to = ToPath(line.substr(tab + 1));
        const auto cut = to.find_last_of(kSeparator);
        // Parents are made before the rename, and the rename is skipped when they cannot be made.
        // Either failure counts once.
        if (!MakeParents(cut == Path::npos ? Path() : to.substr(0, cut)) || !Rename(from, to)) {
            std::fprintf(stderr, "rename-loop: cannot move %s\n", line.substr(0, tab).c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
