// The platform layer on Linux: the process, the shell and the user's folders.
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorel::platform {

namespace {

// The user folder named key in $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/fallback.
fs::path UserFolder(std::string_view key, const char* fallback)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const fs::path config = configHome != nullptr && *configHome == '/' ? fs::path(configHome)
                                                                        : fs::path(home) / ".config";
    fs::path result = fs::path(home) / fallback;
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        std::string_view rest = line;
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (rest.substr(0, key.size()) != key || rest.substr(key.size(), 1) != "=") continue;
        rest.remove_prefix(key.size() + 1);
        if (rest.size() < 2 || rest.front() != '"' || rest.find('"', 1) == std::string_view::npos) continue;
        rest = rest.substr(1, rest.find('"', 1) - 1);
        if (rest.substr(0, 5) == "$HOME") {
            result = std::string(home) + std::string(rest.substr(5));
        } else if (rest.substr(0, 1) == "/") {
            result = std::string(rest);
        }
    }
    std::string text = result.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}
}  // namespace

// --- Process and shell --------------------------------------------------------------------

bool IsElevated()
{
    return ::geteuid() == 0;
}

fs::path DesktopFolder()
{
    return UserFolder("XDG_DESKTOP_DIR", "Desktop");
}

fs::path DocumentsFolder()
{
    return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
}

void OpenUrl(std::string_view url)
{
    // Everything the child needs is prepared before fork: after it only exec-safe calls follow.
    std::string program = "xdg-open", argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        // The grandchild runs the opener; the child ends at once so that no zombie is left behind.
        if (::fork() == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            ::setsid();
            ::execvp(argv[0], argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}
}  // namespace vantorel::platform
