// minimum KEYS_FILE REMOVAL_DIR VST3_FOLDER VST2_FOLDER AAX_FOLDER
// The least work a clean-up by the program's rules needs, written plainly: for each folder two
// passes, each a full listing (every directory, bundles included, kinds from the listing
// itself) followed by the moves of what it found, into REMOVAL_DIR/<tag>/Universal Audio/<the
// item's place below the folder>, creating each destination folder once. Which keys go is
// given (KEYS_FILE, one per line) instead of decided. Exit code 1 when any move failed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct Item {
    std::string path, relative, name;
};

bool EndsWithIgnoringCase(std::string_view name, std::string_view ext)
{
    if (name.size() < ext.size()) return false;
    return strncasecmp(name.data() + name.size() - ext.size(), ext.data(), ext.size()) == 0;
}

void Walk(const std::string& folder, const std::string& relative, std::string_view ext, bool dirs,
          std::vector<Item>& out)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isDir = ::lstat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        const std::string rel = relative.empty() ? std::string(name) : relative + "/" + e->d_name;
        if (isDir == dirs && EndsWithIgnoringCase(name, ext)) out.push_back({folder + "/" + e->d_name, rel, e->d_name});
        if (isDir) Walk(folder + "/" + e->d_name, rel, ext, dirs, out);
    }
    ::closedir(dir);
}

std::unordered_set<std::string> made;

bool MakeFolders(const std::string& folder)
{
    if (made.count(folder)) return true;
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        const auto cut = folder.rfind('/');
        if (errno != ENOENT || cut == std::string::npos || !MakeFolders(folder.substr(0, cut)) ||
            (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST))
            return false;
    }
    made.insert(folder);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: minimum KEYS_FILE REMOVAL_DIR VST3_FOLDER VST2_FOLDER AAX_FOLDER\n");
        return 2;
    }
    std::unordered_set<std::string> moving;
    std::ifstream keys(argv[1]);
    for (std::string key; std::getline(keys, key);) moving.insert(key);
    const std::string removal = argv[2];
    struct Kind {
        const char* tag;
        const char* ext;
        bool dirs;
    };
    const Kind kinds[3] = {{"VST3", ".vst3", true}, {"VST", ".dll", false}, {"AAX", ".aaxplugin", true}};
    int failed = 0;
    for (int k = 0; k < 3; ++k) {
        const std::string root = argv[3 + k];
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<Item> items;
            Walk(root, "", kinds[k].ext, kinds[k].dirs, items);
            for (const Item& item : items) {
                const std::string key = item.name.substr(0, item.name.rfind('.'));
                if (key.rfind("UAD", 0) != 0 || !moving.count(key)) continue;
                const std::string to = removal + "/" + kinds[k].tag + "/Universal Audio/" + item.relative;
                if (!MakeFolders(to.substr(0, to.rfind('/'))) ||
                    ::renameat2(AT_FDCWD, item.path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
                    ++failed;
            }
        }
    }
    return failed == 0 ? 0 : 1;
}
