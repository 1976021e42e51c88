// The platform layer on Windows: only the wide (W) functions, UTF-8 outside this file.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/platform.h"
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

namespace vantorel::platform {

namespace {

std::string Quote(const fs::path& p)
{
    return "\"" + PathToUtf8(p) + "\"";
}

[[noreturn]] void Fail(const std::string& context, DWORD code)
{
    throw SystemError(context + ": " + SystemErrorText(static_cast<int>(code)), static_cast<int>(code));
}

// A failure of our own rules rather than of a system call.
[[noreturn]] void Refuse(const std::string& context, const std::string& reason)
{
    throw SystemError(context + ": " + reason, 0);
}

int Length(size_t size)
{
    if (size > static_cast<size_t>(INT_MAX)) Fail("The text is too long", ERROR_ARITHMETIC_OVERFLOW);
    return static_cast<int>(size);
}

std::wstring ToWide(UINT codePage, std::string_view bytes)
{
    if (bytes.empty()) return {};
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes.size()), nullptr, 0);
    if (n <= 0) Fail("Cannot convert a text", GetLastError());
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes.size()), wide.data(), n);
    return wide;
}

std::string FromWide(UINT codePage, std::wstring_view wide)
{
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), Length(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) Fail("Cannot convert a text", GetLastError());
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), Length(wide.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

struct HandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle Own(HANDLE h)
{
    return Handle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

struct FindCloser {
    void operator()(HANDLE h) const { FindClose(h); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

// FindFirstFileExW over a folder's entries; false when the folder is empty. Throws when it
// cannot be listed.
bool FindFirst(const fs::path& folder, WIN32_FIND_DATAW& data, FindHandle& find, const std::string& context)
{
    HANDLE h = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h != INVALID_HANDLE_VALUE) {
        find.reset(h);
        return true;
    }
    const DWORD error = GetLastError();
    // An empty drive root has no "." and ".."; anything else that is not found is a missing folder.
    if (error == ERROR_FILE_NOT_FOUND) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
        Fail(context, ERROR_PATH_NOT_FOUND);
    }
    Fail(context, error);
}

bool IsDotName(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

void Walk(const fs::path& folder, std::string_view extension, EntryKind kind, std::vector<fs::path>& out)
{
    const std::string context = "Cannot list " + Quote(folder);
    WIN32_FIND_DATAW data{};
    FindHandle find;
    if (!FindFirst(folder, data, find, context)) return;
    do {
        if (IsDotName(data.cFileName)) continue;
        const bool isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Junctions and symbolic links are listed like anything else but never entered.
        const bool isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        fs::path path = folder / data.cFileName;
        if (isDirectory == (kind == EntryKind::Directories) &&
            detail::EndsWithIgnoringAsciiCase(Narrow(data.cFileName), extension)) {
            out.push_back(path);
        }
        if (isDirectory && !isLink) Walk(path, extension, kind, out);
    } while (FindNextFileW(find.get(), &data));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) Fail(context, error);
}

// Whether something (a file, a folder, a link) has this name.
bool Exists(const fs::path& p, const std::string& context)
{
    if (GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    Fail(context, error);
}

// DeleteFileW or RemoveDirectoryW, clearing a read-only attribute that would refuse it.
bool DeleteEntry(const fs::path& p, bool directory)
{
    const auto remove = [&] { return directory ? RemoveDirectoryW(p.c_str()) : DeleteFileW(p.c_str()); };
    if (remove()) return true;
    DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(p.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(p.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        if (remove()) return true;
        error = GetLastError();
        SetFileAttributesW(p.c_str(), attributes);
    }
    SetLastError(error);
    return false;
}

// The absolute, normalised path without a trailing separator.
fs::path Normal(const fs::path& p)
{
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec).lexically_normal();
    if (!abs.has_filename() && abs.has_relative_path()) abs = abs.parent_path();
    return abs;
}

bool SameName(const fs::path& a, const fs::path& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

struct TreeEntry {
    fs::path relative;
    bool directory = false;
    ULONGLONG size = 0;
    DWORD attributes = 0;
};

// The whole tree below root in pre-order. Links cannot be carried across volumes faithfully
// (and deleting through a junction would delete its target), so they refuse the move before
// anything has been copied.
void ListTree(const fs::path& root, const fs::path& relative, std::vector<TreeEntry>& out, const std::string& context)
{
    WIN32_FIND_DATAW data{};
    FindHandle find;
    if (!FindFirst(relative.empty() ? root : root / relative, data, find, context)) return;
    do {
        if (IsDotName(data.cFileName)) continue;
        const fs::path rel = relative / data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) Refuse(context, Quote(root / rel) + " is a link");
        const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        out.push_back({rel, directory, (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                       data.dwFileAttributes});
        if (directory) ListTree(root, rel, out, context);
    } while (FindNextFileW(find.get(), &data));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) Fail(context, error);
}

// CopyFileExW reports each chunk it has copied; the heartbeat runs there.
DWORD CALLBACK CopyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE,
                            LPVOID)
{
    CopyHeartbeat();
    return PROGRESS_CONTINUE;
}

// Removes what a failed copy created, newest first. Best effort: the copy holds nothing that
// is not still in the source.
void RemoveCreated(const std::vector<std::pair<fs::path, bool>>& created)
{
    for (auto it = created.rbegin(); it != created.rend(); ++it) DeleteEntry(it->first, it->second);
}

void CopyTreeThenDeleteSource(const fs::path& from, const fs::path& to, DWORD rootAttributes,
                              const std::string& context)
{
    std::vector<TreeEntry> entries;
    ListTree(from, {}, entries, context);

    if (!CreateDirectoryW(to.c_str(), nullptr)) Fail(context, GetLastError());
    std::vector<std::pair<fs::path, bool>> created{{to, true}};
    constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                        FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    try {
        for (const TreeEntry& e : entries) {
            const fs::path source = from / e.relative, target = to / e.relative;
            if (e.directory) {
                if (!CreateDirectoryW(target.c_str(), nullptr)) {
                    Fail(context + " (creating " + Quote(target) + ")", GetLastError());
                }
            } else if (!CopyFileExW(source.c_str(), target.c_str(), CopyProgress, nullptr, nullptr,
                                    COPY_FILE_FAIL_IF_EXISTS)) {
                const DWORD error = GetLastError();
                if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) DeleteEntry(target, false);
                Fail(context + " (copying " + Quote(source) + ")", error);
            }
            created.emplace_back(target, e.directory);
            CopyHeartbeat();  // also between files, where a system's copy does not report chunks
        }
        // The source is about to go: every file must have arrived whole.
        for (const TreeEntry& e : entries) {
            WIN32_FILE_ATTRIBUTE_DATA info{};
            if (e.directory) continue;
            if (!GetFileAttributesExW((to / e.relative).c_str(), GetFileExInfoStandard, &info) ||
                ((ULONGLONG{info.nFileSizeHigh} << 32) | info.nFileSizeLow) != e.size) {
                Refuse(context, "the copy of " + Quote(from / e.relative) + " is incomplete");
            }
        }
        // Folders get their attributes last: a read-only folder would have refused its contents.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->directory) SetFileAttributesW((to / it->relative).c_str(), it->attributes & kCopiedAttributes);
        }
        SetFileAttributesW(to.c_str(), rootAttributes & kCopiedAttributes);
    } catch (...) {
        RemoveCreated(created);
        throw;
    }

    // Delete exactly what was copied, deepest first. A file that appeared in the source meanwhile
    // makes its folder's removal fail instead of being lost.
    bool deletedAny = false;
    const auto remove = [&](const fs::path& source, bool directory) {
        if (DeleteEntry(source, directory)) {
            deletedAny = true;
            return;
        }
        const DWORD error = GetLastError();
        if (!deletedAny) {
            // The source is still whole: undo the copy so that the item stays in one place.
            RemoveCreated(created);
            Fail(context, error);
        }
        // Part of the source is gone, but all of it is in the copy; keep both and say so.
        Fail("Copied " + Quote(from) + " to " + Quote(to) + ", but cannot remove " + Quote(source), error);
    };
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) remove(from / it->relative, it->directory);
    remove(from, true);
}

