// The platform layer, checked against the real system: Windows behaviour under Wine, POSIX
// behaviour natively. The same tests run in both builds unless a case exists on one side only.
#include "platform/fault.h"
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/fs.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace vantorel::platform {
namespace {

#ifdef _WIN32
constexpr int kExists = ERROR_ALREADY_EXISTS;
constexpr int kFileNotFound = ERROR_FILE_NOT_FOUND;
constexpr int kPathNotFound = ERROR_PATH_NOT_FOUND;
#else
constexpr int kExists = EEXIST;
constexpr int kFileNotFound = ENOENT;
constexpr int kPathNotFound = ENOENT;
#endif

// --- Helpers ------------------------------------------------------------------------------

fs::path LocalBase()
{
    return vantorel::test::DefaultParent();
}

// A folder on another volume, or empty when this machine has none.
fs::path OtherVolumeBase()
{
#ifdef _WIN32
    const UINT type = GetDriveTypeW(L"D:\\");
    if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return {};
    return L"D:\\";
#else
    struct stat shm {}, local {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(LocalBase().c_str(), &local) != 0) return {};
    if (shm.st_dev == local.st_dev || ::access("/dev/shm", W_OK) != 0) return {};
    return "/dev/shm";
#endif
}

#ifdef _WIN32
#define SKIP_WITHOUT_OTHER_VOLUME(base) \
    if ((base).empty()) GTEST_SKIP() << "drive D: is not mapped (tools/wine-session.sh maps it to /dev/shm)"
#else
#define SKIP_WITHOUT_OTHER_VOLUME(base) \
    if ((base).empty()) GTEST_SKIP() << "/dev/shm is missing, read-only or on the build folder's file system"
#endif

#ifdef _WIN32
// Wine's path translation; null on Windows itself.
using UnixNameFunction = char*(CDECL*)(LPCWSTR);
UnixNameFunction WineUnixName()
{
    return reinterpret_cast<UnixNameFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

std::wstring UnixArgument(const fs::path& p)
{
    char* name = WineUnixName()(p.c_str());
    std::wstring quoted = L" \"" + Widen(name != nullptr ? name : "") + L"\"";
    HeapFree(GetProcessHeap(), 0, name);
    return quoted;
}

// Runs a Unix program under Wine and waits until done() holds: Wine hands out no process
// handle to wait on for a Unix program.
bool RunUnix(std::wstring commandLine, const std::function<bool()>& done)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        Sleep(50);
    }
    return done();
}

bool Exists(const fs::path& p)
{
    return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES;
}
#endif

// Removes a tree without ever following a link, read-only entries included.
void RemoveTree(const fs::path& root)
{
#ifdef _WIN32
    // Under Wine, RemoveDirectoryW and DeleteFileW on a link remove its target and keep the
    // link; only the Unix side removes links.
    if (WineUnixName() != nullptr) {
        RunUnix(L"Z:\\bin\\rm -rf" + UnixArgument(root), [&] { return !Exists(root); });
        return;
    }
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileExW((root / L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const fs::path p = root / name;
            SetFileAttributesW(p.c_str(), data.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                if (!RemoveDirectoryW(p.c_str())) DeleteFileW(p.c_str());
            } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(p);
            } else {
                DeleteFileW(p.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    SetFileAttributesW(root.c_str(), FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryW(root.c_str());
#else
    std::error_code ec;
    fs::remove_all(root, ec);  // links are removed, not followed
#endif
}

// A fresh folder that is removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const fs::path& base)
    {
        // Wine reuses process ids from one run to the next, so the name carries the time too.
        static std::atomic<int> counter{0};
#ifdef _WIN32
        const auto pid = GetCurrentProcessId();
#else
        const auto pid = ::getpid();
#endif
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = base / ("vantorel-platform-test-" + std::to_string(pid) + "-" + std::to_string(ticks % 1000000007) +
                        "-" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() { RemoveTree(path_); }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void Put(const fs::path& file, std::string_view bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

std::string Get(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Relative path -> content ("/" for a folder): what a tree holds, for before-and-after checks.
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const fs::path& root)
{
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string key = entry.path().lexically_relative(root).generic_string();
        tree[key] = entry.is_directory() ? "/" : Get(entry.path());
    }
    return tree;
}

// A plug-in bundle: nested folders, an empty folder, binary and empty files, all below one
// "Contents" folder as in a real bundle.
Tree MakeBundle(const fs::path& root)
{
    std::string binary(70000, '\0');
    std::mt19937 random(7);
    for (char& c : binary) c = static_cast<char>(random());
    Put(root / "Contents" / "x86_64-win" / "UAD Test.vst3", binary);
    Put(root / "Contents" / "Resources" / "moduleinfo.json", "{\"Name\": \"UAD Test\"}\r\n");
    Put(root / "Contents" / "Resources" / "empty.txt", "");
    Put(root / "Contents" / "desktop.ini", "[.ShellClassInfo]\r\n");
    fs::create_directories(root / "Contents" / "Empty");
    return Snapshot(root);
}

SystemError Caught(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SystemError& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "expected a SystemError, got: " << e.what();
        return SystemError("", -1);
    }
    ADD_FAILURE() << "expected a SystemError, nothing was thrown";
    return SystemError("", -1);
}

std::string Quoted(const fs::path& p)
{
    return "\"" + PathToUtf8(p) + "\"";
}

// The message of a failed move: both paths and the system's own text for the error.
std::string MoveMessage(const fs::path& from, const fs::path& to, int code)
{
    return "Cannot move " + Quoted(from) + " to " + Quoted(to) + ": " + SystemErrorText(code);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A symbolic link at link to target (a folder or a file). False when this system cannot make one.
bool MakeLink(const fs::path& target, const fs::path& link)
{
#ifdef _WIN32
    // Wine's CreateSymbolicLinkW reports success and makes nothing. What Wine shows as a link is
    // a Unix symbolic link, which the Unix ln makes.
    if (WineUnixName() != nullptr) {
        return RunUnix(L"Z:\\bin\\ln -s" + UnixArgument(target) + UnixArgument(link), [&] { return Exists(link); });
    }
    const DWORD flags = (fs::is_directory(target) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    return CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && Exists(link);
#else
    std::error_code ec;
    if (fs::is_directory(target)) {
        fs::create_directory_symlink(target, link, ec);
    } else {
        fs::create_symlink(target, link, ec);
    }
    return !ec;
#endif
}

void RemoveLink(const fs::path& link)
{
#ifdef _WIN32
    if (WineUnixName() != nullptr) {
        RunUnix(L"Z:\\bin\\rm -f" + UnixArgument(link), [&] { return !Exists(link); });
    } else if (!RemoveDirectoryW(link.c_str())) {
        DeleteFileW(link.c_str());
    }
#else
    fs::remove(link);
#endif
}

constexpr const char* kNoLinks = "this system cannot make symbolic links";

#ifdef _WIN32
// Holds a file or folder open with the given sharing, as another program would.
class HeldOpen {
public:
    HeldOpen(const fs::path& p, DWORD share)
        : handle_(CreateFileW(p.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr))
    {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << p << ": " << GetLastError();
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    ~HeldOpen()
    {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

private:
    HANDLE handle_;
};
#else
// Marks a file or folder immutable: not even root can then delete or rename it, or change a
// folder's entries. Cleared again at the end of the scope.
class Immutable {
public:
    explicit Immutable(const fs::path& p) : path_(p)
    {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            set_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) ::close(fd);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    ~Immutable()
    {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }
    [[nodiscard]] bool set() const { return set_; }

private:
    fs::path path_;
    bool set_ = false;
};
#define SKIP_UNLESS_IMMUTABLE(guard) \
    if (!(guard).set()) GTEST_SKIP() << "the file system or our capabilities do not allow the immutable flag"

// Files written by this process cannot grow beyond the limit: writing more fails with EFBIG,
// a genuine write error even for root. Restored at the end of the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = limit;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

// The character set the platform layer reads from the environment.
std::string EnvironmentCodeset()
{
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == nullptr) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};
#endif

// --- Texts --------------------------------------------------------------------------------

TEST(Texts, WideConversionsRoundTripAndReplaceInvalidInput)
{
    const std::vector<std::string> texts = {"", "UAD Pultec EQP-1A", "Ä ö ß € Ω ΣΑΣ", "\xF0\x9F\x8E\xB9 keys",
                                            std::string("a\0b", 3)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Narrow(Widen(text)), text);
        EXPECT_EQ(PathToUtf8(PathFromUtf8(text)), text);
    }
    // wchar_t is UTF-16 on Windows and UTF-32 on Linux.
    EXPECT_EQ(Widen("\xF0\x9F\x8E\xB9").size(), sizeof(wchar_t) == 2 ? 2u : 1u);
    EXPECT_EQ(Widen("Ä€"), std::wstring(L"\u00C4\u20AC"));

    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(Narrow(Widen("a\xFF" "b")), "a" + fffd + "b");
    EXPECT_EQ(Narrow(Widen("x\xC3")), "x" + fffd);  // cut short at the end
    EXPECT_EQ(Narrow(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'}), "a" + fffd + "b");
}

TEST(Texts, AnsiRoundTripAndMissingCharacters)
{
    const std::string ascii = "UAD Neve 1073 Preamp & EQ Collection";
    EXPECT_EQ(Utf8ToAnsi(ascii), ascii);
    EXPECT_EQ(AnsiToUtf8(ascii), ascii);
#ifdef _WIN32
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", these cases are for 1252";
    EXPECT_EQ(Utf8ToAnsi("€ä"), "\x80\xE4");
    EXPECT_EQ(AnsiToUtf8("\x80\xE4"), "€ä");
    // Omega is not in 1252: the system's conversion puts one stand-in byte in its place.
    const std::string omega = Utf8ToAnsi("Ω");
    ASSERT_EQ(omega.size(), 1u);
    EXPECT_NE(AnsiToUtf8(omega), "Ω");
    EXPECT_TRUE(omega == "?" || omega == "O") << "got byte " << static_cast<int>(static_cast<unsigned char>(omega[0]));
#else
    const std::string codeset = EnvironmentCodeset();
    if (codeset == "UTF-8") {
        EXPECT_EQ(Utf8ToAnsi("€Ω"), "€Ω");
        EXPECT_EQ(AnsiToUtf8("€Ω"), "€Ω");
        EXPECT_EQ(AnsiToUtf8("a\xE4" "b"), "a\xEF\xBF\xBD" "b");
    } else if (codeset == "ANSI_X3.4-1968") {
        // The C locale: every character beyond ASCII is missing.
        EXPECT_EQ(Utf8ToAnsi("€ Ω"), "? ?");
        EXPECT_EQ(AnsiToUtf8("a\xE4" "b"), "a\xEF\xBF\xBD" "b");
    } else {
        GTEST_SKIP() << "no expectations for the character set " << codeset;
    }
#endif
}

// --- Locale -------------------------------------------------------------------------------

TEST(Locale, WordSortIgnoresCaseAndSetsHyphensAndApostrophesAside)
{
    // Ascending; names in one group compare equal. This is the user locale's word sort as
    // Windows does it, and the order the Linux approximation promises as well.
    const std::vector<std::vector<std::string>> groups = {
        {"_x"},
        {"apfel", "APFEL"},
        {"Äpfel"},
        {"cannot"},
        {"cant"},
        {"can't"},
        {"co op"},
        {"co_op"},
        {"coop", "Coop", "COOP"},
        {"co-op", "Co-Op"},
        {"cop"},
        {"file10"},
        {"file9"},
        {"UAD API 2500", "uad api 2500"},
        {"UAD A-Type Multiband Enhancer"},
        {"UAD Fairchild 660"},
        {"x"},
        {"-x"},
        {"Zebra"},
    };
    // Both ways of comparing: directly, and by the texts' sort keys.
    for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = 0; j < groups.size(); ++j) {
            const int expected = (i > j) - (i < j);
            for (const std::string& a : groups[i]) {
                for (const std::string& b : groups[j]) {
                    const int got = CompareIgnoreCase(a, b);
                    EXPECT_EQ((got > 0) - (got < 0), expected) << '"' << a << "\" vs \"" << b << '"';
                    const int byKey = SortKey(a).compare(SortKey(b));
                    EXPECT_EQ((byKey > 0) - (byKey < 0), expected) << "keys of \"" << a << "\" vs \"" << b << '"';
                }
            }
        }
    }
    EXPECT_EQ(CompareIgnoreCase("", ""), 0);
    EXPECT_LT(CompareIgnoreCase("", "a"), 0);
    EXPECT_EQ(SortKey(""), SortKey(""));
    EXPECT_LT(SortKey(""), SortKey("a"));
    EXPECT_LT(SortKey(""), SortKey("-"));
}

TEST(Locale, SortKeysOrderAsTheComparisonOnVariedTexts)
{
    // Short texts from a small alphabet, so that prefixes, texts equal but for case or a hyphen,
    // and diacritics against their base letters all occur often.
    static const std::vector<std::string> pieces = {"a", "A", "b", "B", "z", "-", "'", " ", "_", "0", "9",
                                                    "\xC3\xA4", "\xC3\x84", "\xC3\xA9", "\xCF\x83", "(m)"};
    std::mt19937 random(20261212);
    std::vector<std::string> texts = {""};
    for (int n = 0; n < 400; ++n) {
        std::string text;
        for (size_t k = random() % 6; k > 0; --k) text += pieces[random() % pieces.size()];
        texts.push_back(text);
    }
    std::vector<std::string> keys;
    for (const std::string& t : texts) keys.push_back(SortKey(t));
    int mismatches = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = 0; j < texts.size(); ++j) {
            const int direct = CompareIgnoreCase(texts[i], texts[j]), byKey = keys[i].compare(keys[j]);
            if ((direct > 0) - (direct < 0) != (byKey > 0) - (byKey < 0) && ++mismatches <= 10) {
                ADD_FAILURE() << '"' << texts[i] << "\" vs \"" << texts[j] << "\": " << direct << " directly, "
                              << byKey << " by keys";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Locale, LowerCasesNonAsciiLetters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"UAD Pultec EQP-1A", "uad pultec eqp-1a"},
        {"ÄÖÜ Äpfel", "äöü äpfel"},
        {"ΣΑΣ", "σασ"},
        {"\xE1\xBA\x9E", "ß"},  // capital sharp s
        {"\xC4\xB0", "i"},      // capital I with dot above
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(LocaleLower(text), lower) << text;
}

// --- Clock --------------------------------------------------------------------------------

TEST(Clock, RegionalStampShowsTheDateAloneAtExactMidnight)
{
    const LocalTime midnight{2024, 1, 31, 0, 0, 0, 0};
    const std::string date = RegionalStamp(midnight);
    ASSERT_FALSE(date.empty());
    EXPECT_EQ(date.find(':'), std::string::npos) << date;
    EXPECT_EQ(date.find(' '), std::string::npos) << date;

    // Any tick after midnight, down to the millisecond, adds a blank and the time.
    for (const LocalTime t : {LocalTime{2024, 1, 31, 0, 0, 0, 1}, LocalTime{2024, 1, 31, 0, 0, 1, 0},
                              LocalTime{2024, 1, 31, 0, 1, 0, 0}, LocalTime{2024, 1, 31, 1, 0, 0, 0},
                              LocalTime{2024, 1, 31, 14, 23, 5, 0}}) {
        const std::string stamp = RegionalStamp(t);
        EXPECT_TRUE(StartsWith(stamp, date + " ")) << stamp;
        EXPECT_NE(stamp.find(':'), std::string::npos) << stamp;
    }
    const std::string afternoon = RegionalStamp({2024, 1, 31, 14, 23, 5, 0});
    EXPECT_NE(afternoon.find("23:05"), std::string::npos) << afternoon;  // long time: seconds included
    EXPECT_NE(RegionalStamp({2024, 2, 1, 0, 0, 0, 0}), date);

#ifdef _WIN32
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (std::wstring(name) == L"en-US") {
        EXPECT_EQ(date, "1/31/2024");
        EXPECT_EQ(afternoon, "1/31/2024 2:23:05 PM");
    }
#else
    locale_t time = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (time != nullptr && std::string(nl_langinfo_l(D_FMT, time)) == "%m/%d/%y" &&
        std::string(nl_langinfo_l(T_FMT, time)) == "%H:%M:%S") {
        EXPECT_EQ(date, "01/31/24");
        EXPECT_EQ(afternoon, "01/31/24 14:23:05");
    }
    if (time != nullptr) freelocale(time);
#endif
}

TEST(Clock, CompactStampAndNow)
{
    EXPECT_EQ(CompactStamp({2024, 1, 31, 14, 23, 5, 999}), "20240131_142305");
    EXPECT_EQ(CompactStamp({2024, 12, 1, 0, 0, 0, 0}), "20241201_000000");
    EXPECT_EQ(CompactStamp({2031, 9, 9, 9, 9, 9, 0}), "20310909_090909");

    const LocalTime now = Now();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23 && now.minute >= 0 && now.minute <= 59);
    EXPECT_TRUE(now.second >= 0 && now.second <= 60 && now.millisecond >= 0 && now.millisecond <= 999);
}

// --- Process and shell --------------------------------------------------------------------

#ifdef _WIN32
TEST(Process, WineRunsEveryProcessElevated)
{
    if (std::getenv("VANTOREL_WINE_SESSION") == nullptr) GTEST_SKIP() << "not inside tools/wine-session.sh";
    EXPECT_TRUE(IsElevated());
}

TEST(Process, UserFoldersAreRealFoldersWithoutTrailingSeparator)
{
    for (const auto& [folder, name] : {std::pair{DesktopFolder(), "Desktop"}, std::pair{DocumentsFolder(), "Documents"}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(folder.is_absolute());
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(folder.filename(), name);  // also proves there is no trailing separator
    }
}
#else
TEST(Process, UserFoldersFollowHomeAndXdgUserDirs)
{
    TempFolder home(LocalBase());
    const std::string homeText = home.path().string();
    {
        ScopedEnv h("HOME", homeText.c_str()), x("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(DesktopFolder(), home.path() / "Desktop");
        EXPECT_EQ(DocumentsFolder(), home.path() / "Documents");

        Put(home.path() / ".config" / "user-dirs.dirs",
            "# written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
            "XDG_DOCUMENTS_DIR=\"/srv/Dokumente/\"\n");
        EXPECT_EQ(DesktopFolder(), home.path() / "Schreibtisch");
        EXPECT_EQ(DocumentsFolder(), fs::path("/srv/Dokumente"));
    }
    ScopedEnv h("HOME", nullptr);
    EXPECT_TRUE(DesktopFolder().empty());
    EXPECT_TRUE(DocumentsFolder().empty());
}

TEST(Process, OpenUrlHandsTheAddressOverUnchangedAndStaysSilentWithoutAnOpener)
{
    TempFolder bin(LocalBase());
    const fs::path received = bin.path() / "received.txt";
    Put(bin.path() / "xdg-open",
        "#!/bin/sh\nprintf '%s' \"$1\" > '" + received.string() + ".part' && /bin/mv '" + received.string() + ".part' '" +
            received.string() + "'\n");
    fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
    const std::string url = "https://example.test/a b?x=1&y='2';$(touch pwned)";
    {
        ScopedEnv path("PATH", bin.path().c_str());
        OpenUrl(url);
        for (int i = 0; i < 200 && !fs::exists(received); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(Get(received), url);
    }
    ScopedEnv path("PATH", (bin.path() / "nothing-here").c_str());
    EXPECT_NO_THROW(OpenUrl("https://example.test/"));
}
#endif

// --- Files --------------------------------------------------------------------------------

class Files : public ::testing::Test {
protected:
    TempFolder local_{LocalBase()};
    [[nodiscard]] fs::path Local(const fs::path& relative = {}) const { return local_.path() / relative; }
};

TEST_F(Files, ReadWholeFileReadsEveryByteAndReportsTheSystemsText)
{
    std::string bytes(200000, '\0');
    std::mt19937 random(1);
    for (char& c : bytes) c = static_cast<char>(random());
    bytes.replace(10, 4, "\r\n\0\n", 4);
    Put(Local("data.bin"), bytes);
    EXPECT_EQ(ReadWholeFile(Local("data.bin")), bytes);
    Put(Local("empty.txt"), "");
    EXPECT_EQ(ReadWholeFile(Local("empty.txt")), "");

    const fs::path missing = Local("missing.txt");
    const SystemError e = Caught([&] { ReadWholeFile(missing); });
    EXPECT_EQ(e.code(), kFileNotFound);
    EXPECT_EQ(std::string(e.what()), "Cannot read " + Quoted(missing) + ": " + SystemErrorText(kFileNotFound));
    const std::string text = SystemErrorText(kFileNotFound);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
}

// What ReadWholeFile refuses: it says why, on its own as reason() too, and never waits.
void ExpectRefused(const fs::path& file, std::uint64_t maxBytes, const std::string& reason)
{
    const SystemError e = Caught([&] { ReadWholeFile(file, maxBytes); });
    EXPECT_EQ(e.reason(), reason) << file;
    EXPECT_EQ(std::string(e.what()), "Cannot read " + Quoted(file) + ": " + reason);
}

TEST_F(Files, ReadWholeFileHoldsItsSizeLimit)
{
    Put(Local("ten.txt"), "0123456789");
    EXPECT_EQ(ReadWholeFile(Local("ten.txt"), 10), "0123456789");
    ExpectRefused(Local("ten.txt"), 9, "Larger than 9 bytes");
    ExpectRefused(Local("ten.txt"), 0, "Larger than 0 bytes");
    Put(Local("empty.txt"), "");
    EXPECT_EQ(ReadWholeFile(Local("empty.txt"), 0), "");

    // The default limit, on a sparse file that costs no disk: refused before a byte is read.
    Put(Local("huge.txt"), "");
    fs::resize_file(Local("huge.txt"), kMaxReadBytes + 1);
    ExpectRefused(Local("huge.txt"), kMaxReadBytes, "Larger than 64 MiB");
    const SystemError e = Caught([&] { ReadWholeFile(Local("huge.txt")); });
    EXPECT_EQ(e.reason(), "Larger than 64 MiB");
    fs::resize_file(Local("huge.txt"), kMaxReadBytes);
    EXPECT_EQ(ReadWholeFile(Local("huge.txt")).size(), kMaxReadBytes);
}

#ifndef _WIN32
// Regular files whose size says nothing of their content: the limit holds for what is read.
TEST_F(Files, ReadWholeFileHoldsItsLimitWhileReading)
{
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/maps", &st), 0);
    ASSERT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(st.st_size, 0);
    ExpectRefused("/proc/self/maps", 16, "Larger than 16 bytes");
    EXPECT_FALSE(ReadWholeFile("/proc/self/maps").empty());
}

TEST_F(Files, ReadWholeFileRefusesWhatIsNoRegularFile)
{
    const fs::path fifo = Local("profile.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A read that waits for a writer would hang: after a minute a writer comes and ends it,
    // and the test fails rather than hanging.
    auto read = std::async(std::launch::async, [&] { ExpectRefused(fifo, kMaxReadBytes, "Not a regular file"); });
    if (read.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << "reading a pipe waited for a writer";
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    read.get();

    ExpectRefused("/dev/zero", kMaxReadBytes, "Not a regular file");
    ExpectRefused("/dev/null", kMaxReadBytes, "Not a regular file");
    ExpectRefused(Local(), kMaxReadBytes, "Not a regular file");
}
#else
TEST_F(Files, ReadWholeFileRefusesWhatIsNoRegularFile)
{
    ExpectRefused(L"NUL", kMaxReadBytes, "Not a regular file");
    ExpectRefused(L"\\\\.\\NUL", kMaxReadBytes, "Not a regular file");

    // A pipe with a server waiting: the open connects at once, and the read would wait for data.
    const std::wstring name = L"\\\\.\\pipe\\vantorel-read-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                           4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    ExpectRefused(name, kMaxReadBytes, "Not a regular file");
    CloseHandle(server);

    // Under Wine the Unix file system shows through: its pipes and devices are no files either.
    if (WineUnixName() != nullptr) {
        const fs::path fifo = Local("profile.fifo");
        // Wine gives a pipe no attributes; a listing still finds it.
        const auto listed = [&] {
            WIN32_FIND_DATAW found{};
            const HANDLE h = FindFirstFileW(fifo.c_str(), &found);
            if (h != INVALID_HANDLE_VALUE) FindClose(h);
            return h != INVALID_HANDLE_VALUE;
        };
        ASSERT_TRUE(RunUnix(L"Z:\\bin\\mkfifo" + UnixArgument(fifo), listed));
        ExpectRefused(fifo, kMaxReadBytes, "Not a regular file");
        ExpectRefused(L"Z:\\dev\\zero", kMaxReadBytes, "Not a regular file");
    }
}
#endif

#ifdef _WIN32
TEST_F(Files, ReadWholeFileRefusesAFileAnotherProgramWrites)
{
    Put(Local("profile.txt"), "x");
    const HANDLE writer = CreateFileW(Local("profile.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const SystemError e = Caught([&] { ReadWholeFile(Local("profile.txt")); });
    CloseHandle(writer);
    EXPECT_EQ(e.code(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadWholeFile(Local("profile.txt")), "x");
}
#endif

TEST_F(Files, WriteWholeFileAtomicallyReplacesTheContentAndLeavesNothingElse)
{
    const fs::path file = Local("Vantorel.conf");
    WriteWholeFileAtomically(file, "first version, rather long");
    WriteWholeFileAtomically(file, std::string("sec\0nd", 6));
    EXPECT_EQ(Get(file), std::string("sec\0nd", 6));
    EXPECT_EQ(Snapshot(Local()).size(), 1u);
}

TEST_F(Files, WriteWholeFileAtomicallyKeepsTheOldFileOnFailure)
{
    // The folder does not exist.
    const fs::path nowhere = Local("no-such-folder") / "Vantorel.conf";
    EXPECT_EQ(Caught([&] { WriteWholeFileAtomically(nowhere, "x"); }).code(), kPathNotFound);
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));

    // The target is a folder: the temporary file cannot take its place.
    fs::create_directories(Local("taken") / "inside");
    const SystemError e = Caught([&] { WriteWholeFileAtomically(Local("taken"), "x"); });
    EXPECT_TRUE(StartsWith(e.what(), "Cannot write " + Quoted(Local("taken")) + ": " + SystemErrorText(e.code())));
    EXPECT_TRUE(fs::is_directory(Local("taken") / "inside"));
    EXPECT_EQ(Snapshot(Local()).size(), 2u);  // taken, taken/inside: no temporary file left

    // Writing fails half-way or the final replace is refused: the old content stays.
    const fs::path file = Local("Vantorel.conf");
    Put(file, "old");
#ifdef _WIN32
    {
        HeldOpen reader(file, FILE_SHARE_READ);  // a reader that does not share deletion
        EXPECT_NE(Caught([&] { WriteWholeFileAtomically(file, "new"); }).code(), 0);
    }
#else
    {
        FileSizeLimit limit(1024);
        EXPECT_EQ(Caught([&] { WriteWholeFileAtomically(file, std::string(4096, 'n')); }).code(), EFBIG);
    }
#endif
    EXPECT_EQ(Get(file), "old");
    EXPECT_EQ(Snapshot(Local()).size(), 3u);

    // The disk refuses the bytes: the same, with the error as the disk gave it.
#ifdef _WIN32
    const int full = ERROR_DISK_FULL;
#else
    const int full = ENOSPC;
#endif
    {
        fault::Armed armed(1, full, fault::Armed::Mode::FailOnce);
        const SystemError refused = Caught([&] { WriteWholeFileAtomically(file, "new"); });
        EXPECT_EQ(refused.code(), full);
        EXPECT_EQ(std::string(refused.what()), "Cannot write " + Quoted(file) + ": " + SystemErrorText(full));
    }
    EXPECT_EQ(Get(file), "old");
    EXPECT_EQ(Snapshot(Local()).size(), 3u);

    // Killed while writing: nothing is tidied, but the file still holds its old content whole.
    {
        fault::Armed armed(1, 0, fault::Armed::Mode::Crash);
        EXPECT_THROW(WriteWholeFileAtomically(file, "new"), fault::Crash);
    }
    EXPECT_EQ(Get(file), "old");
}

TEST_F(Files, CreateDirectoriesNamesTheFolderThatCouldNotBeMade)
{
    CreateDirectories(Local("a/b/c"));
    EXPECT_TRUE(fs::is_directory(Local("a/b/c")));
    EXPECT_NO_THROW(CreateDirectories(Local("a/b")));

#ifdef _WIN32
    const int denied = ERROR_ACCESS_DENIED;
#else
    const int denied = EACCES;
#endif
    Put(Local("plain"), "x");
    struct Case {
        fs::path folder;
        fs::path named;  // the folder the message names
        long failAt;     // the folder creation that fails, or 0 for the system's own refusal
        int code;
    };
    const Case cases[] = {
        {Local("plain/sub"), Local("plain"), 0, kExists},  // a file holds the name
        {Local("x/y/z"), Local("x/y"), 2, denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PathToUtf8(c.folder));
        fault::Armed armed(c.failAt, c.code, fault::Armed::Mode::FailOnce);
        const SystemError e = Caught([&] { CreateDirectories(c.folder); });
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(std::string(e.what()), "Cannot create " + Quoted(c.named) + ": " + SystemErrorText(c.code));
        EXPECT_FALSE(fs::exists(c.folder));
    }
    EXPECT_EQ(Get(Local("plain")), "x");
    EXPECT_TRUE(fs::is_directory(Local("x")));
}

// --- Listing ------------------------------------------------------------------------------

class Listing : public Files {
protected:
    // Checks what the walk promises beyond the set of results: a matched folder comes before
    // anything below it, each folder's results form one block (depth first), and siblings keep
    // the order in which the file system returns them.
    void ExpectPreOrder(const std::vector<fs::path>& listed) const
    {
        std::map<fs::path, size_t> position;
        for (size_t i = 0; i < listed.size(); ++i) position[listed[i]] = i;
        for (size_t i = 0; i < listed.size(); ++i) {
            for (fs::path up = listed[i].parent_path(); up != Local() && up.has_relative_path(); up = up.parent_path()) {
                if (position.count(up)) {
                    EXPECT_LT(position[up], i) << listed[i];
                }
            }
        }
        std::vector<fs::path> folders{Local()};
        for (const auto& entry : fs::recursive_directory_iterator(Local())) {
            if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path());
        }
        for (const fs::path& folder : folders) {
            std::vector<size_t> below;
            for (size_t i = 0; i < listed.size(); ++i) {
                const auto rel = listed[i].lexically_relative(folder);
                if (!rel.empty() && *rel.begin() != "..") below.push_back(i);
            }
            if (!below.empty()) {
                EXPECT_EQ(below.back() - below.front() + 1, below.size()) << "block of " << folder;
            }

            std::vector<fs::path> systemOrder;
            for (const auto& entry : fs::directory_iterator(folder)) systemOrder.push_back(entry.path());
            std::vector<size_t> siblings;
            for (const fs::path& p : systemOrder) {
                if (position.count(p)) siblings.push_back(position[p]);
            }
            EXPECT_TRUE(std::is_sorted(siblings.begin(), siblings.end())) << "siblings in " << folder;
        }
    }

    [[nodiscard]] std::vector<std::string> Relative(const std::vector<fs::path>& listed) const
    {
        std::vector<std::string> names;
        for (const fs::path& p : listed) names.push_back(p.lexically_relative(Local()).generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Listing, FindsFilesOrFoldersByExtensionInPreOrder)
{
    Put(Local("UAD A.vst3/Contents/x86_64-win/UAD A.vst3"), "binary inside the bundle");
    fs::create_directories(Local("UAD A.vst3/Contents/Nested.VST3/Deeper.vst3"));
    Put(Local("UAD B.dll"), "");
    Put(Local("uad c.DLL"), "");
    Put(Local("UAD Single.vst3"), "a plug-in stored as one file");
    Put(Local("Sub/UAD E.dll"), "");
    Put(Local("Sub/Deep/UAD F.dll"), "");
    fs::create_directories(Local("Sub/UAD G.vst3"));
    fs::create_directories(Local("Sub/Folder.dll"));
    Put(Local("UAD H.dllx"), "");
    Put(Local("UAD I.dll.bak"), "");
    fs::create_directories(Local("Empty"));

    const auto bundles = ListRecursive(Local(), ".vst3", EntryKind::Directories);
    EXPECT_EQ(Relative(bundles), (std::vector<std::string>{"Sub/UAD G.vst3", "UAD A.vst3",
                                                            "UAD A.vst3/Contents/Nested.VST3",
                                                            "UAD A.vst3/Contents/Nested.VST3/Deeper.vst3"}));
    ExpectPreOrder(bundles);

    const auto libraries = ListRecursive(Local(), ".dll", EntryKind::Files);
    EXPECT_EQ(Relative(libraries),
              (std::vector<std::string>{"Sub/Deep/UAD F.dll", "Sub/UAD E.dll", "UAD B.dll", "uad c.DLL"}));
    ExpectPreOrder(libraries);

    EXPECT_EQ(Relative(ListRecursive(Local(), ".vst3", EntryKind::Files)),
              (std::vector<std::string>{"UAD A.vst3/Contents/x86_64-win/UAD A.vst3", "UAD Single.vst3"}));
    EXPECT_TRUE(ListRecursive(Local("Empty"), ".dll", EntryKind::Files).empty());
    // The paths come back in their own name, whatever the script.
    const fs::path unicode = Local() / PathFromUtf8("Ünïcode €");
    Put(unicode / PathFromUtf8("UAD Ω.dll"), "");
    const auto found = ListRecursive(unicode, ".DLL", EntryKind::Files);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(PathToUtf8(found[0].filename()), "UAD Ω.dll");
}

TEST_F(Listing, LinksAreListedButNeverFollowed)
{
    fs::create_directories(Local("Plugins/UAD Real.vst3/Contents"));
    Put(Local("Plugins/UAD Real.dll"), "");
    if (!MakeLink(Local("Plugins"), Local("Plugins/UAD Loop.vst3"))) GTEST_SKIP() << kNoLinks;
    ASSERT_TRUE(MakeLink(Local(), Local("Plugins/Up")));
    ASSERT_TRUE(MakeLink(Local("Plugins/UAD Real.dll"), Local("Plugins/UAD Link.dll")));
    EXPECT_EQ(Relative(ListRecursive(Local(), ".vst3", EntryKind::Directories)),
              (std::vector<std::string>{"Plugins/UAD Loop.vst3", "Plugins/UAD Real.vst3"}));
    EXPECT_EQ(Relative(ListRecursive(Local(), ".dll", EntryKind::Files)),
              (std::vector<std::string>{"Plugins/UAD Link.dll", "Plugins/UAD Real.dll"}));
}

// Counting a tree and listing a folder's names see what the walk sees: links counted as entries,
// never followed, only regular files' bytes summed.
TEST_F(Listing, CountsAndNamesAgreeWithTheWalk)
{
    Put(Local("Item/Contents/x86_64-win/UAD A.vst3"), "binary inside the bundle");
    Put(Local("Item/Contents/Resources/moduleinfo.json"), "{}");
    Put(Local("Item/Contents/empty.txt"), "");
    fs::create_directories(Local("Item/Contents/Empty"));
    const bool links = MakeLink(Local("Item/Contents"), Local("Item/Loop")) &&
                       MakeLink(Local("Item/Contents/empty.txt"), Local("Item/Contents/Link.txt"));

    TreeSize walked;
    for (const WalkedEntry& e : Walk(Local("Item"))) {
        if (e.info.kind == ItemKind::Folder) {
            ++walked.folders;
        } else {
            ++walked.files;
            walked.bytes += e.info.size;
        }
    }
    const TreeSize counted = CountTree(Local("Item"));
    EXPECT_EQ(counted.files, walked.files);
    EXPECT_EQ(counted.folders, walked.folders);
    EXPECT_EQ(counted.bytes, walked.bytes);
    EXPECT_EQ(counted.files, links ? 5u : 3u);
    EXPECT_EQ(counted.folders, 4u);
    EXPECT_EQ(counted.bytes, 26u);
    EXPECT_EQ(CountTree(Local("Item/Contents/Empty")), TreeSize{});
    // One look says what is there and what it holds: a folder what lies below it, anything else
    // itself as one file.
    const struct {
        fs::path path;
        ItemKind kind;
        TreeSize size;
    } looks[] = {
        {Local("Item"), ItemKind::Folder, counted},
        {Local("Item/Contents/x86_64-win/UAD A.vst3"), ItemKind::File, {1, 0, 24}},
        {Local("Item/Loop"), links ? ItemKind::Link : ItemKind::None, links ? TreeSize{1, 0, 0} : TreeSize{}},
        {Local("gone"), ItemKind::None, {}},
        {Local("Item/Contents/empty.txt/below"), ItemKind::None, {}},
    };
    for (const auto& l : looks) {
        const SizedItem item = LookAndSize(l.path);
        EXPECT_EQ(item.info.kind, l.kind) << PathToUtf8(l.path);
        EXPECT_EQ(item.size, l.size) << PathToUtf8(l.path);
    }

    std::vector<fs::path::string_type> names = EntryNames(Local("Item/Contents"));
    std::vector<fs::path::string_type> expected;
    for (const WalkedEntry& e : Walk(Local("Item/Contents"), false)) expected.push_back(e.relative.native());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), links ? 5u : 4u);

    for (const auto& action : {std::function<void()>([&] { CountTree(Local("gone")); }),
                               std::function<void()>([&] { EntryNames(Local("gone")); })}) {
        const SystemError missing = Caught(action);
        EXPECT_EQ(std::string(missing.what()).rfind("Cannot read " + Quoted(Local("gone")) + ": ", 0), 0u)
            << missing.what();
    }
    EXPECT_NE(Caught([&] { CountTree(Local("Item/Contents/empty.txt")); }).code(), 0);
}

TEST_F(Listing, AFolderThatIsMissingOrVanishesThrows)
{
    const SystemError missing = Caught([&] { ListRecursive(Local("gone"), ".dll", EntryKind::Files); });
    EXPECT_EQ(missing.code(), kPathNotFound);
    EXPECT_EQ(std::string(missing.what()), "Cannot list " + Quoted(Local("gone")) + ": " + SystemErrorText(kPathNotFound));
    Put(Local("file.dll"), "");
    EXPECT_NE(Caught([&] { ListRecursive(Local("file.dll"), ".dll", EntryKind::Files); }).code(), 0);

    // Folders appear and vanish while the walk runs: each listing either completes or throws
    // SystemError; nothing else may happen.
    fs::create_directories(Local("Churn"));
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        for (int i = 0; !stop; ++i) {
            std::error_code ec;
            fs::create_directories(Local("Churn/A/B/C/UAD X.vst3"), ec);
            std::ofstream(Local("Churn/A/B/UAD Y.dll")).put('x');
            fs::remove_all(Local("Churn/A"), ec);
        }
    });
    int completed = 0, failed = 0;
    for (int i = 0; i < 300; ++i) {
        try {
            ListRecursive(Local("Churn"), ".dll", EntryKind::Files);
            ++completed;
        } catch (const SystemError&) {
            ++failed;
        } catch (...) {
            ADD_FAILURE() << "a listing threw something other than SystemError";
        }
    }
    stop = true;
    churn.join();
    EXPECT_EQ(completed + failed, 300);
}

// --- Volumes and moves --------------------------------------------------------------------

class Moves : public Files {
protected:
    // The destination side of a move: a folder on this volume, or one on another volume.
    fs::path Away(bool otherVolume)
    {
        if (!otherVolume) return Local("away");
        const fs::path base = OtherVolumeBase();
        if (base.empty()) return {};
        other_ = std::make_unique<TempFolder>(base);
        return other_->path();
    }

    void CheckFileRules(const fs::path& away);
    void CheckFolderRules(const fs::path& away);

private:
    std::unique_ptr<TempFolder> other_;
};

TEST_F(Moves, SameVolumeComparesTheNearestExistingParents)
{
    EXPECT_TRUE(SameVolume(Local(), Local("not/yet/there.dll")));
    EXPECT_TRUE(SameVolume(Local("a.vst3"), Local()));
    const fs::path other = OtherVolumeBase();
    SKIP_WITHOUT_OTHER_VOLUME(other);
    EXPECT_FALSE(SameVolume(Local(), other));
    EXPECT_FALSE(SameVolume(Local("x.dll"), other / "not" / "there"));
    EXPECT_TRUE(SameVolume(other, other / "not" / "there"));
}

// What restore removes (a partial copy, the remnant of a deletion) carries the item's attributes:
// read-only files and folders must go too, and a name with nothing there is no error.
TEST_F(Moves, RemoveTreeTakesReadOnlyEntries)
{
    const fs::path bundle = Local("UAD A.vst3.vantorel-partial");
    MakeBundle(bundle);
    const fs::path locked = bundle / "Contents" / "Locked";
    Put(locked / "a.bin", "a");
#ifdef _WIN32
    SetFileAttributesW((locked / "a.bin").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
#else
    fs::permissions(locked / "a.bin", fs::perms::owner_read);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
#endif
    RemoveTree(bundle);
    EXPECT_FALSE(fs::exists(bundle));
    Put(Local("UAD B.dll"), "b");
#ifdef _WIN32
    SetFileAttributesW(Local("UAD B.dll").c_str(), FILE_ATTRIBUTE_READONLY);
#endif
    RemoveTree(Local("UAD B.dll"));
    EXPECT_FALSE(fs::exists(Local("UAD B.dll")));
    EXPECT_NO_THROW(RemoveTree(Local("not there")));
}

void Moves::CheckFileRules(const fs::path& away)
{
    fs::create_directories(away);
    // A plain move.
    Put(Local("UAD A.dll"), "A");
    MoveFileNoReplace(Local("UAD A.dll"), away / "UAD A.dll");
    EXPECT_EQ(Get(away / "UAD A.dll"), "A");
    EXPECT_FALSE(fs::exists(Local("UAD A.dll")));

    // Never over an existing file.
    Put(Local("UAD B.dll"), "new");
    Put(away / "UAD B.dll", "old");
    SystemError e = Caught([&] { MoveFileNoReplace(Local("UAD B.dll"), away / "UAD B.dll"); });
    EXPECT_EQ(e.code(), kExists);
    EXPECT_EQ(std::string(e.what()), MoveMessage(Local("UAD B.dll"), away / "UAD B.dll", kExists));
    EXPECT_EQ(Get(Local("UAD B.dll")), "new");
    EXPECT_EQ(Get(away / "UAD B.dll"), "old");

    // Nor onto itself.
    EXPECT_EQ(Caught([&] { MoveFileNoReplace(Local("UAD B.dll"), Local("UAD B.dll")); }).code(), kExists);
    EXPECT_EQ(Get(Local("UAD B.dll")), "new");

    // A missing source.
    EXPECT_EQ(Caught([&] { MoveFileNoReplace(Local("UAD Gone.dll"), away / "UAD Gone.dll"); }).code(), kFileNotFound);

    // A destination folder that is a file.
    Put(away / "plain", "not a folder");
    const fs::path into = away / "plain" / "UAD B.dll";
    e = Caught([&] { MoveFileNoReplace(Local("UAD B.dll"), into); });
    EXPECT_NE(e.code(), 0);
    EXPECT_EQ(std::string(e.what()), MoveMessage(Local("UAD B.dll"), into, e.code()));
    EXPECT_EQ(Get(Local("UAD B.dll")), "new");
    EXPECT_EQ(Get(away / "plain"), "not a folder");
}

TEST_F(Moves, FileRulesWithinTheVolume)
{
    CheckFileRules(Away(false));
}

TEST_F(Moves, FileRulesAcrossVolumes)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);
    CheckFileRules(away);
}

TEST_F(Moves, FileAcrossVolumesIsNeverInTwoPlacesNorLost)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);
    const std::string content(200000, 'c');
    Put(Local("UAD A.dll"), content);
#ifdef _WIN32
    {   // Cannot be read: nothing arrives.
        HeldOpen held(Local("UAD A.dll"), 0);
        EXPECT_EQ(Caught([&] { MoveFileNoReplace(Local("UAD A.dll"), away / "UAD A.dll"); }).code(),
                  ERROR_SHARING_VIOLATION);
    }
    EXPECT_FALSE(fs::exists(away / "UAD A.dll"));
    {   // Copied, but the source cannot be deleted: the copy goes again.
        HeldOpen held(Local("UAD A.dll"), FILE_SHARE_READ);
        EXPECT_EQ(Caught([&] { MoveFileNoReplace(Local("UAD A.dll"), away / "UAD A.dll"); }).code(),
                  ERROR_SHARING_VIOLATION);
    }
#else
    {   // The copy cannot be written whole: nothing stays behind.
        FileSizeLimit limit(65536);
        EXPECT_EQ(Caught([&] { MoveFileNoReplace(Local("UAD A.dll"), away / "UAD A.dll"); }).code(), EFBIG);
    }
    EXPECT_FALSE(fs::exists(away / "UAD A.dll"));
    {   // Copied, but the source cannot be deleted: the copy goes again.
        Immutable pinned(Local("UAD A.dll"));
        SKIP_UNLESS_IMMUTABLE(pinned);
        EXPECT_EQ(Caught([&] { MoveFileNoReplace(Local("UAD A.dll"), away / "UAD A.dll"); }).code(), EPERM);
    }
#endif
    EXPECT_FALSE(fs::exists(away / "UAD A.dll"));
    EXPECT_EQ(Get(Local("UAD A.dll")), content);
    MoveFileNoReplace(Local("UAD A.dll"), away / "UAD A.dll");
    EXPECT_EQ(Get(away / "UAD A.dll"), content);
    EXPECT_FALSE(fs::exists(Local("UAD A.dll")));
}

void Moves::CheckFolderRules(const fs::path& away)
{
    fs::create_directories(away);
    const fs::path bundle = Local("UAD A.vst3");
    const Tree tree = MakeBundle(bundle);

    // Refused before anything moves; the source stays whole each time.
    Put(away / "UAD Taken.vst3" / "x", "x");
    Put(away / "UAD File.vst3", "a file");
    Put(away / "plain", "not a folder");
    struct Case {
        fs::path to;
        int code;
    };
    const Case refused[] = {
        {bundle, 0},
        {Local("UAD A.vst3") / "", 0},
        {Local("sub/../UAD A.vst3"), 0},
#ifdef _WIN32
        {Local("uad a.VST3"), 0},
        {Local("UAD A.VST3/Contents/x"), 0},
#endif
        {bundle / "Contents" / "UAD A.vst3", 0},
        {away / "UAD Taken.vst3", kExists},
        {away / "UAD File.vst3", kExists},
        {away / "missing" / "UAD A.vst3", kPathNotFound},
        {away / "plain" / "UAD A.vst3", -1},  // whatever the system says
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(PathToUtf8(c.to));
        const SystemError e = Caught([&] { MoveDirectoryNoReplace(bundle, c.to); });
        if (c.code >= 0) {
            EXPECT_EQ(e.code(), c.code) << e.what();
        }
        if (c.code != 0) {
            EXPECT_EQ(std::string(e.what()), MoveMessage(bundle, c.to, e.code()));
        } else {
            EXPECT_TRUE(StartsWith(e.what(), "Cannot move " + Quoted(bundle) + " to ")) << e.what();
        }
        EXPECT_EQ(Snapshot(bundle), tree);
    }
    EXPECT_EQ(Get(away / "UAD Taken.vst3" / "x"), "x");
    EXPECT_EQ(Caught([&] { MoveDirectoryNoReplace(Local("UAD Gone.vst3"), away / "UAD Gone.vst3"); }).code(),
              kFileNotFound);
    Put(Local("UAD Lib.dll"), "");
    EXPECT_NE(Caught([&] { MoveDirectoryNoReplace(Local("UAD Lib.dll"), away / "UAD Lib.dll"); }).code(), 0);

    // The move itself, into a deeper destination folder.
    fs::create_directories(away / "VST3" / "Universal Audio");
    MoveDirectoryNoReplace(bundle, away / "VST3" / "Universal Audio" / "UAD A.vst3");
    EXPECT_EQ(Snapshot(away / "VST3" / "Universal Audio" / "UAD A.vst3"), tree);
    EXPECT_FALSE(fs::exists(bundle));
}

// A file that grows while it is copied to another volume: the copy is not the file, so the move
// fails and the source stays whole where it was, with nothing left on the other side.
TEST_F(Moves, AFileThatGrowsWhileItIsCopiedStays)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);
    const fs::path source = Local("UAD Grows.dll");
    Put(source, std::string(300000, 'g'));
    bool grew = false;
    SetCopyHeartbeat([&] {
        if (grew) return;
        std::ofstream more(source, std::ios::binary | std::ios::app);
        more << "grown meanwhile";
        grew = static_cast<bool>(more);
    });
    std::string error;
    try {
        MoveFileNoReplace(source, away / "UAD Grows.dll");
    } catch (const SystemError& e) {
        error = e.what();
    }
    SetCopyHeartbeat({});
    // The system's copy on Windows keeps writers out of its source meanwhile.
    if (!grew) GTEST_SKIP() << "the source could not grow during the copy";
    EXPECT_NE(error.find("is incomplete"), std::string::npos) << error;
    EXPECT_EQ(fs::file_size(source), 300000u + 15u);
    EXPECT_FALSE(fs::exists(away / "UAD Grows.dll"));
    EXPECT_FALSE(fs::exists(PartialCopyPath(away / "UAD Grows.dll")));
    EXPECT_FALSE(fs::exists(DeletingPath(source)));
}

// The names restore checks a record's paths by: nothing on the disk is read for them, but a link
// on the way is found, and only an empty folder is ever removed.
TEST_F(Moves, FolderNamesAndTheWayDown)
{
    const fs::path base = Local("Plugins");
    const struct {
        fs::path item, folder;
        bool below;
    } cases[] = {
        {base / "UAD A.dll", base, true},
        {base / "Sub" / "UAD A.dll", base / "", true},
        {base, base, false},
        {base / ".." / "Other" / "UAD A.dll", base, false},
        {Local("PluginsMore") / "UAD A.dll", base, false},
#ifdef _WIN32
        {Local("PLUGINS") / "uad a.dll", base, true},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBelow(c.item, c.folder), c.below) << PathToUtf8(c.item) << " below " << PathToUtf8(c.folder);
    }
    // Many items against one folder give IsBelow's answers, also where items share a parent but
    // their own names are no real names.
    const fs::path many[] = {base / "Sub" / "UAD A.dll", base / "Sub" / "..", base / "Sub" / ".",
                             base / "Sub" / "UAD B.dll", base / "UAD A.dll", base / "UAD A.dll" / "",
                             base / "..", base / "." / "UAD A.dll", Local("PluginsMore") / "UAD A.dll",
                             base / "Sub" / ".." / ".." / "UAD A.dll", fs::path("UAD A.dll")};
    for (const fs::path& folder : {base, base / "", base / "Sub"}) {
        BelowFolder below(folder);
        for (const fs::path& item : many) {
            EXPECT_EQ(below(item), IsBelow(item, folder)) << PathToUtf8(item) << " below " << PathToUtf8(folder);
        }
    }
    EXPECT_TRUE(SameFolder(base, base / ""));
    EXPECT_TRUE(SameFolder(base / "Sub" / "..", base));
    EXPECT_FALSE(SameFolder(base, base / "Sub"));

    fs::create_directories(base / "Real" / "Deeper");
    EXPECT_EQ(LinkOnTheWay(Local(), fs::path("Plugins") / "Real" / "Deeper" / "UAD A.dll"), fs::path());
    EXPECT_EQ(LinkOnTheWay(Local(), fs::path("Plugins") / "Missing" / "Deeper" / "UAD A.dll"), fs::path());
    std::error_code ec;
    fs::create_directory_symlink(base / "Real", base / "Link", ec);
    if (!ec) {
        EXPECT_EQ(LinkOnTheWay(Local(), fs::path("Plugins") / "Link" / "Deeper" / "UAD A.dll"), base / "Link");
        EXPECT_EQ(LinkOnTheWay(Local(), fs::path("Plugins") / "Link"), fs::path()) << "the last name is the item";
    }

    Put(base / "Real" / "Deeper" / "keep.txt", "kept");
    EXPECT_FALSE(RemoveEmptyFolder(base / "Real" / "Deeper"));
    EXPECT_TRUE(fs::exists(base / "Real" / "Deeper" / "keep.txt"));
    EXPECT_FALSE(RemoveEmptyFolder(base / "Real" / "Deeper" / "keep.txt"));
    EXPECT_FALSE(RemoveEmptyFolder(base / "Nothing"));
    fs::create_directories(base / "Empty");
    EXPECT_TRUE(RemoveEmptyFolder(base / "Empty"));
    EXPECT_FALSE(fs::exists(base / "Empty"));
}

// Bundles nest deep: an item whose path passes 260 characters moves, within the volume and
// across, and comes back.
TEST_F(Moves, APathBeyond260CharactersMovesAndComesBack)
{
    fs::path deep = Local("Plugins");
    while (deep.native().size() < 300) deep /= "A folder with a long name to pass the old limit";
    const fs::path bundle = deep / "UAD Long.vst3";
    const fs::path file = bundle / "Contents" / "x86_64-win" / "UAD Long.vst3";
    CreateDirectories(file);
    ASSERT_GT(PathToUtf8(file).size(), 260u);
    const fs::path there = deep / "Moved.vst3";
    MoveDirectoryNoReplace(bundle, there);
    MoveDirectoryNoReplace(there, bundle);
    const std::vector<fs::path> whole{bundle, file};
    EXPECT_EQ(ListRecursive(Local("Plugins"), ".vst3", EntryKind::Directories), whole);
    const fs::path away = Away(true);
    if (!away.empty()) {
        MoveDirectoryNoReplace(bundle, away / "UAD Long.vst3");
        MoveDirectoryNoReplace(away / "UAD Long.vst3", bundle);
        EXPECT_EQ(ListRecursive(Local("Plugins"), ".vst3", EntryKind::Directories), whole);
    }
    RemoveTree(Local("Plugins"));
    EXPECT_FALSE(fs::exists(Local("Plugins")));
}

TEST_F(Moves, FolderRulesWithinTheVolume)
{
    CheckFolderRules(Away(false));
}

TEST_F(Moves, FolderRulesAcrossVolumes)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);
    CheckFolderRules(away);
}

TEST_F(Moves, FolderAcrossVolumesKeepsAttributes)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);
    const fs::path bundle = Local("UAD A.vst3");
    const Tree tree = MakeBundle(bundle);
    const fs::path file = fs::path("Contents") / "x86_64-win" / "UAD Test.vst3";
#ifdef _WIN32
    const auto attributes = [](const fs::path& p) { return GetFileAttributesW(p.c_str()); };
    SetFileAttributesW((bundle / file).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    SetFileAttributesW((bundle / "Contents" / "desktop.ini").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    // Wine keeps no read-only flag on folders; Windows does, and it must travel too.
    SetFileAttributesW((bundle / "Contents").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
    const DWORD fileAttributes = attributes(bundle / file), iniAttributes = attributes(bundle / "Contents" / "desktop.ini"),
                folderAttributes = attributes(bundle / "Contents");
    MoveDirectoryNoReplace(bundle, away / "UAD A.vst3");
    EXPECT_EQ(attributes(away / "UAD A.vst3" / file), fileAttributes);
    EXPECT_EQ(attributes(away / "UAD A.vst3" / "Contents" / "desktop.ini"), iniAttributes);
    EXPECT_EQ(attributes(away / "UAD A.vst3" / "Contents"), folderAttributes);
#else
    fs::permissions(bundle / file, fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(bundle / "Contents", fs::perms::owner_read | fs::perms::owner_exec);
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(bundle / file, written);
    MoveDirectoryNoReplace(bundle, away / "UAD A.vst3");
    EXPECT_EQ(fs::status(away / "UAD A.vst3" / file).permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(fs::status(away / "UAD A.vst3" / "Contents").permissions(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(fs::last_write_time(away / "UAD A.vst3" / file), written);
#endif
    EXPECT_EQ(Snapshot(away / "UAD A.vst3"), tree);
    EXPECT_FALSE(fs::exists(bundle));
}

TEST_F(Moves, FolderAcrossVolumesFailingCopyLeavesTheSourceWholeAndNoCopy)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);
    const fs::path bundle = Local("UAD A.vst3"), to = away / "UAD A.vst3";
    Tree tree = MakeBundle(bundle);
    for (int i = 0; i < 5; ++i) Put(bundle / "Contents" / ("small" + std::to_string(i)), "s");
    Put(bundle / "Contents" / "Resources" / "big.bin", std::string(300000, 'b'));
    tree = Snapshot(bundle);
    {
        // A file that cannot be copied, somewhere in the middle of the tree.
#ifdef _WIN32
        HeldOpen held(bundle / "Contents" / "Resources" / "big.bin", 0);
        const int code = ERROR_SHARING_VIOLATION;
#else
        FileSizeLimit limit(100000);
        const int code = EFBIG;
#endif
        const SystemError e = Caught([&] { MoveDirectoryNoReplace(bundle, to); });
        EXPECT_EQ(e.code(), code);
        EXPECT_NE(std::string(e.what()).find(SystemErrorText(code)), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("big.bin"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(to));
    EXPECT_EQ(Snapshot(bundle), tree);

    // Entries that cannot be carried across are refused before anything is copied.
    if (MakeLink(bundle / "Contents" / "Resources", bundle / "Contents" / "Link")) {
        EXPECT_NE(std::string(Caught([&] { MoveDirectoryNoReplace(bundle, to); }).what()).find("is a link"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(to));
        RemoveLink(bundle / "Contents" / "Link");
    }
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((bundle / "Contents" / "pipe").c_str(), 0600), 0);
    EXPECT_NE(std::string(Caught([&] { MoveDirectoryNoReplace(bundle, to); }).what()).find("not a regular file"),
              std::string::npos);
    fs::remove(bundle / "Contents" / "pipe");
    EXPECT_FALSE(fs::exists(to));
    EXPECT_EQ(Snapshot(bundle), tree);
#endif
}

TEST_F(Moves, FolderAcrossVolumesFailingDeleteLosesNothing)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);

    // Nothing of the source could be deleted, or the source could not even be set aside: the
    // copy is removed again and the bundle stays whole under its own name.
    const fs::path single = Local("UAD Single.vst3"), bundle = Local("UAD A.vst3"), to = away / "UAD A.vst3";
    Put(single / "only.bin", "1");
    const Tree tree = MakeBundle(bundle);
    for (const auto& [folder, pinned] : {std::pair{single, single / "only.bin"}, std::pair{bundle, bundle}}) {
        SCOPED_TRACE(PathToUtf8(pinned));
        const Tree before = Snapshot(folder);
        const fs::path target = away / folder.filename();
#ifdef _WIN32
        HeldOpen held(pinned, FILE_SHARE_READ | FILE_SHARE_WRITE);
        const int code = ERROR_SHARING_VIOLATION;
#else
        Immutable guard(pinned);
        SKIP_UNLESS_IMMUTABLE(guard);
        const int code = EPERM;
#endif
        const SystemError e = Caught([&] { MoveDirectoryNoReplace(folder, target); });
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(std::string(e.what()), MoveMessage(folder, target, code));
        EXPECT_FALSE(fs::exists(target));
        EXPECT_FALSE(fs::exists(PartialCopyPath(target)));
        EXPECT_FALSE(fs::exists(DeletingPath(folder)));
        EXPECT_EQ(Snapshot(folder), before);
    }

    // Part of the source is gone already: the complete copy stays, and the error says so. The
    // source's last two steps are the deletion of its last entry and of its own folder.
    long operations = 0;
    {
        const fs::path twin = Local("UAD Twin.vst3");
        MakeBundle(twin);
        fault::Armed counting(0, 0, fault::Armed::Mode::FailOnce);
        MoveDirectoryNoReplace(twin, away / "UAD Twin.vst3");
        operations = fault::Count();
    }
#ifdef _WIN32
    const int code = ERROR_ACCESS_DENIED;
#else
    const int code = EACCES;
#endif
    {
        fault::Armed failing(operations - 1, code, fault::Armed::Mode::FailOnce);
        const SystemError e = Caught([&] { MoveDirectoryNoReplace(bundle, to); });
        EXPECT_EQ(e.code(), code);
        EXPECT_TRUE(StartsWith(e.what(), "Copied " + Quoted(bundle) + " to " + Quoted(to) + ", but cannot remove "))
            << e.what();
    }
    EXPECT_EQ(Snapshot(to), tree);
    EXPECT_FALSE(fs::exists(bundle));
    for (const auto& [relative, content] : Snapshot(DeletingPath(bundle))) EXPECT_EQ(tree.at(relative), content) << relative;
}

TEST_F(Moves, ALinkedBundleMovesAsALinkOrNotAtAll)
{
    const fs::path target = Local("Elsewhere/UAD Real.vst3");
    const Tree tree = MakeBundle(target);
    fs::create_directories(Local("Plugins"));
    const fs::path link = Local("Plugins/UAD Linked.vst3");
    if (!MakeLink(target, link)) GTEST_SKIP() << kNoLinks;

    // Across volumes the link cannot travel, and nothing may be deleted through it.
    const fs::path away = Away(true);
    if (!away.empty()) {
        const SystemError e = Caught([&] { MoveDirectoryNoReplace(link, away / "UAD Linked.vst3"); });
        EXPECT_NE(std::string(e.what()).find("is a link"), std::string::npos) << e.what();
        EXPECT_FALSE(fs::exists(away / "UAD Linked.vst3"));
        EXPECT_EQ(Snapshot(link), tree);
    }

    // Within the volume the link itself moves; its target stays where it was.
    fs::create_directories(Local("Removed"));
    MoveDirectoryNoReplace(link, Local("Removed/UAD Linked.vst3"));
    EXPECT_EQ(Snapshot(Local("Removed/UAD Linked.vst3")), tree);
#ifdef _WIN32
    if (WineUnixName() != nullptr) {
        // Wine 8 renames the link's target instead and leaves the link behind, dangling.
        // Nothing is lost; the bundle is in the removal folder all the same.
        return;
    }
    EXPECT_TRUE(GetFileAttributesW(Local("Removed/UAD Linked.vst3").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    EXPECT_TRUE(fs::is_symlink(Local("Removed/UAD Linked.vst3")));
#endif
    EXPECT_EQ(Snapshot(target), tree);
    EXPECT_FALSE(fs::exists(link));
}

TEST_F(Moves, ALinkedFileIsRefusedAcrossVolumes)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);
    Put(Local("Elsewhere/UAD Real.dll"), "the target's bytes");
    fs::create_directories(Local("Plugins"));
    const fs::path link = Local("Plugins/UAD Linked.dll"), to = away / "UAD Linked.dll";
    if (!MakeLink(Local("Elsewhere/UAD Real.dll"), link)) GTEST_SKIP() << kNoLinks;
#ifdef _WIN32
    if (!(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
        GTEST_SKIP() << "this system shows a symbolic link to a file as the file itself (so does Wine 8)";
    }
#endif

    // Its target's bytes are not the link: nothing arrives, and the link stays as it was.
    const SystemError e = Caught([&] { MoveFileNoReplace(link, to); });
    EXPECT_EQ(std::string(e.what()), "Cannot move " + Quoted(link) + " to " + Quoted(to) + ": " + Quoted(link) + " is a link");
    EXPECT_FALSE(fs::exists(to));
    EXPECT_FALSE(fs::exists(PartialCopyPath(to)));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(link), "the target's bytes");
}

TEST_F(Moves, AcrossVolumesARemnantInTheWayIsNeitherReplacedNorRemoved)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);
    for (const bool directory : {false, true}) {
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(std::string(directory ? "folder" : "file") + (deleting ? ", deleting" : ", partial"));
            const fs::path from = Local("UAD A.vst3"), to = away / "UAD A.vst3";
            const fs::path remnant = deleting ? DeletingPath(from) : PartialCopyPath(to);
            Tree item;
            if (directory) {
                item = MakeBundle(from);
            } else {
                item[""] = "the plug-in";
                Put(from, item[""]);
            }
            Put(remnant / "left.bin", "from an interrupted run");
            const SystemError e = Caught([&] {
                if (directory) {
                    MoveDirectoryNoReplace(from, to);
                } else {
                    MoveFileNoReplace(from, to);
                }
            });
            EXPECT_EQ(std::string(e.what()),
                      "Cannot move " + Quoted(from) + " to " + Quoted(to) + ": " + Quoted(remnant) + " already exists");
            EXPECT_EQ(e.code(), kExists);
            EXPECT_EQ(Get(remnant / "left.bin"), "from an interrupted run");
            EXPECT_FALSE(fs::exists(to));
            EXPECT_FALSE(fs::exists(deleting ? PartialCopyPath(to) : DeletingPath(from)));
            EXPECT_EQ(directory ? Snapshot(from) : Tree({{"", Get(from)}}), item);
            RemoveTree(from);
            RemoveTree(remnant);
        }
    }
}

// --- Faults -------------------------------------------------------------------------------

#ifdef _WIN32
constexpr int kInjected[] = {ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_IO_DEVICE};
#else
constexpr int kInjected[] = {ENOSPC, EACCES, EIO};
#endif

std::set<fs::path> Names(const fs::path& folder)
{
    std::set<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// One move across volumes, run again and again while the 1st, 2nd, 3rd ... operation of the
// platform layer fails (once, or from there on as on a disk that has gone away) or stops there as
// a kill would, until a run meets no fault. After every run: each real name holds the whole item
// or nothing, the item is whole somewhere, and anything else is a remnant under the two names
// that recovery looks for. A failure reported to the caller leaves the item whole in exactly one
// place unless its message says otherwise.
class Faults : public Moves, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(Faults, AcrossVolumesNoFaultLeavesAPartialItemUnderARealName)
{
    const fs::path away = Away(true);
    SKIP_WITHOUT_OTHER_VOLUME(away);
    using Mode = fault::Armed::Mode;
    int runs = 0;
    const auto [directory, outward] = GetParam();
    for (const Mode mode : {Mode::FailOnce, Mode::FailOnward, Mode::Crash}) {
        for (long at = 1;; ++at) {
            SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + ", operation " +
                         std::to_string(at));
            ASSERT_LT(at, 200) << "the move never completed";
            const std::string run = "run" + std::to_string(++runs);
            const fs::path here = Local(run), there = away / run;
            const fs::path from = (outward ? here : there) / "UAD A.vst3", to = (outward ? there : here) / "UAD A.vst3";
            fs::create_directories(from.parent_path());
            fs::create_directories(to.parent_path());
            Tree item;
            if (directory) {
                item = MakeBundle(from);
            } else {
                item[""] = std::string(100000, 'v');
                Put(from, item[""]);
            }
            const auto whole = [&](const fs::path& p) {
                std::error_code ec;
                return directory ? fs::is_directory(p, ec) && Snapshot(p) == item
                                 : fs::is_regular_file(p, ec) && Get(p) == item.at("");
            };

            const int code = kInjected[at % 3];
            enum class Outcome { Moved, Failed, Crashed } outcome = Outcome::Moved;
            std::string message;
            long counted = 0;
            {
                fault::Armed armed(at, code, mode);
                try {
                    if (directory) {
                        MoveDirectoryNoReplace(from, to);
                    } else {
                        MoveFileNoReplace(from, to);
                    }
                } catch (const SystemError& e) {
                    outcome = Outcome::Failed;
                    message = e.what();
                    EXPECT_EQ(e.code(), code) << message;
                } catch (const fault::Crash&) {
                    outcome = Outcome::Crashed;
                }
                counted = fault::Count();
            }

            const std::set<fs::path> allowed = {from.filename(), to.filename(),
                                                PartialCopyPath(to).filename(), DeletingPath(from).filename()};
            for (const fs::path& folder : {here, there}) {
                for (const fs::path& name : Names(folder)) EXPECT_TRUE(allowed.count(name)) << name;
            }
            const bool atFrom = fs::exists(from), atTo = fs::exists(to);
            const bool partial = fs::exists(PartialCopyPath(to)), deleting = fs::exists(DeletingPath(from));
            if (atFrom) {
                EXPECT_TRUE(whole(from));
            }
            if (atTo) {
                EXPECT_TRUE(whole(to));
            }
            EXPECT_TRUE(atFrom || atTo);
            // The source is set aside only once the complete copy has its real name.
            if (deleting) {
                EXPECT_TRUE(atTo && !atFrom);
            }
            switch (outcome) {
            case Outcome::Moved:
                EXPECT_LT(counted, at);
                EXPECT_TRUE(atTo && !atFrom && !partial && !deleting);
                break;
            case Outcome::Failed:
                EXPECT_NE(message.find(SystemErrorText(code)), std::string::npos) << message;
                if (atFrom && atTo) {
                    EXPECT_NE(message.find("stays as well"), std::string::npos) << message;
                }
                if (partial) {
                    EXPECT_NE(message.find("cannot remove the partial copy"), std::string::npos) << message;
                }
                if (deleting) {
                    EXPECT_TRUE(StartsWith(message, "Copied ")) << message;
                }
                if (mode == Mode::FailOnce) {
                    EXPECT_TRUE(atFrom != atTo && !partial) << message;
                }
                break;
            case Outcome::Crashed:
                // Killed between the copy taking its name and the source leaving its own,
                // the item is whole in both places, and nothing else is left.
                if (atFrom && atTo) {
                    EXPECT_FALSE(partial || deleting);
                }
                break;
            }
            std::error_code ec;
            fs::remove_all(here, ec);
            fs::remove_all(there, ec);
            if (outcome == Outcome::Moved) break;
        }
    }
}

std::string FaultCaseName(const ::testing::TestParamInfo<std::tuple<bool, bool>>& c)
{
    return std::string(std::get<0>(c.param) ? "Folder" : "File") + (std::get<1>(c.param) ? "Outward" : "Back");
}

INSTANTIATE_TEST_SUITE_P(FilesAndFoldersBothWays, Faults, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         FaultCaseName);

#ifndef _WIN32
// A volume that is full: the copy fails with the system's own "No space left on device", and the
// source stays whole where it was, with nothing left behind on the full volume.
TEST_F(Moves, AFullVolumeKeepsTheSourceWhole)
{
    const fs::path small = Local("small");
    fs::create_directories(small);
    if (::mount("vantorel-test", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};

    const fs::path bundle = Local("UAD A.vst3"), file = Local("UAD B.dll");
    const Tree tree = MakeBundle(bundle);
    Put(file, std::string(200000, 'b'));
    const SystemError folderError = Caught([&] { MoveDirectoryNoReplace(bundle, small / "UAD A.vst3"); });
    EXPECT_EQ(folderError.code(), ENOSPC) << folderError.what();
    EXPECT_EQ(Snapshot(bundle), tree);
    const SystemError fileError = Caught([&] { MoveFileNoReplace(file, small / "UAD B.dll"); });
    EXPECT_EQ(std::string(fileError.what()), MoveMessage(file, small / "UAD B.dll", ENOSPC));
    EXPECT_EQ(Get(file), std::string(200000, 'b'));
    EXPECT_TRUE(Names(small).empty());
}
#endif

}  // namespace
}  // namespace vantorel::platform
