// The platform layer on Windows: only the wide (W) functions, UTF-8 outside this file.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/fault.h"
#include "platform/platform.h"
#include "platform/primitives.h"
#include "platform/time_stamps.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <utility>

namespace vantorel::platform {

using detail::Fail;
using detail::Quote;

namespace {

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

// The name the system takes beyond MAX_PATH: an absolute path in its long form
// ("\\?\C:\..." or "\\?\UNC\server\share\..."), which takes no "." or ".." and only
// backslashes. Short paths go as they are, so that everything else behaves as before.
std::wstring Long(const fs::path& p)
{
    const std::wstring& name = p.native();
    if (name.size() < MAX_PATH - 12 || name.rfind(L"\\\\?\\", 0) == 0) return name;
    fs::path normal = p.lexically_normal();
    std::wstring s = normal.make_preferred().native();
    if (s.size() >= 3 && s[1] == L':' && s[2] == L'\\') return L"\\\\?\\" + s;
    if (s.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + s.substr(2);
    return name;
}

struct FindCloser {
    void operator()(HANDLE h) const { FindClose(h); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

// FindFirstFileExW over a folder's entries: 0 with find set, 0 with find empty for a folder
// without entries, or the error.
DWORD FindFirst(const fs::path& folder, WIN32_FIND_DATAW& data, FindHandle& find)
{
    HANDLE h = FindFirstFileExW(Long(folder / L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h != INVALID_HANDLE_VALUE) {
        find.reset(h);
        return 0;
    }
    const DWORD error = GetLastError();
    // An empty drive root has no "." and ".."; anything else that is not found is a missing folder.
    if (error == ERROR_FILE_NOT_FOUND) {
        const DWORD attributes = GetFileAttributesW(Long(folder).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
        return ERROR_PATH_NOT_FOUND;
    }
    return error;
}

bool IsDotName(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// DeleteFileW or RemoveDirectoryW, clearing a read-only attribute that would refuse it.
bool DeleteEntry(const fs::path& p, bool directory)
{
    const std::wstring name = Long(p);
    const auto remove = [&] { return directory ? RemoveDirectoryW(name.c_str()) : DeleteFileW(name.c_str()); };
    if (remove()) return true;
    DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(name.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        if (remove()) return true;
        error = GetLastError();
        SetFileAttributesW(name.c_str(), attributes);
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

bool SameVolume(const fs::path& a, const fs::path& b)
{
    struct Volume {
        std::wstring root;
        DWORD serial = 0;
        bool hasSerial = false;
    };
    const auto volumeOf = [](const fs::path& p) {
        fs::path at = Normal(p);
        while (GetFileAttributesW(Long(at).c_str()) == INVALID_FILE_ATTRIBUTES && at.has_relative_path()) {
            at = at.parent_path();
        }
        std::wstring root(at.native().size() + MAX_PATH + 2, L'\0');
        if (!GetVolumePathNameW(Long(at).c_str(), root.data(), static_cast<DWORD>(root.size()))) {
            Fail("Cannot find the volume of " + Quote(p), GetLastError());
        }
        root.resize(wcslen(root.c_str()));
        // A long form asked gives a long form back: the same volume by either name.
        if (root.rfind(L"\\\\?\\UNC\\", 0) == 0) root = L"\\\\" + root.substr(8);
        else if (root.rfind(L"\\\\?\\", 0) == 0) root = root.substr(4);
        Volume v{root};
        v.hasSerial = GetVolumeInformationW(root.c_str(), nullptr, 0, &v.serial, nullptr, nullptr, nullptr, 0) != 0;
        return v;
    };
    const Volume va = volumeOf(a), vb = volumeOf(b);
    // Both must agree: Wine answers 'same device' by the Linux file system behind a drive letter,
    // so a rename across drive letters can succeed or fail by accident.
    if (!detail::SameName(va.root, vb.root)) return false;
    return !(va.hasSerial && vb.hasSerial) || va.serial == vb.serial;
}

// --- File primitives (beneath moves.cpp and create_folders.cpp) --------------------------

namespace detail {

const int kErrorExists = ERROR_ALREADY_EXISTS;
const int kErrorNotDirectory = ERROR_DIRECTORY;
const int kErrorOtherVolume = ERROR_NOT_SAME_DEVICE;
const std::uint32_t kPrivateFolderAttributes = FILE_ATTRIBUTE_DIRECTORY;

bool IsNotFound(int error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool SameName(const fs::path& a, const fs::path& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

namespace {

// One name for "taken", whichever call said it.
int Taken(DWORD error)
{
    return error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : static_cast<int>(error);
}

void Describe(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, Entry& entry)
{
    // Junctions and symbolic links are links whatever they point to; they are never entered.
    const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        entry.kind = Kind::Link;
        entry.linkToDirectory = directory;
    } else {
        entry.kind = directory ? Kind::Directory : Kind::File;
    }
    entry.size = (std::uint64_t{sizeHigh} << 32) | sizeLow;
    entry.attributes = attributes;
}

}  // namespace

int Inspect(const fs::path& path, Entry& out)
{
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(Long(path).c_str(), GetFileExInfoStandard, &info)) return static_cast<int>(GetLastError());
    out = {};
    Describe(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, out);
    return 0;
}

// The listing carries kinds, sizes and attributes, so details cost nothing here.
int ListFolder(const fs::path& folder, std::vector<Entry>& out, bool /*details*/)
{
    out.clear();
    WIN32_FIND_DATAW data{};
    FindHandle find;
    if (const DWORD error = FindFirst(folder, data, find)) return static_cast<int>(error);
    if (!find) return 0;
    do {
        if (IsDotName(data.cFileName)) continue;
        Entry entry;
        entry.name = data.cFileName;
        Describe(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, entry);
        out.push_back(std::move(entry));
    } while (FindNextFileW(find.get(), &data));
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

int ListFolder(const fs::path::string_type& folder, std::vector<Entry>& out, bool fileSizes)
{
    return ListFolder(fs::path(folder), out, fileSizes);
}

// The result of an operation the seam was told of.
static int Done(bool ok)
{
    const int error = ok ? 0 : static_cast<int>(GetLastError());
    fault::After(error);
    return error;
}

int CreateFolder(const fs::path& folder, bool /*ownerOnly*/)
{
    if (const int error = fault::Before(fault::Operation::CreateFolder, folder)) return error;
    return Done(CreateDirectoryW(Long(folder).c_str(), nullptr));
}

// The system's copy calls back between chunks: the heartbeat lets a window answer meanwhile.
DWORD CALLBACK CopyProgress(LARGE_INTEGER total, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
                            HANDLE, HANDLE, LPVOID)
{
    ReportCopiedBytes(static_cast<std::uint64_t>(transferred.QuadPart), static_cast<std::uint64_t>(total.QuadPart));
    return PROGRESS_CONTINUE;
}

namespace {

// A copy's bytes on the disk before anything of its source goes: the system's copy leaves them
// in its cache. A read-only copy is opened for the flush for a moment without that attribute.
int Flush(const fs::path& file)
{
    const std::wstring name = Long(file);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetFileAttributesW(name.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
        return static_cast<int>(GetLastError());
    }
    DWORD error = 0;
    {
        Handle h = Own(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h) {
            error = GetLastError();
        } else if (!FlushFileBuffers(h.get())) {
            error = GetLastError();
        }
    }
    if (readOnly && !SetFileAttributesW(name.c_str(), attributes) && error == 0) error = GetLastError();
    return static_cast<int>(error);
}

}  // namespace

int CopyOneFile(const fs::path& from, const fs::path& to)
{
    if (const int error = fault::Before(fault::Operation::Copy, from, to)) return error;
    if (!CopyFileExW(Long(from).c_str(), Long(to).c_str(), CopyProgress, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS)) {
        const int error = Taken(GetLastError());
        // What was written stays for the caller to remove; a name taken before is not ours.
        fault::After(error == ERROR_ALREADY_EXISTS || GetFileAttributesW(Long(to).c_str()) == INVALID_FILE_ATTRIBUTES
                         ? error
                         : 0);
        return error;
    }
    fault::After(0);
    // The system writes the whole file in one call; a failing write is reported at its end.
    if (const int error = fault::Before(fault::Operation::Write)) return error;
    return Flush(to);
}

int Remove(const fs::path& path, Kind kind)
{
    if (const int error = fault::Before(fault::Operation::Delete, path)) return error;
    return Done(DeleteEntry(path, kind == Kind::Directory));
}

int RenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (const int error = fault::Before(fault::Operation::Rename, from, to)) return error;
    // MoveFileExW would take a name that differs only in case, the item's own among them.
    int error = 0;
    if (GetFileAttributesW(Long(to).c_str()) != INVALID_FILE_ATTRIBUTES) {
        error = ERROR_ALREADY_EXISTS;
    } else if (const auto looked = static_cast<int>(GetLastError()); !IsNotFound(looked)) {
        error = looked;
    } else if (!MoveFileExW(Long(from).c_str(), Long(to).c_str(), 0)) {
        error = Taken(GetLastError());
    }
    fault::After(error);
    return error;
}

// Wine decides "same device" by the Linux file system behind a drive letter and may answer a
// rename across drive letters with a misleading "access denied": the volumes are compared first.
//
// Asking for a volume costs several calls (and under Wine, lookups of every folder on the way),
// while a run moves item after item from one folder into one other. An item that is no mount
// point of its own lies on its folder's volume, and a name not made yet on its parent's, so the
// answer for the last pair of folders is kept. Should a drive be remounted in between, a wrong
// "same" only makes the rename fail, and a wrong "other" only makes the move copy.
int RenameWithinVolume(const fs::path& from, const fs::path& to, const Entry* source)
{
    static thread_local struct {
        fs::path from, to;
        bool same = false;
    } last;
    try {
        const DWORD attributes = source ? source->attributes : GetFileAttributesW(Long(from).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            if (!SameVolume(from, to)) return ERROR_NOT_SAME_DEVICE;
        } else {
            const fs::path fromFolder = Normal(from).parent_path(), toFolder = Normal(to).parent_path();
            if (last.from.empty() || last.from != fromFolder || last.to != toFolder) {
                last.from.clear();
                last.same = SameVolume(fromFolder, toFolder);
                last.from = fromFolder;
                last.to = toFolder;
            }
            if (!last.same) return ERROR_NOT_SAME_DEVICE;
        }
    } catch (const SystemError& e) {
        return e.code();
    }
    return RenameNoReplace(from, to);
}

int ApplyFolderAttributes(const fs::path& folder, std::uint32_t attributes)
{
    if (const int error = fault::Before(fault::Operation::Attributes, folder)) return error;
    constexpr DWORD kCopied = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    return Done(SetFileAttributesW(Long(folder).c_str(), attributes & kCopied));
}

int SyncFolder(const fs::path& /*folder*/)
{
    return 0;
}

// --- Whole files --------------------------------------------------------------------------

const char* const kTemporaryPrefix = "";

OpenFile::~OpenFile()
{
    if (handle) CloseHandle(handle);
}

int OpenFile::Close()
{
    const HANDLE was = std::exchange(handle, nullptr);
    return was && !CloseHandle(was) ? static_cast<int>(GetLastError()) : 0;
}

int OpenToRead(const fs::path& file, OpenFile& out, bool& regular, std::uint64_t& size)
{
    Handle h = Own(CreateFileW(Long(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) return static_cast<int>(GetLastError());
    out.handle = h.release();
    // A name such as NUL, CON or \\.\pipe\x opens a device or a pipe, which may never end.
    regular = GetFileType(out.handle) == FILE_TYPE_DISK;
    if (!regular) return 0;
    LARGE_INTEGER bytes{};
    if (!GetFileSizeEx(out.handle, &bytes)) return static_cast<int>(GetLastError());
    size = static_cast<std::uint64_t>(bytes.QuadPart);
    return 0;
}

int ReadSome(OpenFile& file, char* buffer, std::size_t want, std::size_t& got)
{
    DWORD read = 0;
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(want, 1u << 30));
    if (!ReadFile(file.handle, buffer, ask, &read, nullptr)) return static_cast<int>(GetLastError());
    got = read;
    return 0;
}

int CreateNewFile(const fs::path& file, OpenFile& out)
{
    Handle h = Own(CreateFileW(Long(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return Taken(GetLastError());
    out.handle = h.release();
    return 0;
}

int WriteBytes(OpenFile& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(file.handle, bytes.data(), chunk, &written, nullptr)) return static_cast<int>(GetLastError());
        bytes.remove_prefix(written);
    }
    return 0;
}

int FlushToDisk(OpenFile& file)
{
    return FlushFileBuffers(file.handle) ? 0 : static_cast<int>(GetLastError());
}

int RenameReplacing(const fs::path& from, const fs::path& to)
{
    return MoveFileExW(Long(from).c_str(), Long(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : static_cast<int>(GetLastError());
}

void FlushFolder(const fs::path& /*folder*/) noexcept
{
    // MOVEFILE_WRITE_THROUGH has already waited for the rename.
}

void DiscardFile(const fs::path& file) noexcept
{
    DeleteFileW(Long(file).c_str());
}

unsigned long ProcessId()
{
    return GetCurrentProcessId();
}

int OpenForReading(const fs::path& file, std::intptr_t& handle)
{
    const HANDLE h = CreateFileW(Long(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    handle = reinterpret_cast<std::intptr_t>(h);
    return 0;
}

int ReadSome(std::intptr_t handle, char* buffer, std::size_t size, std::size_t& read)
{
    DWORD got = 0;
    const DWORD want = size > (1u << 30) ? DWORD{1u << 30} : static_cast<DWORD>(size);
    if (!ReadFile(reinterpret_cast<HANDLE>(handle), buffer, want, &got, nullptr)) return static_cast<int>(GetLastError());
    read = got;
    return 0;
}

void CloseFile(std::intptr_t handle)
{
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace detail

}  // namespace vantorel::platform
