// A throw-away folder for one test.
#pragma once

#include <filesystem>
#include <string_view>

namespace vantorel::test {

// Where throw-away folders go: a folder inside the build folder natively, the system's temporary
// folder on Windows (the prefix's, under Wine) or when the build folder cannot be used.
std::filesystem::path DefaultParent();

// A fresh folder below parent, named after the prefix, the running test and a random part, so that
// tests running side by side never share one; removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix, const std::filesystem::path& parent = DefaultParent());
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Root() const noexcept { return root_; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const { return root_ / name; }

private:
    std::filesystem::path root_;
};

}  // namespace vantorel::test
