// The configuration file: the keep flag and name of every row of both grids, as compact JSON
// in UTF-8 with a byte-order mark, so that a user's choices last from one run to the next.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "lists/grid.h"

namespace vantorel {

// Writes both grids' rows as they are shown. The old file survives a failed save whole.
// Throws platform::SystemError when the file cannot be written.
void SaveConfig(const Grid& demoList, const Grid& licList, const std::filesystem::path& file);
// The bytes SaveConfig writes: the byte-order mark and the compact JSON.
std::string ConfigText(const Grid& demoList, const Grid& licList);

// Writes a saved file back into the grids by row position; the row counts never change.
// No file at the path, or a file that is not JSON, changes nothing and reports nothing.
// Throws std::runtime_error, with the user's text, for a JSON document of another shape (see
// config.cpp for what is accepted), and platform::SystemError when the file cannot be read
// (also when it is not a regular file or is larger than platform::kMaxReadBytes).
void LoadConfig(Grid& demoList, Grid& licList, const std::filesystem::path& file);
// The same for a file's bytes already read.
void LoadConfigText(Grid& demoList, Grid& licList, std::string_view bytes);

// The lists exactly as a saved file holds them, without a profile: as many rows as each array
// has elements, each with its keep flag and name, in the file's order. Throws std::runtime_error
// for a text that is not JSON, and for any other shape as LoadConfigText does.
void LoadConfigListsText(Grid& demoList, Grid& licList, std::string_view bytes);

// Containers nested deeper than this are far beyond what a configuration holds (it needs
// three: the root, a list, a row) and would cost a stack frame each, so such a text counts as
// not JSON.
inline constexpr std::size_t kMaxConfigDepth = 64;
// True when bytes, with or without a byte-order mark, are JSON that LoadConfig reads rather
// than ignores: well-formed, and nested no deeper than kMaxConfigDepth.
bool IsConfigJson(std::string_view bytes);

// Where a name chosen in the save dialog is written: a rooted name (a drive or a root) as it
// is, a bare name into the documents folder.
std::filesystem::path ConfigTargetPath(const std::filesystem::path& documents, const std::filesystem::path& chosen);

}  // namespace vantorel
