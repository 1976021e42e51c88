#include "profile/profile.h"

#include "platform/platform.h"
#include "text/text.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vantorel {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
        const auto first = static_cast<unsigned char>(bytes[2 * k]);
        const auto second = static_cast<unsigned char>(bytes[2 * k + 1]);
        units[k] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    std::string text = text::Utf16ToUtf8(units);
    // A file cut short in the middle of a code unit: keep a trace of the lost half.
    if (bytes.size() % 2 != 0) text += kReplacement;
    return text;
}

// By each name's sort key, made once: a comparison that builds both sides' weights every time
// costs several times more on a large profile. Equal keys keep the file order.
void SortNames(std::vector<std::string>& names)
{
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const std::string& name : names) keys.push_back(platform::SortKey(name));
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (std::size_t i : order) sorted.push_back(std::move(names[i]));
    names = std::move(sorted);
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
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return text::ValidUtf8(bytes.substr(3));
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