fs::path ShellFolder(int csidl)
{
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
    std::wstring path(buffer);
    // "C:\" keeps its separator: without it, it would name the current folder of drive C.
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

SYSTEMTIME ToSystemTime(const LocalTime& t)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wDayOfWeek = static_cast<WORD>(detail::DayOfWeek(t.year, t.month, t.day));
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    st.wMilliseconds = static_cast<WORD>(t.millisecond);
    return st;
}

}  // namespace

std::string SystemErrorText(int code)
{
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (n == 0 || buffer == nullptr) return "Error " + std::to_string(code);
    std::wstring text(buffer, n);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return Narrow(text);
}

// --- Texts --------------------------------------------------------------------------------

std::wstring Widen(std::string_view utf8)
{
    return ToWide(CP_UTF8, utf8);
}

std::string Narrow(std::wstring_view wide)
{
    return FromWide(CP_UTF8, wide);
}

std::string AnsiToUtf8(std::string_view ansi)
{
    return Narrow(ToWide(CP_ACP, ansi));
}

std::string Utf8ToAnsi(std::string_view utf8)
{
    return FromWide(CP_ACP, Widen(utf8));
}

std::string PathToUtf8(const fs::path& p)
{
    return Narrow(p.native());
}

fs::path PathFromUtf8(std::string_view utf8)
{
    return fs::path(Widen(utf8));
}

