// Every modal exchange with the person at the screen goes through Prompts: message boxes,
// confirmations, file and folder dialogs, the input box and opening a web address. The program
// installs the Win32 implementation; tests install a scripted one and so drive every handler
// without a person.
#pragma once

#include <filesystem>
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
};

// The prompts in use; the Win32 ones unless a test installed others.
Prompts& CurrentPrompts();
// Installs p (not owned) and returns the previous one; nullptr restores the Win32 prompts.
Prompts* SetPrompts(Prompts* p);

// The Win32 implementation, for the program and for end-to-end tests of the real dialogs.
Prompts& Win32Prompts();

// The application's one error report: an error that escapes a handler is shown in the
// standard error box and the program goes on.
void ReportHandlerError(HWND owner, const char* message) noexcept;

}  // namespace vantorel
