#include "cleanup/cleanup.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "cleanup/folders.h"
#include "cleanup/record.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "text/text.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// A grid's rows by their folded names, built once, so that a decision costs the names of its
// key, not names times rows. Rows come in grid order, as a scan from the first row meets them.
class GridIndex {
public:
    explicit GridIndex(const Grid& grid) : grid_(grid)
    {
        for (std::size_t row = 0; row < grid.RowCount(); ++row)
            rows_[text::FoldAscii(grid.Cell(kNameColumn, row))].push_back(row);
    }
    [[nodiscard]] const Grid& grid() const noexcept { return grid_; }
    // An empty name is "no name" and matches nothing.
    [[nodiscard]] const std::vector<std::size_t>* Rows(std::string_view name) const
    {
        if (name.empty())
            return nullptr;
        const auto it = rows_.find(text::FoldAscii(name));
        return it == rows_.end() ? nullptr : &it->second;
    }

private:
    const Grid& grid_;
    std::unordered_map<std::string, std::vector<std::size_t>> rows_;
};

// Both grids' verdicts on a key, every name against every row, and the rows that matched.
class Decider {
public:
    Decider(const PluginCatalogue& catalogue, const Grid& licList, const Grid& demoList, bool keepMono)
        : catalogue_(catalogue), lic_(licList), demo_(demoList), keepMono_(keepMono)
    {
    }

    [[nodiscard]] Decision Decide(std::string_view fileKey) const
    {
        Decision d;
        d.keepMono = keepMono_;
        d.inCatalogue = catalogue_.ContainsKey(fileKey);
        if (d.inCatalogue) {
            const sarray& names = catalogue_.Items(fileKey);
            for (std::size_t n = 0; n < names.size(); ++n) {
                const std::string& name = names[n];
                if (name.empty())
                    continue;
                // A name given twice matches the same rows again: the verdicts stay, the
                // explanation names the rows once.
                const bool repeated = std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(n),
                                                name) != names.begin() + static_cast<std::ptrdiff_t>(n);
                if (!repeated)
                    d.licenceNames.push_back(name);
                Visit(lic_, ListId::LicList, name, true, repeated, d.licensed, d.matches);
                Visit(demo_, ListId::DemoList, name, false, repeated, d.demo, d.matches);
            }
        }
        d.mono = fileKey.find("(m)") != std::string_view::npos;
        if (d.licensed.found && d.licensed.keep && !d.mono)
            d.outcome = Outcome::Stays;
        else if ((d.demo.found && !d.demo.keep) || (d.licensed.found && !d.licensed.keep) || (d.mono && !keepMono_))
            d.outcome = Outcome::Removing;
        else
            d.outcome = Outcome::Keeping;
        return d;
    }

private:
    // LicList: keep false when some matching row does not read as true (default true).
    // DemoList: keep true when some matching row reads as true (default false).
    static void Visit(const GridIndex& index, ListId list, const std::string& name, bool licensed, bool repeated,
                      CheckResult& result, std::vector<MatchedRow>& matches)
    {
        const auto* rows = index.Rows(name);
        if (!rows)
            return;
        for (const std::size_t row : *rows) {
            const std::string& keepText = index.grid().Cell(kKeepColumn, row);
            const bool keep = ReadKeepCell(keepText).value_or(licensed);
            result.found = true;
            if (licensed && !keep)
                result.keep = false;
            if (!licensed && keep)
                result.keep = true;
            if (!repeated)
                matches.push_back({list, row, name, keepText, keep});
        }
    }

    const PluginCatalogue& catalogue_;
    GridIndex lic_, demo_;
    bool keepMono_;
};

// A folder as the sub-path rule reads it: absolute, without "." and "..", without a trailing
// separator. Only the rule reads it; the listing goes through the folder as given.
fs::path Normalised(const fs::path& folder)
{
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec);
    if (ec)
        p = folder;
    p = p.lexically_normal();
    if (!p.has_filename() && p.has_relative_path())
        p = p.parent_path();
    return p;
}

