// Throw-away folders for walking and moving plug-ins, and small readers for what a run left.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/log.h"
#include "platform/platform.h"

namespace vantorel::test {

namespace fs = std::filesystem;

// A fresh folder below parent, removed with everything in it at the end.
class Sandbox {
public:
    explicit Sandbox(const fs::path& parent);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    [[nodiscard]] const fs::path& Root() const noexcept { return root_; }

private:
    fs::path root_;
};

// Where sandboxes go by default: the build folder natively, the prefix's temp folder on Windows.
fs::path DefaultParent();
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
