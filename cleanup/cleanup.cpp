#include "cleanup/cleanup.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "cleanup/folders.h"
#include "platform/platform.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only a to z and A to Z are folded; any other byte must be equal.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number, blanks around it allowed: true unless its value is zero.
std::optional<bool> ReadNumber(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool digits = false, nonZero = false;
    auto mantissa = [&] {
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            digits = true;
            nonZero = nonZero || s[i] != '0';
        }
    };
    mantissa();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa();
    }
    if (!digits)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        if (i == start)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    return nonZero;
}

// A keep cell: "True" or "False" in any letter case, or a number; nullopt for anything else,
// which each grid reads with its own default.
std::optional<bool> ReadKeepCell(std::string_view text)
{
    if (EqualsIgnoringAsciiCase(text, "true"))
        return true;
    if (EqualsIgnoringAsciiCase(text, "false"))
        return false;
    return ReadNumber(text);
}

// Visits every matching row, every name of the key against every row: no early exit.
template <class OnMatch>
void ForEachMatchingRow(const sarray& names, const Grid& grid, OnMatch onMatch)
{
    for (const auto& name : names) {
        for (std::size_t row = 0; row < grid.RowCount(); ++row) {
            if (EqualsIgnoringAsciiCase(name, grid.Cell(kNameColumn, row)))
                onMatch(grid.Cell(kKeepColumn, row));
        }
    }
}

bool ListsFiles(std::string_view tag)
{
    return tag == "VST";
}

std::string_view Extension(std::string_view mask)
{
    return mask.substr(mask.find('*') == 0 ? 1 : 0);
}

const CleanupFolderInput& FolderOf(const CleanupInput& input, std::size_t kind)
{
    const CleanupFolderInput* folders[] = {&input.vst3, &input.vst2, &input.aax};
    return *folders[kind];
}

bool ShouldProcess(const CleanupFolderInput& folder)
{
    std::error_code ignored;
    return folder.enabled && fs::is_directory(folder.folder, ignored);
}

bool IsSeparator(fs::path::value_type c)
{
    return c == fs::path::preferred_separator || c == static_cast<fs::path::value_type>('/');
}

// The item folder's place below the vendor folder: what follows the first "Universal Audio"
// and one separator. Without that anchor the item's place below the scanned folder is used,
// so the removal folder still mirrors where the item was.
fs::path SubPath(const fs::path& folder, const fs::path& itemFolder)
{
    const auto& text = itemFolder.native();
    const auto vendor = platform::PathFromUtf8(VendorFolder).native();
    const auto at = text.find(vendor);
    if (at == fs::path::string_type::npos) {
        fs::path base = folder;
        if (!base.has_filename() && base.has_relative_path())
            base = base.parent_path();
        fs::path relative = itemFolder.lexically_relative(base);
        return relative == "." ? fs::path() : relative;
    }
    auto rest = text.substr(std::min(text.size(), at + vendor.size() + 1));
    // Never let the rest turn into a rooted path that would escape the removal folder.
    std::size_t skip = 0;
    while (skip < rest.size() && IsSeparator(rest[skip]))
        ++skip;
    return fs::path(rest.substr(skip));
}

struct ListedItem {
    fs::path source;
    fs::path::string_type keyNative;
    std::string fileKey;
    fs::path subPath;
};

// The listed entries, complete before anything moves.
std::vector<fs::path> ListFolder(const fs::path& folder, std::string_view mask, std::string_view tag)
{
    return platform::ListRecursive(folder, Extension(mask),
                                   ListsFiles(tag) ? platform::EntryKind::Files : platform::EntryKind::Directories);
}

// Nothing for an entry whose file key does not begin with "UAD" in capitals.
std::optional<ListedItem> DescribeItem(const fs::path& folder, const fs::path& source)
{
    const auto name = source.filename().native();
    const auto dot = name.rfind(static_cast<fs::path::value_type>('.'));
    ListedItem item;
    item.keyNative = dot == fs::path::string_type::npos ? name : name.substr(0, dot);
    item.fileKey = platform::PathToUtf8(item.keyNative);
    if (item.fileKey.rfind("UAD", 0) != 0)
        return std::nullopt;
    item.source = source;
    item.subPath = SubPath(folder, source.parent_path());
    return item;
}

fs::path Destination(const fs::path& removalDir, std::string_view mask, std::string_view tag, const ListedItem& item)
{
    auto name = item.keyNative;
    name += platform::PathFromUtf8(Extension(mask)).native();
    return removalDir / platform::PathFromUtf8(tag) / platform::PathFromUtf8(VendorFolder) / item.subPath / name;
}

}  // namespace

CheckResult CheckLicensed(const PluginCatalogue& catalogue, const Grid& licList, std::string_view fileKey)
{
    CheckResult result{true, false};
    if (!catalogue.ContainsKey(fileKey))
        return result;
    ForEachMatchingRow(catalogue.Items(fileKey), licList, [&](const std::string& keepCell) {
        result.found = true;
        if (!ReadKeepCell(keepCell).value_or(true))
            result.keep = false;
    });
    return result;
}