// The item folder's place below the vendor folder: what follows the "Universal Audio" folder
// nearest the item, matched as a whole folder name. Without one, the item's place below the
// scanned folder is used, so the removal folder still mirrors where the item was.
fs::path SubPath(const fs::path& normalFolder, const fs::path& normalItemFolder)
{
    const fs::path vendor = platform::PathFromUtf8(VendorFolder);
    std::vector<fs::path> parts(normalItemFolder.begin(), normalItemFolder.end());
    for (std::size_t i = parts.size(); i-- > 0;) {
        if (parts[i].native() == vendor.native()) {
            fs::path sub;
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                if (!parts[j].empty())
                    sub /= parts[j];
            }
            return sub;
        }
    }
    const fs::path relative = normalItemFolder.lexically_relative(normalFolder);
    return relative == "." ? fs::path() : relative;
}

// True when rel names a place below a folder: relative, without "..", ".", or a root.
bool StaysBelow(const fs::path& rel)
{
    if (rel.has_root_name() || rel.has_root_directory())
        return false;
    for (const auto& part : rel) {
        if (part == ".." || part == ".")
            return false;
    }
    return true;
}

// Whether path lies in folder, both as Normalised gives them. Letter case is folded, so that a
// doubt always counts as inside: a listing is reused only when nothing moved could be in it.
bool LiesIn(const fs::path& path, const fs::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty())
            continue;
        if (p == path.end() || text::FoldAscii(platform::PathToUtf8(*p)) != text::FoldAscii(platform::PathToUtf8(*f)))
            return false;
    }
    return true;
}

// A scanned folder, as the run resolves it once.
struct ScanRoot {
    fs::path folder;  // as given: the listing goes through it
    fs::path normal;
};

ScanRoot RootOf(const fs::path& folder)
{
    return {folder, Normalised(folder)};
}

// What a run works with, made once per run.
struct RunContext {
    const CleanupInput& input;
    Decider decider;
    fs::path removalDir;
    CleanupLog& log;
    RunReport* report;
    RunRecord* record;
    RunObserver* observer;
    std::set<fs::path> madeFolders;
    // The folders whose listing, made before the run, a pass has yet to use; one drops out once
    // something the run moved lies in it. A move that could concern none of them costs nothing.
    std::vector<std::pair<Format, fs::path>> listedFolders;
    PerFormat<bool> listingStale{};
    // What the moves of the pass changed: the folders renamed into (and those made on the way to
    // them) and out of, made durable when the pass ends.
    std::set<fs::path> into, outOf;

    RunContext(const CleanupInput& in, const fs::path& removal, CleanupLog& l, RunReport* rep, RunRecord* rec,
               RunObserver* obs)
        : input(in), decider(in.catalogue, in.licList, in.demoList, in.keepMono), removalDir(removal), log(l),
          report(rep), record(rec), observer(obs)
    {
    }

    void Moved(const fs::path& source, const fs::path& destination)
    {
        if (listedFolders.empty())
            return;
        const fs::path from = Normalised(source), to = Normalised(destination);
        std::erase_if(listedFolders, [&](const auto& listed) {
            const bool stale = LiesIn(from, listed.second) || LiesIn(to, listed.second);
            if (stale)
                listingStale[listed.first] = true;
            return stale;
        });
    }

    // Each destination folder is made once per run.
    void MakeFolder(const fs::path& folder)
    {
        if (madeFolders.count(folder) != 0)
            return;
        // Whichever of them this makes, its name lies in the folder above.
        const fs::path top = removalDir.parent_path();
        for (fs::path p = folder; p != top && p.has_relative_path() && p != p.parent_path(); p = p.parent_path())
            into.insert(p);
        into.insert(top);
        platform::CreateDirectories(folder);
        madeFolders.insert(folder);
    }

    // The moves of the pass reach the disk, and only then the lines that say how they ended: a
    // lost machine never keeps a "moved" without its move.
    void EndPass()
    {
        if (!record || (into.empty() && outOf.empty()))
            return;
        std::vector<fs::path> folders(into.begin(), into.end());
        folders.insert(folders.end(), outOf.begin(), outOf.end());
        platform::SyncFolders(folders);
        into.clear();
        outOf.clear();
        record->Sync();
    }
};