// --- Locale -------------------------------------------------------------------------------

int CompareIgnoreCase(std::string_view a, std::string_view b)
{
    const std::wstring wa = Widen(a), wb = Widen(b);
    const int result = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, wa.c_str(), Length(wa.size()),
                                       wb.c_str(), Length(wb.size()), nullptr, nullptr, 0);
    if (result == 0) Fail("Cannot compare texts", GetLastError());
    return result - CSTR_EQUAL;
}

std::string SortKey(std::string_view text)
{
    const std::wstring wide = Widen(text);
    // The flags of CompareIgnoreCase: Windows promises that such keys sort as that comparison
    // does. The empty text is passed as a terminated string, as a length of zero is refused.
    constexpr DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    const wchar_t* source = wide.empty() ? L"" : wide.c_str();
    const int length = wide.empty() ? -1 : Length(wide.size());
    const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, source, length, nullptr, 0, nullptr, nullptr, 0);
    if (n <= 0) Fail("Cannot make a sort key", GetLastError());
    std::string key(static_cast<size_t>(n), '\0');
    // With LCMAP_SORTKEY the destination is bytes and its size is counted in bytes.
    if (LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, source, length, reinterpret_cast<wchar_t*>(key.data()), n,
                      nullptr, nullptr, 0) <= 0)
        Fail("Cannot make a sort key", GetLastError());
    return key;
}

std::string LocaleLower(std::string_view text)
{
    const std::wstring wide = Widen(text);
    if (wide.empty()) return {};
    constexpr DWORD flags = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
    const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.c_str(), Length(wide.size()), nullptr, 0,
                                nullptr, nullptr, 0);
    if (n <= 0) Fail("Cannot convert a text to lower case", GetLastError());
    std::wstring lower(static_cast<size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.c_str(), Length(wide.size()), lower.data(), n, nullptr,
                  nullptr, 0);
    return Narrow(lower);
}

// --- Clock --------------------------------------------------------------------------------

LocalTime Now()
{
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

std::string RegionalStamp(const LocalTime& t)
{
    const SYSTEMTIME st = ToSystemTime(t);
    int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, nullptr, 0, nullptr);
    if (n <= 0) Fail("Cannot format the date", GetLastError());
    std::wstring stamp(static_cast<size_t>(n), L'\0');
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, stamp.data(), n, nullptr);
    stamp.pop_back();  // the terminating zero
    if (detail::IsMidnight(t)) return Narrow(stamp);
    n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, nullptr, 0);
    if (n <= 0) Fail("Cannot format the time", GetLastError());
    std::wstring time(static_cast<size_t>(n), L'\0');
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, time.data(), n);
    time.pop_back();
    return Narrow(stamp + L" " + time);
}

// --- Process and shell --------------------------------------------------------------------

bool IsElevated()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    return ok && elevation.TokenIsElevated != 0;
}

fs::path DesktopFolder()
{
    return ShellFolder(CSIDL_DESKTOPDIRECTORY);
}

fs::path DocumentsFolder()
{
    return ShellFolder(CSIDL_PERSONAL);
}

void OpenUrl(std::string_view url)
{
    ShellExecuteW(nullptr, L"open", Widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// --- Files --------------------------------------------------------------------------------

std::string ReadWholeFile(const fs::path& file, std::uint64_t maxBytes)
{
    Handle h = Own(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) detail::FailRead(file, static_cast<int>(GetLastError()));
    // A name such as NUL, CON or \\.\pipe\x opens a device or a pipe, which may never end.
    if (GetFileType(h.get()) != FILE_TYPE_DISK) detail::FailRead(file, 0, detail::kNotRegularFile);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size)) detail::FailRead(file, static_cast<int>(GetLastError()));
    if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) detail::FailRead(file, 0, detail::TooLargeReason(maxBytes));

    // The size is only a hint: the file may grow while it is read. The limit holds for what is
    // actually read.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
        // One byte past the limit is asked for, to tell a file of exactly maxBytes from a larger one.
        const std::uint64_t left = maxBytes - bytes.size();
        const DWORD want = left >= sizeof buffer ? DWORD{sizeof buffer} : static_cast<DWORD>(left) + 1;
        DWORD read = 0;
        if (!ReadFile(h.get(), buffer, want, &read, nullptr)) detail::FailRead(file, static_cast<int>(GetLastError()));
        if (read == 0) break;
        bytes.append(buffer, read);
        if (bytes.size() > maxBytes) detail::FailRead(file, 0, detail::TooLargeReason(maxBytes));
    }
    return bytes;
}

