// The Windows host of the scheduled re-clean: Task Scheduler 2.0, folders that only
// administrators can write to, the Application event log.
#include "platform/schedule.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <oleauto.h>
#include <taskschd.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/fault.h"
#include "platform/primitives.h"

namespace vantorel::platform {

namespace {

using detail::Fail;
using detail::Quote;
using detail::Refuse;

// Owned by Administrators; SYSTEM and Administrators may do everything, Users read and run, and
// nothing is inherited from the folder above, which may let users write.
constexpr wchar_t kProtectedSddl[] = L"O:BAG:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

// Turns the protected rules into a descriptor once per object and lends a SECURITY_ATTRIBUTES that
// points at it. LocalFree releases the descriptor when the object dies, so copying is deleted to
// keep a single owner, and a pointer from get() is valid only while the object lives.
class SecurityAttributes {
public:
    SecurityAttributes()
    {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedSddl, SDDL_REVISION_1, &descriptor_, nullptr))
            Fail("Cannot make the access rules of the re-clean's folders", static_cast<int>(GetLastError()));
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = descriptor_;
        // Handles made with these attributes are not passed on to child processes.
        attributes_.bInheritHandle = FALSE;
    }
    ~SecurityAttributes() { LocalFree(descriptor_); }
    SecurityAttributes(const SecurityAttributes&) = delete;
    SecurityAttributes& operator=(const SecurityAttributes&) = delete;
    SECURITY_ATTRIBUTES* get() { return &attributes_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// Checks for both null and INVALID_HANDLE_VALUE because the UniqueHandles here keep whatever
// CreateFileW returned. A failed open leaves INVALID_HANDLE_VALUE inside a non-null unique_ptr, so
// the deleter still runs and must skip it.
struct HandleCloser {
    void operator()(HANDLE h) const noexcept
    {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// A null SID is answered false before the system is asked.
bool IsSid(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return sid && IsWellKnownSid(sid, type);
}

bool IsTrustedInstaller(PSID sid)
{
    wchar_t* text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text)) return false;
    // The SID is compared by its string form against one fixed string. The string is freed after
    // the comparison; when conversion fails, nothing was allocated and false is returned.
    const bool same = std::wstring_view(text) == L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    LocalFree(text);
    return same;
}

// A SID counts as administration when it is any one of the three accounts tested.
bool IsAdministration(PSID sid)
{
    return IsSid(sid, WinBuiltinAdministratorsSid) || IsSid(sid, WinLocalSystemSid) || IsTrustedInstaller(sid);
}

// True when only Administrators, SYSTEM and TrustedInstaller own the folder or may change what
// it holds. Entries that apply only to what is created inside do not count: only those three
// can create anything there, and the files we write carry rules of their own.
bool OnlyAdministrationWrites(HANDLE folder)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Any failure to read the rules gives false, so a folder whose rules cannot be read is treated
    // as one that others may change.
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    // The owner and dacl pointers point into this descriptor, so it is kept alive until the
    // function returns and is freed on every path.
    std::unique_ptr<void, decltype(&LocalFree)> release(descriptor, &LocalFree);
    if (!IsAdministration(owner) || !dacl) return false;  // no list at all lets everyone in
    constexpr ACCESS_MASK kChanges = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                     FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                     GENERIC_ALL | MAXIMUM_ALLOWED;
    // For example, an allow entry for Users with FILE_WRITE_DATA makes the answer false, while the
    // same entry marked INHERIT_ONLY_ACE is skipped.
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) return false;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;  // denials and audits take nothing away from us
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        // The SID is stored inline in the entry, starting at SidStart, so that field's address is
        // the SID itself.
        if ((allowed->Mask & kChanges) && !IsAdministration(const_cast<DWORD*>(&allowed->SidStart))) return false;
    }
    return true;
}

// KF_FLAG_DONT_VERIFY returns the path even when the folder does not exist yet. The returned
// string is freed with CoTaskMemFree on both the failure path and the success path, and the result
// is a fixed subfolder beneath the known folder.
fs::path KnownFolder(REFKNOWNFOLDERID id, const char* what)
{
    wchar_t* path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    if (FAILED(hr) || !path) {
        CoTaskMemFree(path);
        Fail(std::string("Cannot find the folder ") + what, static_cast<int>(hr));
    }
    fs::path folder(path);
    CoTaskMemFree(path);
    return folder / L"Vantorel";
}

// When SystemErrorText has no message, it returns its fallback "Error <n>". That prefix is
// detected and the hex code is returned alone; otherwise the message is followed by the code in
// parentheses.
std::string HresultText(HRESULT hr)
{
    char code[16];
    // The HRESULT is cast to unsigned so a failure code, which has the high bit set, prints as
    // eight upper-case hex digits instead of a negative number.
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    const std::string text = SystemErrorText(static_cast<int>(hr));
    return text.rfind("Error ", 0) == 0 ? std::string(code) : text + " (" + code + ")";
}