// What a pass settles for an item before the first of its moves: its place, its decision, and
// for an item that goes, its line written ahead, or why it cannot move. Held for every item of
// the pass until its turn, so held compactly: a path's parts cost far more than its text, and
// the decision keeps its verdicts, not their explanation.
struct Prepared {
    fs::path::string_type source, destination;
    std::string fileKey, destinationError;
    Decision decision;
    std::uint64_t id = 0;  // in the run record
    std::string error;

    [[nodiscard]] PlannedItem Item(Format format) const
    {
        PlannedItem item;
        item.format = format;
        item.tag = std::string(InfoOf(format).tag);
        item.source = source;
        item.fileKey = fileKey;
        item.destination = destination;
        item.destinationError = destinationError;
        return item;
    }
};

#ifdef _WIN32
constexpr fs::path::value_type kSeparators[] = L"\\/";
#else
constexpr fs::path::value_type kSeparators[] = "/";
#endif

// A name without its extension: what the catalogue knows an item by.
fs::path::string_type Stem(const fs::path::string_type& name)
{
    const auto dot = name.rfind(static_cast<fs::path::value_type>('.'));
    return dot == fs::path::string_type::npos ? name : name.substr(0, dot);
}

std::string KeyOf(const fs::path& source)
{
    return platform::PathToUtf8(Stem(source.filename().native()));
}

using Listed = std::vector<platform::ListedItem>;

// The listed entries, complete before anything moves; with sizes, each measured as it is met.
Listed ListFolder(const fs::path& folder, Format format, bool sizes)
{
    return platform::ListItems(folder, InfoOf(format).extension, InfoOf(format).kind, sizes);
}

// Places the items of one scanned folder. The items of one folder share the folder of their
// place, which is worked out once for them.
class Placer {
public:
    Placer(const ScanRoot& root, Format format, const fs::path& removalDir)
        : root_(root), format_(format), info_(InfoOf(format)), removalDir_(removalDir)
    {
    }

    // Nothing for an entry whose file key does not begin with "UAD" in capitals. `source` is
    // the entry as listed, when the caller has it; it lies at `relative` below the folder.
    std::optional<PlannedItem> Place(const fs::path::string_type& relative, const fs::path* source = nullptr)
    {
        const auto cut = relative.find_last_of(kSeparators);
        const auto stem = Stem(cut == fs::path::string_type::npos ? relative : relative.substr(cut + 1));
        PlannedItem item;
        item.fileKey = platform::PathToUtf8(stem);
        if (item.fileKey.rfind("UAD", 0) != 0)
            return std::nullopt;
        item.format = format_;
        item.tag = std::string(info_.tag);
        item.source = source ? *source : root_.folder / relative;
        const auto parent = cut == fs::path::string_type::npos ? fs::path::string_type() : relative.substr(0, cut);
        if (!known_ || parent != parent_) {
            parent_ = parent;
            known_ = true;
            const fs::path normalItemFolder = (root_.normal / parent).lexically_normal();
            const fs::path sub = SubPath(root_.normal, normalItemFolder);
            outside_ = !StaysBelow(sub);
            folder_ = removalDir_ / platform::PathFromUtf8(info_.tag) / platform::PathFromUtf8(VendorFolder);
            if (!sub.empty())
                folder_ /= sub;
        }
        if (outside_) {
            item.destinationError = "The place of \"" + platform::PathToUtf8(item.source) +
                                    "\" in the removal folder would lie outside it; the item stays where it is";
            return item;
        }
        auto fileName = stem;
        fileName += platform::PathFromUtf8(info_.extension).native();
        item.destination = folder_ / fileName;
        return item;
    }

private:
    const ScanRoot& root_;
    Format format_;
    const FormatInfo& info_;
    const fs::path& removalDir_;
    bool known_ = false;
    fs::path::string_type parent_;
    bool outside_ = false;
    fs::path folder_;
};

