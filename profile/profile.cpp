#include "profile/profile.h"

#include "platform/platform.h"

#include <algorithm>
#include <utility>

namespace vantorel {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none (overlong forms,
// surrogates and code points past U+10FFFF are not well-formed).
std::size_t SequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i < n || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
    }
    return n;
}

// Everything downstream (grids, comparisons, the Win32 boundary) expects valid UTF-8. Valid
// stretches are copied whole, so a large, clean file costs one scan and one copy.
std::string ValidUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t copied = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
        } else if (const std::size_t n = SequenceLength(s, i); n != 0) {
            i += n;
        } else {
            out.append(s, copied, i - copied);
            out += kReplacement;
            copied = ++i;
        }
    }
    out.append(s, copied, s.size() - copied);
    return out;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
        const auto first = static_cast<unsigned char>(bytes[2 * k]);
        const auto second = static_cast<unsigned char>(bytes[2 * k + 1]);
        units[k] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    std::string text = platform::Utf16ToUtf8(units);
    // A file cut short in the middle of a code unit: keep a trace of the lost half.
    if (bytes.size() % 2 != 0) text += kReplacement;
    return text;
}

void SortNames(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::CompareIgnoreCase(a, b) < 0;
    });
}

void FillGrid(Grid& grid, const std::vector<std::string>& names, bool keep)
{
    grid.SetRowCount(names.size());
    for (std::size_t row = 0; row < names.size(); ++row) {
        grid.SetCell(kKeepColumn, row, KeepText(keep));
        grid.SetCell(kNameColumn, row, names[row]);
    }
}

}  // namespace

std::string DecodeProfileText(std::string_view bytes)
{
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return ValidUtf8(bytes.substr(3));
    if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
    if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
    return platform::AnsiToUtf8(bytes);  // always valid UTF-8: the code page's characters are Unicode
}

std::vector<std::string> SplitProfileLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string CutPluginName(std::string_view line)
{
    const std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(line.substr(0, colon));
}

ProfileNames ParseProfile(std::string_view bytes)
{
    ProfileNames names;
    for (const std::string& line : SplitProfileLines(DecodeProfileText(bytes))) {
        // Exact words: "authorized" or "DEMO" in some other text mark nothing.
        if (line.find("Authorized") != std::string::npos) {
            names.licensed.push_back(CutPluginName(line));
        } else if (line.find("Demo") != std::string::npos) {
            names.demo.push_back(CutPluginName(line));
        }
    }
    SortNames(names.licensed);
    SortNames(names.demo);
    return names;
}

bool LoadSystemProfile(const std::filesystem::path& file, Grid& licList, Grid& demoList,
                       std::vector<std::string>& licensedNames, std::vector<std::string>& demoNames)
{
    // The old content goes first, so a failed load leaves empty lists rather than stale ones.
    licList.SetRowCount(0);
    demoList.SetRowCount(0);
    licensedNames.clear();
    demoNames.clear();

    std::string bytes;
    try {
        bytes = platform::ReadWholeFile(file);
    } catch (const platform::SystemError& e) {
        const std::string reason = !e.reason().empty() ? e.reason()
                                   : e.code() != 0     ? platform::SystemErrorText(e.code())
                                                       : std::string(e.what());
        throw platform::SystemError("Cannot open file \"" + platform::PathToUtf8(file) + "\". " + reason, e.code(),
                                    reason);
    }

    ProfileNames names = ParseProfile(bytes);
    licensedNames = std::move(names.licensed);
    demoNames = std::move(names.demo);
    FillGrid(licList, licensedNames, true);
    FillGrid(demoList, demoNames, false);
    return licList.RowCount() > 0;
}

}  // namespace vantorel
