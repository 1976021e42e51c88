// The plug-in folders that the clean-up walks: one setting per format, as the footer of the
// main window shows them. Only VST3, VST2 and AAX are shown and cleaned; AU and LUNA exist
// with their controls but nothing reads their folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "cleanup/formats.h"

namespace vantorel {

// The vendor's folder below each format's root.
inline constexpr std::string_view VendorFolder = "Universal Audio";
// The removal folder on the Desktop is this name, "_" and a time stamp.
inline constexpr std::string_view RemovedFolderName = "UAD_Removed_Plugins";

struct FolderSetting {
    std::string captionPrefix;     // ends in a blank after the colon
    std::filesystem::path folder;  // the folder text, exactly as set or chosen
    std::string chooserTitle;
    bool shown = false;
};

struct FolderSettings {
    FolderSetting vst3, vst2, aax, au, luna;

    // The setting of a format that a clean-up walks.
    [[nodiscard]] FolderSetting& Of(Format f) noexcept { return f == Format::Vst3 ? vst3 : f == Format::Vst2 ? vst2 : aax; }
    [[nodiscard]] const FolderSetting& Of(Format f) const noexcept
    {
        return f == Format::Vst3 ? vst3 : f == Format::Vst2 ? vst2 : aax;
    }
};

// The start-up state: the vendor folder appended to the VST3, VST2 and AAX roots, AU and LUNA
// empty and hidden.
FolderSettings DefaultFolderSettings();

// The check box's caption: the prefix followed directly by the folder text.
std::string FolderCaption(const FolderSetting& setting);

// Takes a folder the chooser returned, exactly as returned: nothing appended, no separator
// added or removed.
void AcceptChosenFolder(FolderSetting& setting, const std::filesystem::path& chosen);

}  // namespace vantorel