// What one pass over the folder would decide, item by item, from its listing (made now when
// none is given).
void PlanEach(const Decider& decider, const fs::path& folder, Format format, const fs::path& removalDir,
              const Listed* listed, const std::function<void(PlannedItem&)>& visit)
{
    const ScanRoot root = RootOf(folder);
    const Listed own = listed ? Listed() : ListFolder(root.folder, format, false);
    Placer placer(root, format, removalDir);
    for (const platform::ListedItem& entry : listed ? *listed : own) {
        if (auto item = placer.Place(entry.relative)) {
            item->decision = decider.Decide(item->fileKey);
            visit(*item);
        }
    }
}

void MoveItem(RunContext& run, ItemRecord& rec, const Prepared& prepared)
{
    if (rec.destination.empty())
        throw std::runtime_error(rec.destinationError);
    // An item whose record could not be written does not move.
    if (!prepared.error.empty())
        throw std::runtime_error(prepared.error);
    const std::uint64_t id = prepared.id;
    try {
        run.MakeFolder(rec.destination.parent_path());
        run.outOf.insert(rec.source.parent_path());
        if (run.observer)
            run.observer->MoveStarting(rec);
        // Both moves leave the item whole in exactly one place, whatever fails.
        if (ListsFiles(rec.format))
            platform::MoveFileNoReplace(rec.source, rec.destination);
        else
            platform::MoveDirectoryNoReplace(rec.source, rec.destination);
    } catch (const std::exception& e) {
        if (run.record) {
            try {
                run.record->MoveFailed(id, e.what());
            } catch (const std::exception&) {
                // The item stayed; a record that says "moving" is settled by looking.
            }
        }
        throw;
    }
    if (run.observer)
        run.observer->MoveDone(rec);
    rec.result = ItemResult::Moved;
    if (run.record) {
        try {
            run.record->Moved(id);
        } catch (const std::exception&) {
            // The item has moved; restore settles a "moving" item by what lies on the disk.
        }
    }
}

// Places and decides every item of the pass, and writes the moves ahead in one piece.
std::vector<Prepared> Prepare(RunContext& run, const ScanRoot& root, Format format, const Listed& entries)
{
    std::vector<Prepared> prepared;
    Placer placer(root, format, run.removalDir);
    bool anyAhead = false;
    for (const platform::ListedItem& entry : entries) {
        std::optional<PlannedItem> item = placer.Place(entry.relative);
        if (!item)
            continue;
        Prepared& p = prepared.emplace_back();
        p.decision = run.decider.Decide(item->fileKey);
        p.decision.licenceNames = {};
        p.decision.matches = {};
        if (run.record && p.decision.outcome == Outcome::Removing && !item->destination.empty()) {
            try {
                p.id = run.record->Intend(format, item->source, item->destination, !ListsFiles(format), entry.size);
                anyAhead = true;
            } catch (const std::exception& e) {
                p.error = e.what();
            }
        }
        p.source = std::move(item->source).native();
        p.destination = std::move(item->destination).native();
        p.fileKey = std::move(item->fileKey);
        p.destinationError = std::move(item->destinationError);
    }
    if (anyAhead) {
        try {
            run.record->WriteAhead();
        } catch (const std::exception& e) {
            for (Prepared& p : prepared) {
                if (p.id != 0 && p.error.empty())
                    p.error = e.what();
            }
        }
    }
    return prepared;
}