[[noreturn]] void FailCom(const std::string& context, HRESULT hr)
{
    // The exception carries the HRESULT itself as its code, not a Win32 error.
    throw SystemError(context + ": " + HresultText(hr), static_cast<int>(hr));
}

// Holds one COM reference and releases it once, on destruction. out() hands the raw slot to a
// creating call without releasing what is already there, so each use here is on an empty pointer.
// Copies are deleted so the reference cannot be released twice.
template <class T>
struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr()
    {
        if (p) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// Owns one BSTR. The conversion operator lets a temporary such as Bstr(Widen(path)) be passed
// straight to a COM call; it lives until the end of the full expression and so outlasts the call.
class Bstr {
public:
    explicit Bstr(const std::wstring& s) : b_(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
    Bstr() = default;
    ~Bstr() { SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return b_; }
    BSTR* out() { return &b_; }

private:
    BSTR b_ = nullptr;
};

// COM on this thread for one call: a window's thread has it already (in its own mode), which
// is fine.
class ComScope {
public:
    // Only a successful CoInitializeEx is balanced. S_FALSE (already initialised in the same mode)
    // counts as success and is undone, while RPC_E_CHANGED_MODE is a failure and leaves the
    // thread's COM as it was.
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT hr_;
};

class Scheduler {
public:
    // Each Scheduler makes and connects its own service object. Four empty VARIANTs connect to the
    // local machine as the current user.
    Scheduler()
    {
        HRESULT hr = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                      reinterpret_cast<void**>(service_.out()));
        if (FAILED(hr)) FailCom("Cannot reach the Task Scheduler", hr);
        VARIANT none;
        VariantInit(&none);
        hr = service_->Connect(none, none, none, none);
        if (FAILED(hr)) FailCom("Cannot connect to the Task Scheduler", hr);
    }

    // The folder, or nothing when it does not exist.
    bool Folder(const std::string& path, ComPtr<ITaskFolder>& folder)
    {
        const HRESULT hr = service_->GetFolder(Bstr(Widen(path)), folder.out());
        if (SUCCEEDED(hr)) return true;
        // A missing folder is the only failure answered with false; any other failure throws.
        if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
            return false;
        FailCom("Cannot open the Task Scheduler's folder " + path, hr);
    }

    void Root(ComPtr<ITaskFolder>& root)
    {
        // A single backslash names the scheduler's root folder.
        const HRESULT hr = service_->GetFolder(Bstr(L"\\"), root.out());
        if (FAILED(hr)) FailCom("Cannot open the Task Scheduler's root folder", hr);
    }

private:
    ComPtr<ITaskService> service_;
};

// Uses the same two codes that Folder treats as absent, applied here to tasks.
bool NotFound(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// Each task method opens its own COM scope and scheduler connection, so no COM state survives
// between calls. The file methods act directly on the paths they are given and check the fault
// seam before the step it covers.
class Win32ScheduleHost final : public ScheduleHost {
public:
    bool Elevated() override { return IsElevated(); }

    fs::path RunningProgram() override
    {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (n == 0) Fail("Cannot tell where this program lies", static_cast<int>(GetLastError()));
            if (n < path.size()) return fs::path(path.substr(0, n));
            // A result equal to the buffer size means the name was cut short, so the buffer
            // doubles until it fits: 260, then 520, then 1040 characters.
            path.resize(path.size() * 2);
        }
    }

    fs::path ProgramFolder() override { return KnownFolder(FOLDERID_ProgramFiles, "for programs"); }
    fs::path DataFolder() override { return KnownFolder(FOLDERID_ProgramData, "for programs' data"); }

    std::string UserId() override
    {
        // The token's user, as DOMAIN\user: the same account whether or not this run is elevated.
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            Fail("Cannot tell who is logged on", static_cast<int>(GetLastError()));
        UniqueHandle owned(token);
        DWORD size = 0;
        // This first call only asks for the size and is expected to fail. The buffer has at least
        // one byte so that data() is valid even if no size came back.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size ? size : 1);
        if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
            Fail("Cannot tell who is logged on", static_cast<int>(GetLastError()));
        PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        DWORD nameSize = 0, domainSize = 0;
        SID_NAME_USE use{};
        // The sizing call reports lengths that include the terminator. After the real call
        // succeeds, the counts exclude it, so the resizes below drop that trailing zero.
        LookupAccountSidW(nullptr, sid, nullptr, &nameSize, nullptr, &domainSize, &use);
        std::wstring name(nameSize ? nameSize : 1, L'\0'), domain(domainSize ? domainSize : 1, L'\0');
        if (!LookupAccountSidW(nullptr, sid, name.data(), &nameSize, domain.data(), &domainSize, &use))
            Fail("Cannot tell who is logged on", static_cast<int>(GetLastError()));
        name.resize(nameSize);
        domain.resize(domainSize);
        // An account without a domain is returned as the bare user name.
        return Narrow(domain.empty() ? name : domain + L"\\" + name);
    }

    LocalTime Now() override { return platform::Now(); }

    void MakeProtectedFolder(const fs::path& folder) override
    {
        const std::string context = "Cannot make " + Quote(folder) + " a folder only administrators can change";
        if (const int error = fault::Before(fault::Operation::CreateFolder)) Fail(context, error);
        SecurityAttributes sa;
        // A new folder receives the protected rules when it is created, so it never exists with
        // inherited ones.
        if (CreateDirectoryW(folder.c_str(), sa.get())) return;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) Fail(context, static_cast<int>(error));
        // What is there already: never followed if it is a link, and used only if nobody but the
        // administration can change it.
        UniqueHandle h(CreateFileW(folder.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all. Failure is
        // tested against INVALID_HANDLE_VALUE because that is the value the handle keeps.
        if (h.get() == INVALID_HANDLE_VALUE) Fail(context, static_cast<int>(GetLastError()));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(h.get(), &info)) Fail(context, static_cast<int>(GetLastError()));
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            Refuse(context, "it is a link to another place; remove it and try again");
        if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) Refuse(context, "it is a file, not a folder");
        // The link and file checks come first, so the access rules are read only from a real
        // folder.
        if (!OnlyAdministrationWrites(h.get()))
            Refuse(context, "it exists already and others than administrators may change it; remove it and try again");
    }

    void WriteProtectedFile(const fs::path& file, std::string_view bytes) override
    {
        const std::string context = "Cannot write " + Quote(file);
        // The new contents are written beside the target under a fixed suffix, so the final move
        // stays within one folder.
        const fs::path fresh(file.native() + L".vantorel-new");
        // A leftover of an earlier attempt, or whatever lies there: a link goes, not its target.
        if (!DeleteFileW(fresh.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            Fail("Cannot remove " + Quote(fresh), static_cast<int>(GetLastError()));
        if (const int error = fault::Before(fault::Operation::Write)) Fail(context, error);
        SecurityAttributes sa;
        // CREATE_NEW never opens anything that is there, link or not.
        UniqueHandle h(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, sa.get(), CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (h.get() == INVALID_HANDLE_VALUE) Fail(context, static_cast<int>(GetLastError()));
        // The handle is closed before the delete, because the file was opened with no sharing, and
        // then the failure is thrown.
        auto discard = [&](DWORD error) {
            h.reset();
            DeleteFileW(fresh.c_str());
            Fail(context, static_cast<int>(error));
        };
        std::size_t done = 0;
        while (done < bytes.size()) {
            // Writes go in chunks of at most 1 MiB, so each length fits a DWORD.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            DWORD written = 0;
            // A write that reports zero bytes is treated as a failure so the loop cannot spin
            // forever.
            if (!WriteFile(h.get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
                discard(GetLastError());
            done += written;
        }
        if (!FlushFileBuffers(h.get())) discard(GetLastError());
        // Closed before the move, since a handle opened without sharing would block the rename.
        h.reset();
        // A fault injected here still removes the finished new file, so nothing is left behind.
        if (const int error = fault::Before(fault::Operation::Rename)) {
            DeleteFileW(fresh.c_str());
            Fail(context, error);
        }
        // Replaces the name, never writes through it: a link at the name is replaced itself.
        if (!MoveFileExW(fresh.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const DWORD error = GetLastError();
            DeleteFileW(fresh.c_str());
            Fail(context, static_cast<int>(error));
        }
    }

    void RemoveFile(const fs::path& file) override
    {
        if (const int error = fault::Before(fault::Operation::Delete)) Fail("Cannot remove " + Quote(file), error);
        // A file that is already gone counts as removed.
        if (!DeleteFileW(file.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
            GetLastError() != ERROR_PATH_NOT_FOUND)
            Fail("Cannot remove " + Quote(file), static_cast<int>(GetLastError()));
    }

    bool RemoveFolderIfEmpty(const fs::path& folder) override
    {
        if (const int error = fault::Before(fault::Operation::Delete)) Fail("Cannot remove " + Quote(folder), error);
        if (RemoveDirectoryW(folder.c_str())) return true;
        const DWORD error = GetLastError();
        // A folder that is already gone counts as removed; a folder that still holds something
        // gives false instead of an error.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        if (error == ERROR_DIR_NOT_EMPTY) return false;
        Fail("Cannot remove " + Quote(folder), static_cast<int>(error));
    }

    void RegisterTask(const std::string& folderPath, const std::string& name, const std::string& xml) override
    {
        ComScope com;
        Scheduler scheduler;
        ComPtr<ITaskFolder> folder;
        // When the folder is missing, it is created under the root using the full folder path. The
        // empty VARIANT passed as its security gives it default rules.
        if (!scheduler.Folder(folderPath, folder)) {
            ComPtr<ITaskFolder> root;
            scheduler.Root(root);
            VARIANT none;
            VariantInit(&none);
            const HRESULT hr = root->CreateFolder(Bstr(Widen(folderPath)), none, folder.out());
            if (FAILED(hr)) FailCom("Cannot make the Task Scheduler's folder " + folderPath, hr);
        }
        VARIANT none;
        VariantInit(&none);
        // TASK_CREATE_OR_UPDATE replaces a task of the same name, so registering twice updates the
        // task rather than failing.
        ComPtr<IRegisteredTask> task;
        // The principal comes from the XML: the logged-on user, with an interactive token.
        const HRESULT hr = folder->RegisterTask(Bstr(Widen(name)), Bstr(Widen(xml)), TASK_CREATE_OR_UPDATE, none,
                                                none, TASK_LOGON_INTERACTIVE_TOKEN, none, task.out());
        if (FAILED(hr)) FailCom("Cannot register the task \"" + folderPath + "\\" + name + "\"", hr);
    }

    TaskState QueryTask(const std::string& folderPath, const std::string& name) override
    {
        ComScope com;
        Scheduler scheduler;
        TaskState state;
        ComPtr<ITaskFolder> folder;
        // A missing folder or task returns a default TaskState whose exists is false.
        if (!scheduler.Folder(folderPath, folder)) return state;
        ComPtr<IRegisteredTask> task;
        const HRESULT hr = folder->GetTask(Bstr(Widen(name)), task.out());
        if (NotFound(hr)) return state;
        if (FAILED(hr)) FailCom("Cannot read the task \"" + folderPath + "\\" + name + "\"", hr);
        state.exists = true;
        LONG result = 0;
        // Each property is read on its own; a failed read leaves that field at its default and
        // does not fail the query.
        if (SUCCEEDED(task->get_LastTaskResult(&result))) state.lastResult = static_cast<std::int32_t>(result);
        // DATE counts days from the OLE epoch. Values at or below 1.0 are treated as never run,
        // and milliseconds are set to 0.
        DATE when = 0;
        SYSTEMTIME st{};
        // A task that never ran reports no time, or the scheduler's day zero.
        if (SUCCEEDED(task->get_LastRunTime(&when)) && when > 1.0 && VariantTimeToSystemTime(when, &st))
            state.lastRun = LocalTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0};
        Bstr xml;
        // A successful call can still return a null BSTR, which leaves definition empty.
        if (SUCCEEDED(task->get_Xml(xml.out())) && static_cast<BSTR>(xml))
            state.definition = Narrow(std::wstring_view(xml, SysStringLen(xml)));
        return state;
    }

    bool DeleteTask(const std::string& folderPath, const std::string& name) override
    {
        ComScope com;
        Scheduler scheduler;
        ComPtr<ITaskFolder> folder;
        if (!scheduler.Folder(folderPath, folder)) return false;
        HRESULT hr = folder->DeleteTask(Bstr(Widen(name)), 0);
        if (FAILED(hr) && !NotFound(hr)) FailCom("Cannot remove the task \"" + folderPath + "\\" + name + "\"", hr);
        // True only when this call removed the task; a task that was already gone gives false
        // without an error.
        const bool deleted = SUCCEEDED(hr);
        // The folder goes too once it holds nothing else; another task of ours would keep it.
        ComPtr<ITaskFolder> root;
        scheduler.Root(root);
        // The HRESULT is not checked, so the return value reflects only the task's deletion.
        root->DeleteFolder(Bstr(Widen(folderPath)), 0);
        return deleted;
    }
};

}  // namespace

ScheduleHost* SystemScheduleHost()
{
    // A function-local static, so there is one host for the whole process, built on first use.
    static Win32ScheduleHost host;
    return &host;
}

void ReportToEventLog(EventKind kind, std::string_view text)
{
    HANDLE source = RegisterEventSourceW(nullptr, L"Vantorel");
    // Without a source handle the report is dropped silently, since logging must not throw.
    if (!source) return;
    const std::wstring wide = Widen(text);
    const wchar_t* strings[] = {wide.c_str()};
    // Event id 2 is used for errors and 1 otherwise, with category 0 and the single text as the
    // only insertion string.
    ReportEventW(source, kind == EventKind::Error ? EVENTLOG_ERROR_TYPE : EVENTLOG_INFORMATION_TYPE, 0,
                 kind == EventKind::Error ? 2 : 1, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

}  // namespace vantorel::platform
