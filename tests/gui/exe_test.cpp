// The built vantorel.exe as Windows sees it: its version resource names the product and its
// version, its manifest asks for administrator rights, common controls 6 and per-monitor (v2)
// DPI awareness, its icon holds every size from 16 to 256, and it imports system DLLs only.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/build_machine.h"

namespace {

std::wstring ExePath()
{
    // The build hands us the Linux path; Wine shows the Linux root as drive Z:.
    std::string p = "Z:" + std::string(VANTOREL_EXE_UNIX);
    std::replace(p.begin(), p.end(), '/', '\\');
    return vantorel::platform::Widen(p);
}

// The exe's resources, read without running it.
struct ResourceModule {
    HMODULE module = LoadLibraryExW(ExePath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ~ResourceModule()
    {
        if (module) FreeLibrary(module);
    }
    std::string Bytes(const wchar_t* name, const wchar_t* type) const
    {
        HRSRC info = FindResourceW(module, name, type);
        HGLOBAL data = info ? LoadResource(module, info) : nullptr;
        const char* p = data ? static_cast<const char*>(LockResource(data)) : nullptr;
        return p ? std::string(p, SizeofResource(module, info)) : std::string();
    }
};

TEST(Exe, VersionResourceNamesTheProductAndItsVersion)
{
    const std::wstring path = ExePath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(VANTOREL_VERSION_MINOR, VANTOREL_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, VANTOREL_VERSION_PATCH)));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    auto value = [&](const wchar_t* name) {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* text = nullptr;
        UINT n = 0;
        if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &n) || !text) return std::string();
        return vantorel::platform::Narrow(std::wstring(text));
    };
    EXPECT_EQ(value(L"ProductName"), "Vantorel");
    EXPECT_EQ(value(L"ProductVersion"), VANTOREL_VERSION);
    EXPECT_EQ(value(L"FileVersion"), VANTOREL_VERSION);
    EXPECT_EQ(value(L"OriginalFilename"), "vantorel.exe");
}

TEST(Exe, ManifestAsksForAdministratorCommonControls6AndPerMonitorV2)
{
    ResourceModule exe;
    ASSERT_NE(exe.module, nullptr);
    const std::string manifest = exe.Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_FALSE(manifest.empty());
    auto has = [&](const char* text) { return manifest.find(text) != std::string::npos; };
    // The assembly's version is the project version, as in the version resource.
    EXPECT_TRUE(has("name=\"Vantorel\" version=\"" VANTOREL_VERSION ".0\""));
    EXPECT_TRUE(has("<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"));
    EXPECT_TRUE(has("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    EXPECT_TRUE(has(">PerMonitorV2"));  // the first awareness named is the one used
    EXPECT_TRUE(has(">true/pm</dpiAware>"));  // for systems before Windows 10 1607
    EXPECT_TRUE(has("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"));
    // The log is written in the system's real ANSI code page: no UTF-8 code page for the process.
    EXPECT_FALSE(has("activeCodePage"));
}

TEST(Exe, IconHoldsEverySizeFrom16To256)
{
    ResourceModule exe;
    ASSERT_NE(exe.module, nullptr);
    const std::string group = exe.Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    // GRPICONDIR: 6 bytes of header, then 14 bytes per image, the first byte its width (0 = 256).
    const auto count = static_cast<std::size_t>(static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8);
    ASSERT_EQ(group.size(), 6 + 14 * count);
    std::set<int> widths;
    for (std::size_t i = 0; i < count; ++i) {
        const int w = static_cast<unsigned char>(group[6 + 14 * i]);
        widths.insert(w == 0 ? 256 : w);
    }
    EXPECT_EQ(widths, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
}

// The names of the DLLs that the PE file imports, loaded at start or delay-loaded.
std::vector<std::string> ImportedDlls(const std::string& pe)
{
    auto at = [&](std::size_t offset, auto& out) {
        if (offset + sizeof(out) > pe.size()) throw std::runtime_error("truncated PE file");
        std::memcpy(&out, pe.data() + offset, sizeof(out));
    };
    IMAGE_DOS_HEADER dos{};
    at(0, dos);
    IMAGE_NT_HEADERS64 nt{};
    at(static_cast<std::size_t>(dos.e_lfanew), nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        throw std::runtime_error("not a 64-bit PE file");
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    const std::size_t first = static_cast<std::size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                              nt.FileHeader.SizeOfOptionalHeader;
    for (std::size_t i = 0; i < sections.size(); ++i) at(first + i * sizeof(IMAGE_SECTION_HEADER), sections[i]);
    auto fileOffset = [&](DWORD rva) -> std::size_t {
        for (const auto& s : sections)
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return rva - s.VirtualAddress + s.PointerToRawData;
        throw std::runtime_error("address outside every section");
    };
    std::vector<std::string> names;
    const auto& imports = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress != 0) {
        for (std::size_t off = fileOffset(imports.VirtualAddress);; off += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            IMAGE_IMPORT_DESCRIPTOR d{};
            at(off, d);
            if (d.Name == 0) break;
            names.emplace_back(pe.c_str() + fileOffset(d.Name));
        }
    }
    const auto& delayed = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
    if (delayed.VirtualAddress != 0) {
        for (std::size_t off = fileOffset(delayed.VirtualAddress);; off += sizeof(IMAGE_DELAYLOAD_DESCRIPTOR)) {
            IMAGE_DELAYLOAD_DESCRIPTOR d{};
            at(off, d);
            if (d.DllNameRVA == 0) break;
            names.emplace_back(pe.c_str() + fileOffset(d.DllNameRVA));
        }
    }
    return names;
}

TEST(Exe, ImportsSystemDllsOnly)
{
    std::ifstream file(std::filesystem::path(ExePath()), std::ios::binary);
    const std::string pe{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(pe.empty());
    std::vector<std::string> dlls = ImportedDlls(pe);
    for (auto& d : dlls) std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(std::find(dlls.begin(), dlls.end(), "kernel32.dll"), dlls.end());
    EXPECT_NE(std::find(dlls.begin(), dlls.end(), "user32.dll"), dlls.end());

    // The list the release check holds the archive's programs against too.
    std::set<std::string> system;
    std::ifstream list(vantorel::test::BuildMachinePath(VANTOREL_SYSTEM_DLLS));
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') system.insert(line);
    }
    ASSERT_TRUE(system.count("kernel32.dll")) << "no list of system DLLs in " << VANTOREL_SYSTEM_DLLS;
    for (const auto& d : dlls) EXPECT_TRUE(system.count(d)) << d << " is not a system DLL";
}

}  // namespace