// One pass; false when the observer asked to stop, with the report saying where.
bool RunPass(RunContext& run, const ScanRoot& root, Format format, int pass, const Listed* listed = nullptr)
{
    // A listing made before the run measured its items already.
    Listed own;
    if (!listed)
        own = ListFolder(root.folder, format, run.record != nullptr);
    std::vector<Prepared> prepared = Prepare(run, root, format, listed ? *listed : own);
    own = {};
    if (run.observer)
        run.observer->PassStarted(format, pass, prepared.size());
    bool stopped = false;
    for (std::size_t index = 0; index < prepared.size(); ++index) {
        Prepared& p = prepared[index];
        ItemRecord rec;
        static_cast<PlannedItem&>(rec) = p.Item(format);
        const PlannedItem& item = rec;
        if (run.observer && run.observer->StopRequested()) {
            if (run.report) {
                run.report->cancelled = true;
                run.report->stoppedIn = format;
                run.report->stoppedInPass = pass;
                run.report->stoppedBefore = item.source;
            }
            stopped = true;
            break;
        }
        if (run.observer)
            run.observer->ItemStarted(item, index);
        rec.pass = pass;
        rec.decision = std::move(p.decision);
        run.log.AddLog("Processing " + rec.fileKey);
        try {
            if (rec.decision.NotFound())
                run.log.AddLog(rec.fileKey + " not found in List!");
            if (rec.decision.outcome == Outcome::Keeping) {
                run.log.AddLog("Keeping    " + rec.fileKey);
            } else if (rec.decision.outcome == Outcome::Removing) {
                run.log.AddLog("Removing   " + rec.fileKey);
                MoveItem(run, rec, p);
            }
        } catch (const std::exception& e) {
            rec.result = ItemResult::Failed;
            rec.error = e.what();
            run.log.AddLog("Error processing " + rec.fileKey + ". " + e.what());
        }
        if (rec.result == ItemResult::Moved)
            run.Moved(rec.source, rec.destination);
        if (run.observer)
            run.observer->ItemFinished(rec);
        if (run.report)
            run.report->Add(rec);
        p = Prepared();
    }
    run.EndPass();
    return !stopped;
}

// The listing made before the run, while it still shows the folder as it is. From here on the
// pass lists the folder itself.
const std::vector<platform::ListedItem>* StillValid(RunContext& run, const RunListing* listing, Format format)
{
    std::erase_if(run.listedFolders, [&](const auto& listed) { return listed.first == format; });
    if (!listing || !listing->entries[format] || run.listingStale[format])
        return nullptr;
    return &*listing->entries[format];
}

}  // namespace

std::optional<PlannedItem> PlaceItem(const fs::path& folder, const fs::path& source, Format format,
                                     const fs::path& removalDir)
{
    const ScanRoot root = RootOf(folder);
    return Placer(root, format, removalDir).Place(source.lexically_relative(root.folder).native(), &source);
}

bool ShouldProcess(const CleanupFolderInput& folder)
{
    std::error_code ignored;
    return folder.enabled && fs::is_directory(folder.folder, ignored);
}

CheckResult CheckLicensed(const PluginCatalogue& catalogue, const Grid& licList, std::string_view fileKey)
{
    return Decider(catalogue, licList, Grid{}, true).Decide(fileKey).licensed;
}

CheckResult CheckDemo(const PluginCatalogue& catalogue, const Grid& demoList, std::string_view fileKey)
{
    return Decider(catalogue, Grid{}, demoList, true).Decide(fileKey).demo;
}

Decision Decide(const PluginCatalogue& catalogue, const Grid& licList, const Grid& demoList, bool keepMono,
                std::string_view fileKey)
{
    return Decider(catalogue, licList, demoList, keepMono).Decide(fileKey);
}

std::string_view OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Stays: return "stays";
    case Outcome::Keeping: return "keeping";
    case Outcome::Removing: return "removing";
    }
    return "";
}

std::string_view ListName(ListId list)
{
    return list == ListId::LicList ? "LicList" : "DemoList";
}

std::string_view ItemResultName(ItemResult result)
{
    switch (result) {
    case ItemResult::Kept: return "kept";
    case ItemResult::Moved: return "moved";
    case ItemResult::Failed: return "failed";
    }
    return "";
}

namespace {
std::size_t HashOf(Format format, const fs::path::string_type& source)
{
    return std::hash<fs::path::string_type>{}(source) ^ static_cast<std::size_t>(format);
}
}  // namespace

