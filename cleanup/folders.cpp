/*
 * Builds the start-up folder settings for the clean-up: VST3, VST2 and AAX join the vendor folder
 * to their format's default root and are shown, while AU and LUNA stay empty and hidden. Captions
 * are the prefix and folder text joined; a chosen folder is stored unchanged.
 */
#include "cleanup/folders.h"

#include "cleanup/formats.h"
#include "platform/platform.h"

namespace vantorel {

namespace {

FolderSetting WithVendorFolder(std::string prefix, std::string_view root, std::string title)
{
    // The roots end in a backslash, so the vendor folder is appended directly.
    std::string folder(root);
    folder += VendorFolder;
    return {std::move(prefix), platform::PathFromUtf8(folder), std::move(title), true};
}

}  // namespace

FolderSettings DefaultFolderSettings()
{
    // Aggregate initialisation fills FolderSettings by position, so this order must stay vst3,
    // vst2, aax, au, luna.
    return {
        WithVendorFolder("Search for VST3 plugins in: ", InfoOf(Format::Vst3).defaultRoot,
                         "Choose VST3 Folder"),
        WithVendorFolder("Search for VST2 plugins in: ", InfoOf(Format::Vst2).defaultRoot,
                         "Choose VST Folder"),
        WithVendorFolder("Search for AAX plugins in: ", InfoOf(Format::Aax).defaultRoot,
                         "Choose AAX Folder"),
        {"Search for AU plugins in: ", {}, "Choose AU Folder", false},
        {"Search for LUNA plugins in: ", {}, "Choose Luna Plugins Folder", false},
    };
}

std::string FolderCaption(const FolderSetting& setting)
{
    return setting.captionPrefix + platform::PathToUtf8(setting.folder);
}

void AcceptChosenFolder(FolderSetting& setting, const std::filesystem::path& chosen)
{
    setting.folder = chosen;
}

}  // namespace vantorel
