// The three plug-in formats that a clean-up walks, in the order it walks them. Everything that
// differs between them lives in this one table; code elsewhere asks the table, never the tag.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace vantorel {

enum class Format { Vst3, Vst2, Aax };

struct FormatInfo {
    Format format;
    std::string_view mask;           // "*.vst3": names ending in ".vst3", any letter case
    std::string_view extension;      // the mask without its "*": what a removed item is named with
    std::string_view tag;            // the folder in the removal folder, and the name in records
    std::string_view displayName;    // the format as people call it, in the window and on the terminal
    platform::EntryKind kind;        // files (VST2 libraries) or directories (bundles)
    std::string_view logHeader;      // the clean-up log's line before the folder's passes
    std::string_view restoreHeader;  // the restore log's line before the folder's items
    std::string_view option;         // vantorel-cli's folder option without dashes: "vst3"
    std::string_view defaultRoot;    // the format's root; the vendor folder follows directly
};

inline constexpr std::array<FormatInfo, 3> Formats{{
    {Format::Vst3, "*.vst3", ".vst3", "VST3", "VST3", platform::EntryKind::Directories, "Proccessing VST3s...",
     "Restoring VST3s...", "vst3", "C:\\Program Files\\Common Files\\VST3\\"},
    {Format::Vst2, "*.dll", ".dll", "VST", "VST2", platform::EntryKind::Files, "Proccessing VST2s...", "Restoring VST2s...",
     "vst2", "C:\\Program Files\\Steinberg\\VSTPlugins\\"},
    {Format::Aax, "*.aaxplugin", ".aaxplugin", "AAX", "AAX", platform::EntryKind::Directories, "Proccessing AAXs...",
     "Restoring AAXs...", "aax", "C:\\Program Files\\Common Files\\Avid\\Audio\\Plug-Ins\\"},
}};

inline constexpr std::size_t IndexOf(Format f) noexcept
{
    return static_cast<std::size_t>(f);
}
inline constexpr const FormatInfo& InfoOf(Format f) noexcept
{
    return Formats[IndexOf(f)];
}
inline constexpr bool ListsFiles(Format f) noexcept
{
    return InfoOf(f).kind == platform::EntryKind::Files;
}
// The format whose tag this is, exactly; nothing for any other text.
inline constexpr std::optional<Format> FormatOfTag(std::string_view tag) noexcept
{
    for (const auto& info : Formats) {
        if (info.tag == tag)
            return info.format;
    }
    return std::nullopt;
}

// One value per format, reached by the format: the folders of a run, their switches, counts.
template <class T>
struct PerFormat {
    std::array<T, Formats.size()> values{};

    T& operator[](Format f) noexcept { return values[IndexOf(f)]; }
    const T& operator[](Format f) const noexcept { return values[IndexOf(f)]; }
};

}  // namespace vantorel
