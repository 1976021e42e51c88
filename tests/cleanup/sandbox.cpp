/*
 * Test helpers that build bundles and files through the platform layer, read them back, find a
 * second volume and strip the stamps from log lines. MakeBundle and BundleIsWhole agree on one
 * shape: three folders and two files with known contents.
 */
#include "sandbox.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace vantorel::test {

std::optional<fs::path> OtherVolume()
{
#ifdef _WIN32
    const fs::path other = "D:\\";
#else
    const fs::path other = "/dev/shm";
#endif
    std::error_code ec;
    // Absent when the fixed candidate is not a folder or shares DefaultParent's volume; ec keeps
    // the check from throwing.
    if (!fs::is_directory(other, ec) || platform::SameVolume(other, DefaultParent()))
        return std::nullopt;
    return other;
}

fs::path U8(const std::string& utf8)
{
    return platform::PathFromUtf8(utf8);
}

// Through the platform layer, which takes paths of any length on Windows too.
void WriteFile(const fs::path& file, const std::string& bytes)
{
    platform::CreateDirectories(file.parent_path());
    platform::WriteWholeFileAtomically(file, bytes);
}

std::string ReadFile(const fs::path& file)
{
    try {
        return platform::ReadWholeFile(file);
    } catch (const platform::SystemError&) {
        // A file that cannot be read reads as empty.
        return {};
    }
}

void MakeBundle(const fs::path& bundle)
{
    const auto name = platform::PathToUtf8(bundle.filename());
    WriteFile(bundle / "Contents" / "x86_64-win" / bundle.filename(), "binary of " + name);
    WriteFile(bundle / "Contents" / "Resources" / "moduleinfo.json", "{\"Name\":\"" + name + "\"}");
}

bool BundleIsWhole(const fs::path& bundle)
{
    const auto name = platform::PathToUtf8(bundle.filename());
    std::error_code ec;
    std::size_t entries = 0;
    for (auto it = fs::recursive_directory_iterator(bundle, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        ++entries;
    // Five entries are Contents, x86_64-win, Resources and the two files; one entry more or less
    // fails the check.
    return !ec && entries == 5 &&
           ReadFile(bundle / "Contents" / "x86_64-win" / bundle.filename()) == "binary of " + name &&
           ReadFile(bundle / "Contents" / "Resources" / "moduleinfo.json") == "{\"Name\":\"" + name + "\"}";
}

std::vector<std::string> Texts(const CleanupLog& log)
{
    std::vector<std::string> texts;
    for (const auto& line : log.Lines()) {
        const auto at = line.find(" - ");
        // The text is whatever follows the first " - "; a line without one is kept but marked, so
        // a comparison with it fails visibly.
        texts.push_back(at == std::string::npos ? "<no stamp> " + line : line.substr(at + 3));
    }
    return texts;
}

}  // namespace vantorel::test
