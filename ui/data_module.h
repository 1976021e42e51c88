// The shared non-visual module: the three file dialogs' settings and the web opener.
#pragma once

#include <string>

#include "ui/prompts.h"

namespace vantorel {

class TCentralDataModule {
public:
    TCentralDataModule();

    FileDialogSettings OpenDialog;      // the system profile
    FileDialogSettings ConfOpenDialog;  // loading a configuration
    FileDialogSettings ConfSaveDialog;  // saving a configuration

    void OpenURL(const std::string& url);
    void DownloadUAD();
};

extern TCentralDataModule* CentralDataModule;

// The vendor's software archive page.
inline constexpr const char* kDownloadUadUrl =
    "https://help.uaudio.com/hc/en-us/articles/215267203-UAD-Software-Archives";

// Start-up helpers.
bool IsElevated();
// The user's Desktop folder without a trailing separator (at most 260 characters), or empty.
std::string GetDesktopPath();

}  // namespace vantorel