void RunReport::Add(const ItemRecord& step)
{
    const auto index = static_cast<std::uint32_t>(steps_.size());
    const fs::path::string_type& source = step.source.native();
    const std::size_t hash = HashOf(step.format, source);
    // The passes meet most items twice, at the same place: the place is kept once.
    std::optional<std::uint32_t> place, item;
    const auto [first, last] = placeByHash_.equal_range(hash);
    for (auto it = first; it != last && !place; ++it) {
        const Place& p = places_[it->second];
        if (p.format != step.format || p.source != source)
            continue;
        item = p.item;
        if (p.destination == step.destination.native() &&
            (p.destinationError ? *p.destinationError : std::string()) == step.destinationError)
            place = it->second;
    }
    if (!place) {
        place = static_cast<std::uint32_t>(places_.size());
        Place& p = places_.emplace_back();
        p.source = source;
        p.destination = step.destination.native();
        if (!step.destinationError.empty())
            p.destinationError = std::make_unique<std::string>(step.destinationError);
        p.format = step.format;
        if (!item) {
            item = static_cast<std::uint32_t>(items_.size());
            items_.push_back(index);
        }
        p.item = *item;
        placeByHash_.emplace(hash, *place);
    }
    items_[*item] = index;

    Kept& k = steps_.emplace_back();
    k.place = *place;
    if (!step.error.empty())
        k.error = std::make_unique<std::string>(step.error);
    k.pass = static_cast<std::uint8_t>(step.pass);
    k.result = step.result;
    const Decision& d = step.decision;
    k.outcome = d.outcome;
    k.demo = d.demo;
    k.licensed = d.licensed;
    k.inCatalogue = d.inCatalogue;
    k.mono = d.mono;
    k.keepMono = d.keepMono;
}

ItemRecord RunReport::Step(std::size_t index) const
{
    const Kept& k = steps_.at(index);
    const Place& p = places_[k.place];
    ItemRecord r;
    r.format = p.format;
    r.tag = std::string(InfoOf(p.format).tag);
    r.source = p.source;
    r.fileKey = KeyOf(r.source);
    r.destination = p.destination;
    if (p.destinationError)
        r.destinationError = *p.destinationError;
    if (k.error)
        r.error = *k.error;
    r.decision.outcome = k.outcome;
    r.decision.demo = k.demo;
    r.decision.licensed = k.licensed;
    r.decision.inCatalogue = k.inCatalogue;
    r.decision.mono = k.mono;
    r.decision.keepMono = k.keepMono;
    r.pass = k.pass;
    r.result = k.result;
    return r;
}

std::vector<ItemRecord> RunReport::Steps() const
{
    std::vector<ItemRecord> steps;
    for (std::size_t i = 0; i < steps_.size(); ++i)
        steps.push_back(Step(i));
    return steps;
}

std::vector<ItemRecord> RunReport::Items() const
{
    std::vector<ItemRecord> items;
    ForEachItem([&](const ItemRecord& r) { items.push_back(r); });
    return items;
}

void RunReport::ForEachItem(const std::function<void(const ItemRecord&)>& visit) const
{
    for (const std::uint32_t index : items_)
        visit(Step(index));
}

std::size_t RunReport::Count(ItemResult result) const
{
    return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(),
                                                  [&](std::uint32_t i) { return steps_[i].result == result; }));
}

RunNames NameRun(const fs::path& desktop, const Clock& clock)
{
    RunNames names;
    names.removalDir = AppendName(desktop, std::string(RemovedFolderName) + "_" + platform::CompactStamp(clock()));
    names.logFile = LogFileName(names.removalDir, clock());
    return names;
}

RunNames NameFreeRun(const fs::path& desktop, const Clock& clock)
{
    const std::string stem = std::string(RemovedFolderName) + "_" + platform::CompactStamp(clock());
    RunNames names;
    names.removalDir = AppendName(desktop, stem);
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(names.removalDir, ec)); ++n)
        names.removalDir = AppendName(desktop, stem + "_" + std::to_string(n));
    names.logFile = LogFileName(names.removalDir, clock());
    return names;
}

void CleanUpFolder(const CleanupInput& input, const fs::path& folder, Format format, const fs::path& removalDir,
                   CleanupLog& log, RunReport* report, RunRecord* record, RunObserver* observer)
{
    RunContext run(input, removalDir, log, report, record, observer);
    RunPass(run, RootOf(folder), format, 1);
}