void WriteWholeFileAtomically(const fs::path& file, std::string_view bytes)
{
    static std::atomic<unsigned> counter{0};
    const std::string context = "Cannot write " + Quote(file);
    const fs::path folder = file.parent_path();
    fs::path temp;
    Handle h;
    for (int attempt = 0; !h; ++attempt) {
        temp = folder / (file.filename().native() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                         std::to_wstring(counter++) + L".tmp");
        h = Own(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h && (GetLastError() != ERROR_FILE_EXISTS || attempt > 100)) Fail(context, GetLastError());
    }
    DWORD error = 0;
    while (!bytes.empty() && error == 0) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(h.get(), bytes.data(), chunk, &written, nullptr)) error = GetLastError();
        bytes.remove_prefix(written);
    }
    if (error == 0 && !FlushFileBuffers(h.get())) error = GetLastError();
    if (!CloseHandle(h.release()) && error == 0) error = GetLastError();
    if (error == 0 && !MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error != 0) {
        DeleteFileW(temp.c_str());
        Fail(context, error);
    }
}

std::vector<fs::path> ListRecursive(const fs::path& root, std::string_view extension, EntryKind kind)
{
    std::vector<fs::path> out;
    Walk(root, extension, kind, out);
    return out;
}

bool SameVolume(const fs::path& a, const fs::path& b)
{
    struct Volume {
        std::wstring root;
        DWORD serial = 0;
        bool hasSerial = false;
    };
    const auto volumeOf = [](const fs::path& p) {
        fs::path at = Normal(p);
        while (GetFileAttributesW(at.c_str()) == INVALID_FILE_ATTRIBUTES && at.has_relative_path()) {
            at = at.parent_path();
        }
        std::wstring root(at.native().size() + MAX_PATH + 2, L'\0');
        if (!GetVolumePathNameW(at.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
            Fail("Cannot find the volume of " + Quote(p), GetLastError());
        }
        root.resize(wcslen(root.c_str()));
        Volume v{root};
        v.hasSerial = GetVolumeInformationW(root.c_str(), nullptr, 0, &v.serial, nullptr, nullptr, nullptr, 0) != 0;
        return v;
    };
    const Volume va = volumeOf(a), vb = volumeOf(b);
    // Both must agree: Wine answers 'same device' by the Linux file system behind a drive letter,
    // so a rename across drive letters can succeed or fail by accident.
    if (!SameName(va.root, vb.root)) return false;
    return !(va.hasSerial && vb.hasSerial) || va.serial == vb.serial;
}

void MoveFileNoReplace(const fs::path& from, const fs::path& to)
{
    const std::string context = "Cannot move " + Quote(from) + " to " + Quote(to);
    if (!Exists(from, context)) Fail(context, ERROR_FILE_NOT_FOUND);
    if (Exists(to, context)) Fail(context, ERROR_ALREADY_EXISTS);
    if (SameVolume(from, to)) {
        if (MoveFileExW(from.c_str(), to.c_str(), 0)) return;
        const DWORD error = GetLastError();
        if (error != ERROR_NOT_SAME_DEVICE) Fail(context, error);
    }
    if (!CopyFileExW(from.c_str(), to.c_str(), CopyProgress, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS)) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) DeleteEntry(to, false);
        Fail(context, error);
    }
    if (!DeleteEntry(from, false)) {
        // Never leave the item in both places.
        const DWORD error = GetLastError();
        if (!DeleteEntry(to, false)) {
            Fail(context + " (and the copy " + Quote(to) + " could not be removed)", error);
        }
        Fail(context, error);
    }
}

void MoveDirectoryNoReplace(const fs::path& from, const fs::path& to)
{
    const std::string context = "Cannot move " + Quote(from) + " to " + Quote(to);
    const DWORD attributes = GetFileAttributesW(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) Fail(context, GetLastError());
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail(context, ERROR_DIRECTORY);
    const fs::path source = Normal(from), destination = Normal(to);
    if (SameName(source, destination)) Refuse(context, "the destination is the folder itself");
    const auto [end, _] = std::mismatch(source.begin(), source.end(), destination.begin(), destination.end(),
                                        [](const fs::path& x, const fs::path& y) { return SameName(x, y); });
    if (end == source.end()) Refuse(context, "the destination lies inside the folder");
    if (Exists(to, context)) Fail(context, ERROR_ALREADY_EXISTS);

    if (SameVolume(from, to)) {
        if (MoveFileExW(from.c_str(), to.c_str(), 0)) return;
        const DWORD error = GetLastError();
        if (error != ERROR_NOT_SAME_DEVICE) Fail(context, error);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) Refuse(context, Quote(from) + " is a link");
    CopyTreeThenDeleteSource(from, to, attributes, context);
}

}  // namespace vantorel::platform
