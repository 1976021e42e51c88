#include "ui/data_module.h"

#include "platform/platform.h"

namespace vantorel {

TCentralDataModule* CentralDataModule = nullptr;

TCentralDataModule::TCentralDataModule()
{
    OpenDialog.title = "Open UADSystemProfile.txt";
    // Both open dialogs also hand back names of files that do not exist: the profile loader
    // reports those itself, and a missing configuration is no error.
    ConfOpenDialog.title = "Vantorel.conf";
    ConfOpenDialog.fileName = "Vantorel.conf";
    ConfSaveDialog.fileName = "Vantorel.conf";
    ConfSaveDialog.defaultExtension = "conf";
    ConfSaveDialog.confirmOverwrite = true;
}

void TCentralDataModule::OpenURL(const std::string& url) { CurrentPrompts().OpenUrl(url); }

void TCentralDataModule::DownloadUAD() { OpenURL(kDownloadUadUrl); }

bool IsElevated() { return platform::IsElevated(); }

std::string GetDesktopPath()
{
    std::string path = platform::PathToUtf8(platform::DesktopFolder());
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

}  // namespace vantorel
