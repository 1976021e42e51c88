// The configuration file: the keep flag and name of every row of both grids, as compact JSON
// in UTF-8 with a byte-order mark, so that a user's choices last from one run to the next.
#pragma once

#include <filesystem>

#include "lists/grid.h"

namespace vantorel {

// Writes both grids' rows as they are shown. The old file survives a failed save whole.
// Throws platform::SystemError when the file cannot be written.
void SaveConfig(const Grid& demoList, const Grid& licList, const std::filesystem::path& file);

// Writes a saved file back into the grids by row position; the row counts never change.
// No file at the path, or a file that is not JSON, changes nothing and reports nothing.
// Throws std::runtime_error, with the user's text, for a JSON document of another shape (see
// config.cpp for what is accepted), and platform::SystemError when the file cannot be read.
void LoadConfig(Grid& demoList, Grid& licList, const std::filesystem::path& file);

// Where a name chosen in the save dialog is written: a rooted name (a drive or a root) as it
// is, a bare name into the documents folder.
std::filesystem::path ConfigTargetPath(const std::filesystem::path& documents, const std::filesystem::path& chosen);

}  // namespace vantorel
