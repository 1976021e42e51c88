// Every modal exchange with the person at the screen goes through Prompts: message boxes,
// confirmations, file and folder dialogs, the input box and opening a web address. The program
// installs the Win32 implementation; tests install a scripted one and so drive every handler
// without a person.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <windows.h>

namespace vantorel {

// How a file dialog is set up (the shared module's OpenDialog, ConfOpenDialog, ConfSaveDialog).
struct FileDialogSettings {
    std::string title;             // empty: the system's own title
    std::string fileName;          // preset file name
    std::string defaultExtension;  // without dot; added to a name typed without one
    std::filesystem::path initialFolder;
    bool mustExist = false;        // open dialogs: also return names of files that do not exist
    bool confirmOverwrite = false; // save dialogs: ask before replacing a file
};

// The progress of a long task, item by item. The dialog shows only once the task has run for
// about a second, so a quick run flashes nothing; it names the item in hand, counts the items
// and has a Cancel button. The dialog closes when the object is destroyed.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    // The item `current` is about to start; `done` items of `total` are behind.
    virtual void Next(std::size_t done, std::size_t total, const std::string& current) = 0;
    // True once the person pressed Cancel: the task stops before its next item. Asked between
    // items, it also lets the screen answer meanwhile.
    virtual bool CancelRequested() = 0;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // An information box with OK.
    virtual void ShowMessage(HWND owner, const std::string& text) = 0;
    // A confirmation box with Yes and No; true for Yes.
    virtual bool AskYesNo(HWND owner, const std::string& text) = 0;
    // A confirmation box with a single OK.
    virtual void ConfirmOk(HWND owner, const std::string& text) = 0;
    // The application's standard error box.
    virtual void ShowError(HWND owner, const std::string& text) = 0;
    virtual std::optional<std::filesystem::path> OpenFile(HWND owner, const FileDialogSettings& settings) = 0;
    virtual std::optional<std::filesystem::path> SaveFile(HWND owner, const FileDialogSettings& settings) = 0;
    virtual std::optional<std::filesystem::path> ChooseFolder(HWND owner, const std::string& title,
                                                              const std::filesystem::path& initial) = 0;
    // A one-line input box: the typed text after OK, the preset after Cancel.
    virtual std::string InputBox(HWND owner, const std::string& caption, const std::string& prompt,
                                 const std::string& preset) = 0;
    // Hands an address to the default browser; failures pass silently.
    virtual void OpenUrl(const std::string& url) = 0;
    // Starts reporting a long task over owner, which takes no input until the report ends.
    virtual std::unique_ptr<ProgressReport> StartProgress(HWND owner, const std::string& title) = 0;
};

// The prompts in use; the Win32 ones unless a test installed others.
Prompts& CurrentPrompts();
// Installs p (not owned) and returns the previous one; nullptr restores the Win32 prompts.
Prompts* SetPrompts(Prompts* p);

// The Win32 implementation, for the program and for end-to-end tests of the real dialogs.
Prompts& Win32Prompts();

// The system's progress dialog (IProgressDialog). Between items it lets the thread's windows
// repaint and answer, so a long run never shows as not responding. milliseconds is the clock
// that decides when the dialog appears (GetTickCount64 when empty; tests pass their own).
std::unique_ptr<ProgressReport> StartWin32Progress(HWND owner, const std::string& title,
                                                   std::function<unsigned long long()> milliseconds = {});

// The application's one error report: an error that escapes a handler is shown in the
// standard error box and the program goes on.
void ReportHandlerError(HWND owner, const char* message) noexcept;

}  // namespace vantorel
