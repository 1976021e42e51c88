/*
 * Spells a path supplied by the build for this program: on Windows, on drive Z: with backslashes;
 * elsewhere unchanged.
 */
#include "tests/support/build_machine.h"

#include <algorithm>
#include <string>

namespace vantorel::test {

std::filesystem::path BuildMachinePath(std::string_view path)
{
#ifdef _WIN32
    std::string windows = "Z:" + std::string(path);
    std::replace(windows.begin(), windows.end(), '/', '\\');
    // Built from a u8string so the bytes are read as UTF-8.
    return std::filesystem::path(std::u8string(windows.begin(), windows.end()));
#else
    return std::filesystem::path(std::string(path));
#endif
}

}  // namespace vantorel::test