CheckResult CheckDemo(const PluginCatalogue& catalogue, const Grid& demoList, std::string_view fileKey)
{
    CheckResult result{false, false};
    if (!catalogue.ContainsKey(fileKey))
        return result;
    ForEachMatchingRow(catalogue.Items(fileKey), demoList, [&](const std::string& keepCell) {
        result.found = true;
        if (ReadKeepCell(keepCell).value_or(false))
            result.keep = true;
    });
    return result;
}

Decision Decide(const PluginCatalogue& catalogue, const Grid& licList, const Grid& demoList, bool keepMono,
                std::string_view fileKey)
{
    Decision d{};
    d.demo = CheckDemo(catalogue, demoList, fileKey);
    d.licensed = CheckLicensed(catalogue, licList, fileKey);
    d.mono = fileKey.find("(m)") != std::string_view::npos;
    if (d.licensed.found && d.licensed.keep && !d.mono)
        d.outcome = Outcome::Stays;
    else if ((d.demo.found && !d.demo.keep) || (d.licensed.found && !d.licensed.keep) || (d.mono && !keepMono))
        d.outcome = Outcome::Removing;
    else
        d.outcome = Outcome::Keeping;
    return d;
}

RunNames NameRun(const fs::path& desktop, const Clock& clock)
{
    RunNames names;
    names.removalDir = AppendName(desktop, std::string(RemovedFolderName) + "_" + platform::CompactStamp(clock()));
    names.logFile = LogFileName(names.removalDir, clock());
    return names;
}

void CleanUpFolder(const CleanupInput& input, const fs::path& folder, std::string_view mask, std::string_view tag,
                   const fs::path& removalDir, CleanupLog& log)
{
    for (const auto& source : ListFolder(folder, mask, tag)) {
        const auto item = DescribeItem(folder, source);
        if (!item)
            continue;
        log.AddLog("Processing " + item->fileKey);
        try {
            const Decision d = Decide(input.catalogue, input.licList, input.demoList, input.keepMono, item->fileKey);
            if (d.NotFound())
                log.AddLog(item->fileKey + " not found in List!");
            if (d.outcome == Outcome::Keeping) {
                log.AddLog("Keeping    " + item->fileKey);
            } else if (d.outcome == Outcome::Removing) {
                log.AddLog("Removing   " + item->fileKey);
                const fs::path destination = Destination(removalDir, mask, tag, *item);
                fs::create_directories(destination.parent_path());
                // Both moves leave the item whole in exactly one place, whatever fails.
                if (ListsFiles(tag))
                    platform::MoveFileNoReplace(item->source, destination);
                else
                    platform::MoveDirectoryNoReplace(item->source, destination);
            }
        } catch (const std::exception& e) {
            log.AddLog("Error processing " + item->fileKey + ". " + e.what());
        }
    }
}

void ProcessFolders(const CleanupInput& input, const fs::path& removalDir, CleanupLog& log)
{
    for (std::size_t k = 0; k < FolderKinds.size(); ++k) {
        const auto& folder = FolderOf(input, k);
        if (!ShouldProcess(folder))
            continue;
        const auto& kind = FolderKinds[k];
        log.AddLog(SeparatorLine);
        log.AddLog(kind.header);
        log.AddLog(SeparatorLine);
        // A second pass picks up what the first could not move.
        CleanUpFolder(input, folder.folder, kind.mask, kind.tag, removalDir, log);
        CleanUpFolder(input, folder.folder, kind.mask, kind.tag, removalDir, log);
    }
}

void FinishRun(const RunNames& names, CleanupLog& log)
{
    log.AddLog("Cleanup finished");
    fs::create_directories(names.removalDir);
    log.Save(names.logFile);
}

std::vector<PlannedItem> PlanFolder(const CleanupInput& input, const fs::path& folder, std::string_view mask,
                                    std::string_view tag, const fs::path& removalDir)
{
    std::vector<PlannedItem> plan;
    for (const auto& source : ListFolder(folder, mask, tag)) {
        const auto item = DescribeItem(folder, source);
        if (!item)
            continue;
        plan.push_back({std::string(tag), item->source, item->fileKey, Destination(removalDir, mask, tag, *item),
                        Decide(input.catalogue, input.licList, input.demoList, input.keepMono, item->fileKey)});
    }
    return plan;
}

std::vector<PlannedItem> PlanRun(const CleanupInput& input, const fs::path& removalDir)
{
    std::vector<PlannedItem> plan;
    for (std::size_t k = 0; k < FolderKinds.size(); ++k) {
        const auto& folder = FolderOf(input, k);
        if (!ShouldProcess(folder))
            continue;
        auto part = PlanFolder(input, folder.folder, FolderKinds[k].mask, FolderKinds[k].tag, removalDir);
        plan.insert(plan.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return plan;
}

}  // namespace vantorel
