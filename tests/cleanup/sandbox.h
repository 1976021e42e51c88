// Throw-away folders for walking and moving plug-ins, and small readers for what a run left.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/log.h"
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

namespace vantorel::test {

namespace fs = std::filesystem;

// A fresh folder below parent, removed with everything in it at the end.
class Sandbox : public TempFolder {
public:
    explicit Sandbox(const fs::path& parent) : TempFolder("cleanup", parent) {}
};

// A folder on another volume than DefaultParent(), if this machine has one.
std::optional<fs::path> OtherVolume();

fs::path U8(const std::string& utf8);
void WriteFile(const fs::path& file, const std::string& bytes);
std::string ReadFile(const fs::path& file);
// A bundle as the installers make them: a folder with a binary and a resource inside.
void MakeBundle(const fs::path& bundle);
// True when the bundle is there with both inner files and their contents.
bool BundleIsWhole(const fs::path& bundle);

// The texts of the log lines, without their time stamps.
std::vector<std::string> Texts(const CleanupLog& log);

inline platform::LocalTime At(int hour, int minute, int second, int millisecond = 0)
{
    return {2024, 1, 31, hour, minute, second, millisecond};
}

}  // namespace vantorel::test