RunListing ListRun(const CleanupInput& input)
{
    RunListing listing;
    for (const FormatInfo& info : Formats) {
        const CleanupFolderInput& folder = input.folders[info.format];
        if (!ShouldProcess(folder))
            continue;
        try {
            listing.entries[info.format] = ListFolder(folder.folder, info.format, true);
        } catch (const std::exception&) {
            // The run meets the folder in its turn and reports it there.
            listing.complete = false;
        }
    }
    return listing;
}

RunReport ProcessFolders(const CleanupInput& input, const fs::path& removalDir, CleanupLog& log, RunRecord* record,
                         RunObserver* observer, const RunListing* listing)
{
    RunReport report;
    if (record) {
        PerFormat<fs::path> walked;
        for (const FormatInfo& info : Formats)
            if (ShouldProcess(input.folders[info.format]))
                walked[info.format] = input.folders[info.format].folder;
        record->PluginFolders(walked);
    }
    RunContext run(input, removalDir, log, &report, record, observer);
    if (listing) {
        for (const FormatInfo& info : Formats)
            if (listing->entries[info.format] && ShouldProcess(input.folders[info.format]))
                run.listedFolders.emplace_back(info.format, Normalised(input.folders[info.format].folder));
    }
    for (const FormatInfo& info : Formats) {
        const CleanupFolderInput& folder = input.folders[info.format];
        if (!ShouldProcess(folder))
            continue;
        log.AddLog(SeparatorLine);
        log.AddLog(info.logHeader);
        log.AddLog(SeparatorLine);
        const ScanRoot root = RootOf(folder.folder);
        // A second pass picks up what the first could not move.
        for (int pass = 1; pass <= 2; ++pass) {
            const Listed* listed = pass == 1 ? StillValid(run, listing, info.format) : nullptr;
            if (!RunPass(run, root, info.format, pass, listed)) {
                log.AddLog("Cleanup cancelled");
                if (record) {
                    try {
                        record->Cancelled(info.format, pass, report.stoppedBefore);
                    } catch (const std::exception&) {
                        // Nothing is in flight: the record's items are complete without it.
                    }
                }
                return report;
            }
        }
    }
    return report;
}

void FinishRun(const RunNames& names, CleanupLog& log, RunRecord* record)
{
    log.AddLog("Cleanup finished");
    try {
        platform::CreateDirectories(names.removalDir);
        if (record) {
            try {
                record->Finished();
            } catch (const std::exception&) {
                // Every move is complete in the record already; the log is what matters now.
            }
        }
        log.Save(names.logFile);
    } catch (const std::exception& e) {
        std::string message = e.what();
        if (!message.empty() && message.back() != '.')
            message += '.';
        throw std::runtime_error(message + " The log was not saved. The run record and the items moved so far are in \"" +
                                 platform::PathToUtf8(names.removalDir) + "\".");
    }
}

std::vector<PlannedItem> PlanFolder(const CleanupInput& input, const fs::path& folder, Format format,
                                    const fs::path& removalDir)
{
    const Decider decider(input.catalogue, input.licList, input.demoList, input.keepMono);
    std::vector<PlannedItem> plan;
    PlanEach(decider, folder, format, removalDir, nullptr, [&](PlannedItem& item) { plan.push_back(std::move(item)); });
    return plan;
}

void ForEachPlanned(const CleanupInput& input, const RunListing& listing, const fs::path& removalDir,
                    const std::function<void(PlannedItem&)>& visit)
{
    const Decider decider(input.catalogue, input.licList, input.demoList, input.keepMono);
    for (const FormatInfo& info : Formats) {
        const CleanupFolderInput& folder = input.folders[info.format];
        if (!ShouldProcess(folder))
            continue;
        const auto& listed = listing.entries[info.format];
        PlanEach(decider, folder.folder, info.format, removalDir, listed ? &*listed : nullptr, visit);
    }
}

std::vector<PlannedItem> PlanRun(const CleanupInput& input, const fs::path& removalDir)
{
    std::vector<PlannedItem> plan;
    ForEachPlanned(input, RunListing{}, removalDir, [&](PlannedItem& item) { plan.push_back(std::move(item)); });
    return plan;
}

}  // namespace vantorel
