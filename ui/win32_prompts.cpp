/*
 * Puts the prompt interface onto Win32 message boxes and shell file dialogs, and keeps the prompts
 * in use replaceable. Every message prompt goes through Box, which makes the box task-modal. Every
 * file and folder chooser goes through RunFileDialog, which sets the dialog's options, title, file
 * name, extension and starting folder, then returns the chosen file-system path or nothing.
 * CurrentPrompts hands out the prompts installed with SetPrompts, or else the one Win32 set.
 */
#include "ui/prompts.h"

#include <shobjidl.h>
#include <shellapi.h>

#include "platform/platform.h"
#include "ui/com_ref.h"
#include "ui/input_box.h"

namespace vantorel {
namespace {

using platform::Narrow;
using platform::Widen;

int Box(HWND owner, const std::string& text, const wchar_t* title, UINT flags)
{
    // MB_TASKMODAL disables the thread's top-level windows even when owner is null; the result is
    // the pressed button's id, such as IDYES.
    return MessageBoxW(owner, Widen(text).c_str(), title, flags | MB_TASKMODAL);
}

// Sets the starting folder of a shell dialog; a folder the shell cannot parse is left to the dialog.
void StartIn(IFileDialog* dialog, const std::filesystem::path& folder)
{
    if (folder.empty()) return;
    ComRef<IShellItem> item;
    if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&item.p))))
        dialog->SetFolder(item.p);
}

std::optional<std::filesystem::path> ResultPath(IFileDialog* dialog)
{
    ComRef<IShellItem> item;
    // No result or no file-system path for it gives nothing; the shell-allocated name is copied
    // into the path before CoTaskMemFree releases it.
    if (FAILED(dialog->GetResult(&item.p))) return std::nullopt;
    PWSTR raw = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &raw))) return std::nullopt;
    std::filesystem::path result(raw);
    CoTaskMemFree(raw);
    return result;
}

std::optional<std::filesystem::path> RunFileDialog(HWND owner, const CLSID& clsid, const FileDialogSettings& s,
                                                   FILEOPENDIALOGOPTIONS extra, FILEOPENDIALOGOPTIONS removed)
{
    ComRef<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                reinterpret_cast<void**>(&dialog.p))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Extra options are added before removed ones are masked out, and the two forced flags come
    // last, so removed can never clear them. For example, OpenFile with mustExist false passes
    // FOS_FILEMUSTEXIST as removed, clearing it from the dialog's defaults.
    dialog->SetOptions(((options | extra) & ~removed) | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
    if (!s.title.empty()) dialog->SetTitle(Widen(s.title).c_str());
    if (!s.fileName.empty()) dialog->SetFileName(Widen(s.fileName).c_str());
    if (!s.defaultExtension.empty()) dialog->SetDefaultExtension(Widen(s.defaultExtension).c_str());
    StartIn(dialog.p, s.initialFolder);
    // Show also fails when the user cancels, so cancelling and an error both give nothing.
    if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled is no error
    return ResultPath(dialog.p);
}

class Win32PromptsImpl final : public Prompts {
public:
    void ShowMessage(HWND owner, const std::string& text) override
    {
        Box(owner, text, L"Vantorel", MB_OK | MB_ICONINFORMATION);
    }
    bool AskYesNo(HWND owner, const std::string& text) override
    {
        return Box(owner, text, L"Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    void ConfirmOk(HWND owner, const std::string& text) override
    {
        Box(owner, text, L"Confirm", MB_OK | MB_ICONQUESTION);
    }
    void ShowError(HWND owner, const std::string& text) override
    {
        Box(owner, text, L"Error", MB_OK | MB_ICONERROR);
    }
    std::optional<std::filesystem::path> OpenFile(HWND owner, const FileDialogSettings& s) override
    {
        const FILEOPENDIALOGOPTIONS mustExist = FOS_FILEMUSTEXIST;
        return RunFileDialog(owner, CLSID_FileOpenDialog, s, 0, s.mustExist ? 0 : mustExist);
    }
    std::optional<std::filesystem::path> SaveFile(HWND owner, const FileDialogSettings& s) override
    {
        const FILEOPENDIALOGOPTIONS ask = FOS_OVERWRITEPROMPT;
        // The overwrite prompt is added when confirmOverwrite is true and masked out otherwise, so
        // the dialog's own default for it never decides.
        return RunFileDialog(owner, CLSID_FileSaveDialog, s, s.confirmOverwrite ? ask : 0, s.confirmOverwrite ? 0 : ask);
    }
    std::optional<std::filesystem::path> ChooseFolder(HWND owner, const std::string& title,
                                                      const std::filesystem::path& initial) override
    {
        FileDialogSettings s;
        s.title = title;
        s.initialFolder = initial;
        // FOS_PICKFOLDERS turns the open dialog into a folder chooser; the path returned is the
        // chosen folder.
        return RunFileDialog(owner, CLSID_FileOpenDialog, s, FOS_PICKFOLDERS, 0);
    }
    std::string InputBox(HWND owner, const std::string& caption, const std::string& prompt,
                         const std::string& preset) override
    {
        return RunInputBox(owner, caption, prompt, preset);
    }
    void OpenUrl(const std::string& url) override { platform::OpenUrl(url); }
    std::unique_ptr<ProgressReport> StartProgress(HWND owner, const std::string& title) override
    {
        return StartWin32Progress(owner, title);
    }
};

// Null while nothing is installed; SetPrompts only stores the pointer and does not own it.
Prompts* g_installed = nullptr;

}  // namespace

Prompts& Win32Prompts()
{
    // Built on the first call and shared by every later caller.
    static Win32PromptsImpl prompts;
    return prompts;
}

Prompts& CurrentPrompts() { return g_installed ? *g_installed : Win32Prompts(); }

Prompts* SetPrompts(Prompts* p)
{
    Prompts* previous = g_installed;
    g_installed = p;
    return previous;
}

void ReportHandlerError(HWND owner, const char* message) noexcept
{
    // The catch keeps an exception from escaping this noexcept function, which would otherwise end
    // the program through std::terminate.
    try {
        CurrentPrompts().ShowError(owner, message);
    } catch (...) {
        // Nothing sensible is left to report with; the program goes on.
    }
}

}  // namespace vantorel
