// Files of the source or build tree, named by the build with the build machine's own paths.
#pragma once

#include <filesystem>
#include <string_view>

namespace vantorel::test {

// A path the build handed over, as this program must spell it: unchanged natively; under Wine,
// which shows the Linux root as drive Z:, with that drive in front.
std::filesystem::path BuildMachinePath(std::string_view path);

}  // namespace vantorel::test
