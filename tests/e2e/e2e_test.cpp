// The real vantorel.exe, started as a user would start it, with its real dialogs answered by a
// robot: the refusal without administrator rights, and a clean-up run from start to finish and
// back through the system menu's restore.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "ui/cleanup_tools.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vantorel::platform::Narrow;

fs::path ExePath()
{
    // The build hands us the Linux path; Wine shows the Linux root as drive Z:.
    std::string p = "Z:" + std::string(VANTOREL_EXE_UNIX);
    for (char& c : p)
        if (c == '/') c = '\\';
    return fs::path(vantorel::platform::Widen(p));
}

struct Process {
    PROCESS_INFORMATION pi{};
    ~Process()
    {
        if (pi.hProcess) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 99);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
    DWORD Wait(DWORD ms = 30000) const
    {
        if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) return 0xFFFFFFFF;
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
};

// Starts the exe; with limited set, under the limited token linked to ours (Wine reports every
// process as elevated, and this is how a non-elevated start is made there).
bool Start(Process& p, bool limited)
{
    std::wstring cmd = L"\"" + ExePath().wstring() + L"\"";
    STARTUPINFOW si{sizeof(si)};
    if (!limited)
        return CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &p.pi) != FALSE;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, &token))
        return false;
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    const bool ok = GetTokenInformation(token, TokenLinkedToken, &linked, sizeof(linked), &size) &&
                    CreateProcessAsUserW(linked.LinkedToken, nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &si, &p.pi);
    if (linked.LinkedToken) CloseHandle(linked.LinkedToken);
    CloseHandle(token);
    return ok;
}

struct Found {
    HWND hwnd = nullptr;
    std::string text;
};

// Waits for a visible top-level window of the process with the given class (checking at least
// once, also with no time left).
HWND WaitForWindowOf(const Process& p, const wchar_t* className, std::chrono::milliseconds budget = 20s)
{
    const auto end = std::chrono::steady_clock::now() + budget;
    do {
        HWND h = nullptr;
        while ((h = FindWindowExW(nullptr, h, className, nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == p.pi.dwProcessId && IsWindowVisible(h)) return h;
        }
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
}

// Waits for a dialog (#32770) of the process and reads its message text.
Found WaitForDialog(const Process& p)
{
    HWND h = WaitForWindowOf(p, L"#32770");
    if (!h) return {};
    wchar_t text[1024] = {};
    GetDlgItemTextW(h, 0xFFFF, text, 1024);
    return {h, Narrow(text)};
}

void Press(const Found& dialog, int id)
{
    PostMessageW(dialog.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog.hwnd, id)));
    // Give the dialog time to go away before the next one is looked for.
    for (int i = 0; i < 100 && IsWindow(dialog.hwnd) && IsWindowVisible(dialog.hwnd); ++i)
        std::this_thread::sleep_for(20ms);
}

HWND MainWindowOf(const Process& p) { return WaitForWindowOf(p, L"TVantorelForm"); }

