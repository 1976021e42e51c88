// Reads the system profile that the vendor's control panel exports: every line that marks a
// plug-in "Authorized" or "Demo" gives a name for the licensed or the demo list.
#pragma once

#include "lists/grid.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The file's bytes as UTF-8 text. A byte-order mark (EF BB BF, FF FE, FE FF) selects UTF-8,
// UTF-16LE or UTF-16BE and is dropped; without one the bytes are in the ANSI code page. What
// cannot be decoded (invalid UTF-8, a cut-off UTF-16 code unit) becomes U+FFFD, so the result
// is always valid UTF-8.
std::string DecodeProfileText(std::string_view bytes);

// Lines end at CR LF, a lone LF or a lone CR; a last line without an end is a line; an empty
// text has no lines.
std::vector<std::string> SplitProfileLines(std::string_view text);

// The part of a line before its first colon, untrimmed; the empty text when there is no colon.
std::string CutPluginName(std::string_view line);

// The names of the licensed and the demo plug-ins, each list sorted by the user's locale
// ignoring case (platform::CompareIgnoreCase); names that compare equal keep their file order.
struct ProfileNames {
    std::vector<std::string> licensed, demo;
};
ProfileNames ParseProfile(std::string_view bytes);

// Replaces both grids and both name lists with the file's plug-ins: licensed rows keep "True",
// demo rows "False". Grids and lists are emptied first and stay empty when the file cannot be
// read; that failure throws platform::SystemError (a std::runtime_error) with the message
//   Cannot open file "<path>". <the system's reason>
// Only a regular file of at most platform::kMaxReadBytes is read; anything else fails the same
// way, with "Not a regular file" or "Larger than 64 MiB" as the reason.
// Returns true when the licensed grid has at least one row.
bool LoadSystemProfile(const std::filesystem::path& file, Grid& licList, Grid& demoList,
                       std::vector<std::string>& licensedNames, std::vector<std::string>& demoNames);

}  // namespace vantorel
