#include "tests/support/temp_folder.h"

#include <random>
#include <sstream>
#include <system_error>

#include <gtest/gtest.h>

namespace vantorel::test {

namespace fs = std::filesystem;

fs::path DefaultParent()
{
    // Never the working folder: a test started from the source tree, or killed half-way, would
    // leave its tree among the sources.
#ifdef VANTOREL_TEST_SCRATCH
    const fs::path scratch = VANTOREL_TEST_SCRATCH;
    std::error_code ec;
    if (scratch.is_absolute() && (fs::create_directories(scratch, ec), fs::is_directory(scratch, ec))) return scratch;
#endif
    return fs::temp_directory_path();
}

TempFolder::TempFolder(std::string_view prefix, const fs::path& parent)
{
    std::random_device random;
    std::ostringstream name;
    name << prefix;
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) name << "-" << test->name();
    name << "-" << std::hex << random() << random();
    root_ = parent / name.str();
    fs::create_directories(root_);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

}  // namespace vantorel::test