std::string ReadAll(const fs::path& f)
{
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(EndToEnd, WithoutAdministratorRightsTheToolRefusesAndExitsWithOne)
{
    // A profile on the Desktop must not be offered: the refusal comes first.
    const fs::path desktop = vantorel::platform::DesktopFolder();
    ASSERT_FALSE(desktop.empty());
    std::ofstream(desktop / "UADSystemProfile.txt") << "UAD Raw Distortion: Authorized\r\n";

    Process p;
    ASSERT_TRUE(Start(p, true));
    const Found box = WaitForDialog(p);
    ASSERT_NE(box.hwnd, nullptr) << "no message box";
    EXPECT_EQ(box.text, "This tool must be run as Administrator.");
    EXPECT_NE(GetDlgItem(box.hwnd, IDOK), nullptr);
    Press(box, IDOK);
    EXPECT_EQ(p.Wait(), 1u);
    fs::remove(desktop / "UADSystemProfile.txt");
}

// The first visible edit field below a window, at any depth (the folder chooser nests its own).
HWND FirstVisibleEdit(HWND parent)
{
    HWND found = nullptr;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM lp) -> BOOL {
            wchar_t cls[32] = {};
            GetClassNameW(child, cls, 32);
            if (_wcsicmp(cls, L"Edit") != 0 || !IsWindowVisible(child)) return TRUE;
            *reinterpret_cast<HWND*>(lp) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(EndToEnd, CleanUpFromTheDesktopPromptToTheLogAndBack)
{
    const fs::path desktop = vantorel::platform::DesktopFolder();
    ASSERT_FALSE(desktop.empty());
    const fs::path vst3 = L"C:\\Program Files\\Common Files\\VST3\\Universal Audio";
    const fs::path vst2 = L"C:\\Program Files\\Steinberg\\VSTPlugins\\Universal Audio";
    fs::create_directories(vst3 / "UAD Pultec EQP-1A.vst3" / "Contents");
    std::ofstream(vst3 / "UAD Pultec EQP-1A.vst3" / "Contents" / "plugin.bin") << "licensed";
    fs::create_directories(vst3 / "UAD Neve 1073.vst3" / "Contents");
    std::ofstream(vst3 / "UAD Neve 1073.vst3" / "Contents" / "plugin.bin") << "demo";
    fs::create_directories(vst2);
    std::ofstream(vst2 / "UAD Neve 1073(m).dll") << "demo mono";
    std::ofstream(desktop / "UADSystemProfile.txt")
        << "UAD Pultec Passive EQ Collection: Authorized\r\nUAD Neve 1073 Preamp and EQ Collection: Demo\r\n";
    for (const auto& e : fs::directory_iterator(desktop))
        if (e.path().filename().wstring().rfind(L"UAD_Removed_Plugins_", 0) == 0) fs::remove_all(e.path());

    Process p;
    ASSERT_TRUE(Start(p, false));
    Found prompt = WaitForDialog(p);
    ASSERT_NE(prompt.hwnd, nullptr);
    EXPECT_EQ(prompt.text, "UADSystemProfile.txt found on Desktop.\nDo you want it to be loaded?");
    Press(prompt, IDYES);

    HWND main = MainWindowOf(p);
    ASSERT_NE(main, nullptr);
    HWND clean = nullptr;
    for (HWND c = FindWindowExW(main, nullptr, L"Button", nullptr); c; c = FindWindowExW(main, c, L"Button", nullptr)) {
        wchar_t text[64] = {};
        GetWindowTextW(c, text, 64);
        if (std::wstring(text) == L"Clean up Plug-ins") clean = c;
    }
    ASSERT_NE(clean, nullptr);
    EXPECT_TRUE(IsWindowEnabled(clean));
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(clean), BN_CLICKED), reinterpret_cast<LPARAM>(clean));

    Found confirm = WaitForDialog(p);
    ASSERT_NE(confirm.hwnd, nullptr);
    EXPECT_EQ(confirm.text, "Do you really want to clean up UAD Plugins?");
    Press(confirm, IDYES);
    Found finished = WaitForDialog(p);
    ASSERT_NE(finished.hwnd, nullptr);
    EXPECT_EQ(finished.text, "Clean up finished!");
    EXPECT_NE(GetDlgItem(finished.hwnd, IDOK), nullptr);
    EXPECT_EQ(GetDlgItem(finished.hwnd, IDNO), nullptr);
    Press(finished, IDOK);

    // The log is the run's last act; wait for it, then close the program.
    fs::path removal;
    for (int i = 0; i < 200 && removal.empty(); ++i) {
        for (const auto& e : fs::directory_iterator(desktop))
            if (e.path().filename().wstring().rfind(L"UAD_Removed_Plugins_", 0) == 0) removal = e.path();
        if (removal.empty()) std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(removal.empty());
    fs::path log;
    for (int i = 0; i < 200 && log.empty(); ++i) {
        for (const auto& e : fs::directory_iterator(removal))
            if (e.path().extension() == ".log") log = e.path();
        if (log.empty()) std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(log.empty());

    EXPECT_TRUE(fs::exists(vst3 / "UAD Pultec EQP-1A.vst3" / "Contents" / "plugin.bin"));
    EXPECT_FALSE(fs::exists(vst3 / "UAD Neve 1073.vst3"));
    EXPECT_FALSE(fs::exists(vst2 / "UAD Neve 1073(m).dll"));
    EXPECT_EQ(ReadAll(removal / "VST3" / "Universal Audio" / "UAD Neve 1073.vst3" / "Contents" / "plugin.bin"), "demo");
    EXPECT_EQ(ReadAll(removal / "VST" / "Universal Audio" / "UAD Neve 1073(m).dll"), "demo mono");
    const std::string text = ReadAll(log);
    EXPECT_NE(text.find(" - Removing   UAD Neve 1073\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" - Processing UAD Pultec EQP-1A\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 18), "Cleanup finished\r\n");

    // Back through the system menu: the folder chooser, then the summary, and every item is
    // where it was.
    // Another process cannot read the window's system menu; the GUI tests check its items.
    PostMessageW(main, WM_SYSCOMMAND, vantorel::kRestoreCommand, 0);
    Found chooser = WaitForDialog(p);
    ASSERT_NE(chooser.hwnd, nullptr) << "no folder chooser";
    wchar_t title[128] = {};
    GetWindowTextW(chooser.hwnd, title, 128);
    EXPECT_EQ(std::wstring(title), L"Restore removed plug-ins");
    // It says what it does: its button restores.
    wchar_t ok[64] = {};
    GetDlgItemTextW(chooser.hwnd, IDOK, ok, 64);
    EXPECT_EQ(std::wstring(ok), L"Restore");
    HWND edit = FirstVisibleEdit(chooser.hwnd);
    ASSERT_NE(edit, nullptr);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(removal.wstring().c_str()));
    Press(chooser, IDOK);
    Found summary = WaitForDialog(p);
    ASSERT_NE(summary.hwnd, nullptr) << "no summary after the restore";
    EXPECT_EQ(summary.text.substr(0, summary.text.find('\n')), "2 of 2 items restored.") << summary.text;
    Press(summary, IDOK);
    EXPECT_EQ(ReadAll(vst3 / "UAD Neve 1073.vst3" / "Contents" / "plugin.bin"), "demo");
    EXPECT_EQ(ReadAll(vst2 / "UAD Neve 1073(m).dll"), "demo mono");
    EXPECT_FALSE(fs::exists(removal / "VST3" / "Universal Audio" / "UAD Neve 1073.vst3"));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(), 0u);

    fs::remove_all(removal);
    fs::remove_all(vst3);
    fs::remove_all(vst2);
    fs::remove(desktop / "UADSystemProfile.txt");
}

}  // namespace
