#include "tests/support/temp_folder.h"

#include <random>
#include <sstream>
#include <system_error>

#include <gtest/gtest.h>

namespace vantorel::test {

namespace fs = std::filesystem;

fs::path DefaultParent()
{
#ifdef _WIN32
    return fs::temp_directory_path();
#else
    return fs::current_path();
#endif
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
