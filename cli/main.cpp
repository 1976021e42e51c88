// vantorel-cli: the clean-up of the window, from a command line. It reads the same profile,
// applies the same configuration and list rules, and runs the same engine (PlanRun for a plan,
// NameRun / ProcessFolders / FinishRun for a clean-up), so what it shows and does can never
// differ from the window's run. It adds one thing the window lacks: putting a removal folder's
// items back where they came from.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/catalogue.h"
#include "cleanup/cleanup.h"
#include "cleanup/folders.h"
#include "cleanup/log.h"
#include "cli/console.h"
#include "config/config.h"
#include "lists/grid.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "profile/profile.h"

namespace vantorel::cli {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kDone = 0;
constexpr int kItemErrors = 1;
constexpr int kBadInput = 2;

// Bad usage or unreadable input: reported on stderr with exit code 2, before anything changed.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The command line was fine but what it names cannot be used; no pointer to --help then.
struct InputError : UsageError {
    using UsageError::UsageError;
};

std::string U8(const fs::path& p)
{
    return platform::PathToUtf8(p);
}

std::string Quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// The option that switches a tag's folder off.
std::string NoOption(std::string_view tag)
{
    return tag == "VST3" ? "--no-vst3" : tag == "VST" ? "--no-vst2" : "--no-aax";
}

// --- Help -------------------------------------------------------------------------------

constexpr std::string_view kMainHelp =
    "Usage: vantorel-cli COMMAND [OPTIONS]\n"
    "\n"
    "Shows and performs the clean-up of the UAD plug-in folders that the Vantorel window does:\n"
    "plug-ins that are not kept are moved into a dated removal folder on the Desktop.\n"
    "\n"
    "Commands:\n"
    "  profile FILE             show the two plug-in lists that a system profile gives\n"
    "  plan [OPTIONS]           show what a clean-up would do, item by item; changes nothing\n"
    "  clean [OPTIONS]          clean up the plug-in folders, as the window's run does\n"
    "  restore REMOVAL_FOLDER   move the items of a removal folder back to their plug-in folders\n"
    "  which FILE_KEY           show the licence names that cover a plug-in file\n"
    "\n"
    "Options:\n"
    "  -h, --help               show this help; COMMAND --help shows a command's options\n"
    "      --version            show the version\n"
    "\n"
    "Exit status: 0 done, 1 done with item errors (listed), 2 bad usage or unreadable input\n"
    "(nothing changed).\n";

std::string FolderOptionsHelp()
{
    const FolderSettings d = DefaultFolderSettings();
    return "\nFolders:\n"
           "      --vst3 DIR           the VST3 folder, by default\n"
           "                           " + U8(d.vst3.folder) + "\n"
           "      --vst2 DIR           the VST2 folder, by default\n"
           "                           " + U8(d.vst2.folder) + "\n"
           "      --aax DIR            the AAX folder, by default\n"
           "                           " + U8(d.aax.folder) + "\n"
           "      --no-vst3, --no-vst2, --no-aax\n"
           "                           leave that folder alone\n";
}

constexpr std::string_view kListOptionsHelp =
    "Lists:\n"
    "      --profile FILE       the UADSystemProfile.txt to read (required)\n"
    "      --config FILE        a saved configuration, applied row by row as the window's\n"
    "                           Load Config does\n"
    "      --legacy keep|remove tick or untick every licensed plug-in whose name contains\n"
    "                           \"legacy\"\n"
    "      --keep NAME          tick every row named exactly NAME, in either list (repeatable)\n"
    "      --remove NAME        untick every row named exactly NAME, in either list (repeatable)\n"
    "      --mono keep|remove   keep mono \"(m)\" plug-ins as far as the lists allow, or remove\n"
    "                           them all (default: keep)\n";

constexpr std::string_view kListOrderHelp =
    "\nThe lists are built in this order: the profile, --config, --legacy, then --keep and\n"
    "--remove in the order given.\n";

std::string CommandHelp(std::string_view command)
{
    const std::string desktop = "      --desktop DIR        where the removal folder goes (default: the Desktop)\n";
    const std::string output = "\nOutput:\n"
                               "      --json               machine-readable output\n"
                               "  -h, --help               show this help\n";
    if (command == "profile")
        return "Usage: vantorel-cli profile FILE [--json]\n"
               "\n"
               "Shows the licensed and the demo plug-ins of a system profile as the window loads\n"
               "them: sorted, licensed ones ticked ([x], kept), demo ones not ([ ], removed).\n"
               "With --json the lists have the form of a configuration file, for --config.\n" +
               output;
    if (command == "plan")
        return "Usage: vantorel-cli plan --profile FILE [OPTIONS]\n"
               "\n"
               "Shows what \"clean\" would do with every UAD plug-in file and bundle in the plug-in\n"
               "folders, and why: which licence names matched which rows, and the mono rule.\n"
               "Changes nothing.\n"
               "\n" + std::string(kListOptionsHelp) + FolderOptionsHelp() + desktop + output +
               std::string(kListOrderHelp);
    if (command == "clean")
        return "Usage: vantorel-cli clean --profile FILE [OPTIONS]\n"
               "\n"
               "Moves every UAD plug-in file and bundle that is not kept into a new removal folder\n"
               "UAD_Removed_Plugins_<time> on the Desktop and writes the run's log there, exactly as\n"
               "the window's \"Clean up Plug-ins\" does. Asks first on a terminal; without one it\n"
               "needs --yes.\n"
               "\n" + std::string(kListOptionsHelp) + FolderOptionsHelp() + desktop +
               "\nRun:\n"
               "  -y, --yes                do not ask for confirmation\n" +
               output + std::string(kListOrderHelp);
    if (command == "restore")
        return "Usage: vantorel-cli restore REMOVAL_FOLDER [--plan] [OPTIONS]\n"
               "\n"
               "Moves the items of a removal folder back into the plug-in folders they came from,\n"
               "sub-folders included. An item that exists in the plug-in folder again is never\n"
               "replaced: it is reported and stays in the removal folder. Writes the log\n"
               "Vantorel_restore_<time>.log into the removal folder.\n"
               "\n"
               "Options:\n"
               "      --plan               only show what would be moved back\n" +
               FolderOptionsHelp() + output;
    return "Usage: vantorel-cli which FILE_KEY\n"
           "\n"
           "Shows the licence names that the catalogue gives for a plug-in file key: the file's\n"
           "name without folder and extension, exactly as on disk, e.g. \"UAD Pultec EQP-1A(m)\".\n"
           "Exit status 1 when the key is not in the catalogue.\n"
           "\n"
           "Options:\n"
           "  -h, --help               show this help\n";
}

// --- Options ----------------------------------------------------------------------------

struct FolderOption {
    fs::path folder;
    bool enabled = true;
};

struct Options {
    std::vector<std::string> operands;
    std::optional<fs::path> profile, config, desktop;
    std::vector<std::pair<std::string, bool>> keepChoices;  // name, keep; in the order given
    std::optional<bool> legacyKeep;
    bool keepMono = true;
    FolderOption vst3, vst2, aax;
    bool json = false, yes = false, planOnly = false, help = false;
};

enum Group : unsigned { kJson = 1, kLists = 2, kFolders = 4, kDesktop = 8, kYes = 16, kPlanOnly = 32 };

unsigned GroupsOf(std::string_view command)
{
    if (command == "profile") return kJson;
    if (command == "plan") return kJson | kLists | kFolders | kDesktop;
    if (command == "clean") return kJson | kLists | kFolders | kDesktop | kYes;
    if (command == "restore") return kJson | kFolders | kPlanOnly;
    return 0;
}

bool KeepOrRemove(std::string_view option, std::string_view value)
{
    if (value == "keep") return true;
    if (value == "remove") return false;
    throw UsageError("option '" + std::string(option) + "' takes keep or remove, not '" + std::string(value) + "'");
}

Options ParseOptions(std::string_view command, const std::vector<std::string>& args)
{
    const FolderSettings defaults = DefaultFolderSettings();
    Options o;
    o.vst3.folder = defaults.vst3.folder;
    o.vst2.folder = defaults.vst2.folder;
    o.aax.folder = defaults.aax.folder;
    const unsigned groups = GroupsOf(command);
    bool operandsOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operandsOnly || arg.size() < 2 || arg[0] != '-') {
            o.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError("option '" + name + "' needs a value");
            return args[++i];
        };
        auto allowed = [&](unsigned group) { return (groups & group) != 0; };
        auto flag = [&]() {
            if (inlineValue) throw UsageError("option '" + name + "' takes no value");
        };
        if (name == "-h" || name == "--help") {
            flag();
            o.help = true;
        } else if (name == "--json" && allowed(kJson)) {
            flag();
            o.json = true;
        } else if ((name == "-y" || name == "--yes") && allowed(kYes)) {
            flag();
            o.yes = true;
        } else if (name == "--plan" && allowed(kPlanOnly)) {
            flag();
            o.planOnly = true;
        } else if (name == "--profile" && allowed(kLists)) {
            o.profile = platform::PathFromUtf8(value());
        } else if (name == "--config" && allowed(kLists)) {
            o.config = platform::PathFromUtf8(value());
        } else if ((name == "--keep" || name == "--remove") && allowed(kLists)) {
            o.keepChoices.emplace_back(value(), name == "--keep");
        } else if (name == "--legacy" && allowed(kLists)) {
            o.legacyKeep = KeepOrRemove(name, value());
        } else if (name == "--mono" && allowed(kLists)) {
            o.keepMono = KeepOrRemove(name, value());
        } else if (name == "--desktop" && allowed(kDesktop)) {
            o.desktop = platform::PathFromUtf8(value());
        } else if (allowed(kFolders) && (name == "--vst3" || name == "--vst2" || name == "--aax")) {
            FolderOption& f = name == "--vst3" ? o.vst3 : name == "--vst2" ? o.vst2 : o.aax;
            f.folder = platform::PathFromUtf8(value());
            if (f.folder.empty()) throw UsageError("option '" + name + "' needs a folder");
            f.enabled = true;
        } else if (allowed(kFolders) && (name == "--no-vst3" || name == "--no-vst2" || name == "--no-aax")) {
            flag();
            (name == "--no-vst3" ? o.vst3 : name == "--no-vst2" ? o.vst2 : o.aax).enabled = false;
        } else {
            throw UsageError("unknown option '" + name + "'");
        }
    }
    return o;
}

void ExpectOperands(const Options& o, std::size_t count, std::string_view what)
{
    if (o.operands.size() < count) throw UsageError("missing " + std::string(what));
    if (o.operands.size() > count) throw UsageError("unexpected argument '" + o.operands[count] + "'");
}

// --- Lists ------------------------------------------------------------------------------

struct Lists {
    Grid licList, demoList;
};

Lists LoadProfile(const fs::path& file)
{
    Lists lists;
    std::vector<std::string> licensedNames, demoNames;
    try {
        LoadSystemProfile(file, lists.licList, lists.demoList, licensedNames, demoNames);
    } catch (const std::exception& e) {
        throw InputError(e.what());
    }
    return lists;
}

// The window ignores a configuration file that is missing or not JSON; asked for by name here,
// either one is an input error rather than a silent run with the profile's flags.
void ApplyConfig(Lists& lists, const fs::path& file)
{
    const std::string what = "the configuration \"" + U8(file) + "\"";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw InputError(what + " does not exist");
    try {
        const std::string bytes = platform::ReadWholeFile(file);
        if (!IsConfigJson(bytes)) throw InputError(what + " is not JSON");
        LoadConfigText(lists.demoList, lists.licList, bytes);
    } catch (const InputError&) {
        throw;
    } catch (const std::exception& e) {
        throw InputError("cannot load " + what + ": " + e.what());
    }
}

// Every row of either list named exactly name; a name that no row has is most likely a typo,
// and a --keep that silently kept nothing would let the plug-in go.
void ApplyKeepChoice(Lists& lists, const std::string& name, bool keep)
{
    bool any = false;
    for (Grid* grid : {&lists.licList, &lists.demoList}) {
        for (auto& row : grid->rows) {
            if (row[kNameColumn] == name) {
                row[kKeepColumn] = KeepText(keep);
                any = true;
            }
        }
    }
    if (!any) throw InputError("no plug-in named " + Quoted(name) + " in either list");
}

Lists BuildLists(const Options& o)
{
    if (!o.profile) throw UsageError("missing --profile FILE");
    Lists lists = LoadProfile(*o.profile);
    if (o.config) ApplyConfig(lists, *o.config);
    if (o.legacyKeep) ApplyLegacy(lists.licList, *o.legacyKeep);
    for (const auto& [name, keep] : o.keepChoices) ApplyKeepChoice(lists, name, keep);
    return lists;
}

fs::path DesktopOf(const Options& o)
{
    fs::path desktop = o.desktop ? *o.desktop : platform::DesktopFolder();
    if (desktop.empty()) throw InputError("cannot tell where the Desktop is; name it with --desktop DIR");
    std::error_code ec;
    if (!fs::is_directory(desktop, ec)) throw InputError("the Desktop folder \"" + U8(desktop) + "\" does not exist");
    return desktop;
}

// --- Explaining a decision ----------------------------------------------------------------

struct Match {
    std::string_view list;  // "LicList" or "DemoList"
    std::size_t row;
    std::string name;      // the licence name of the catalogue
    std::string keepCell;  // the row's keep text
};

// Which rows matched which licence name. The engine is asked one name and one row at a time, so
// the explanation follows the very comparison that made the decision.
std::vector<Match> Matches(const PluginCatalogue& catalogue, const Lists& lists, const std::string& key)
{
    std::vector<Match> matches;
    if (!catalogue.ContainsKey(key)) return matches;
    const sarray& names = catalogue.Items(key);
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (std::count(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(n), names[n]) > 0)
            continue;  // a name given twice matches the same rows twice
        PluginCatalogue one;
        one.Add(key, {names[n], names[n]});
        for (std::size_t r = 0; r < lists.licList.RowCount(); ++r) {
            if (CheckLicensed(one, Grid{{lists.licList.rows[r]}}, key).found)
                matches.push_back({"LicList", r, names[n], lists.licList.rows[r][kKeepColumn]});
        }
        for (std::size_t r = 0; r < lists.demoList.RowCount(); ++r) {
            if (CheckDemo(one, Grid{{lists.demoList.rows[r]}}, key).found)
                matches.push_back({"DemoList", r, names[n], lists.demoList.rows[r][kKeepColumn]});
        }
    }
    return matches;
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

std::vector<std::string> LicenceNames(const PluginCatalogue& catalogue, const std::string& key)
{
    std::vector<std::string> names;
    if (catalogue.ContainsKey(key)) {
        for (const auto& name : catalogue.Items(key))
            if (!name.empty()) names.push_back(name);
    }
    return names;
}

// The indented lines under an item: each matching row, a miss, the mono rule.
std::string Reasons(const PluginCatalogue& catalogue, const Lists& lists, bool keepMono, const PlannedItem& item)
{
    std::string out;
    for (const auto& m : Matches(catalogue, lists, item.fileKey)) {
        out += "          " + std::string(m.list == "LicList" ? "licensed " : "demo     ") + Quoted(m.name) + " " +
               m.keepCell + "\n";
    }
    if (item.decision.NotFound()) {
        const auto names = LicenceNames(catalogue, item.fileKey);
        std::string why = "not in the catalogue";
        if (catalogue.ContainsKey(item.fileKey)) {
            why = "licence names";
            for (std::size_t i = 0; i < names.size(); ++i) why += (i ? ", " : " ") + Quoted(names[i]);
        }
        out += "          not found in List! (" + why + ")\n";
    }
    if (item.decision.mono)
        out += keepMono ? "          mono     \"(m)\" in the name; the lists decide (--mono keep)\n"
                        : "          mono     \"(m)\" in the name; removed (--mono remove)\n";
    return out;
}

Json DecisionJson(const PluginCatalogue& catalogue, const Lists& lists, const PlannedItem& item)
{
    const Decision& d = item.decision;
    Json matches = Json::array();
    for (const auto& m : Matches(catalogue, lists, item.fileKey))
        matches.push_back({{"list", m.list}, {"row", m.row}, {"name", m.name}, {"keep", m.keepCell}});
    return {
        {"outcome", OutcomeName(d.outcome)},
        {"inCatalogue", catalogue.ContainsKey(item.fileKey)},
        {"licenceNames", LicenceNames(catalogue, item.fileKey)},
        {"licensed", {{"found", d.licensed.found}, {"keep", d.licensed.keep}}},
        {"demo", {{"found", d.demo.found}, {"keep", d.demo.keep}}},
        {"notFound", d.NotFound()},
        {"mono", d.mono},
        {"matches", matches},
    };
}

// --- Plan and clean -----------------------------------------------------------------------

struct Run {
    Options options;
    PluginCatalogue catalogue = BuildPluginCatalogue();
    Lists lists;
    fs::path desktop;

    [[nodiscard]] CleanupInput Input() const
    {
        return {catalogue, lists.licList, lists.demoList, options.keepMono,
                {options.vst3.folder, options.vst3.enabled},
                {options.vst2.folder, options.vst2.enabled},
                {options.aax.folder, options.aax.enabled}};
    }
    [[nodiscard]] const FolderOption& Folder(std::size_t kind) const
    {
        const FolderOption* folders[] = {&options.vst3, &options.vst2, &options.aax};
        return *folders[kind];
    }
};

Run PrepareRun(std::string_view command, const std::vector<std::string>& args)
{
    Run run;
    run.options = ParseOptions(command, args);
    if (run.options.help) return run;
    ExpectOperands(run.options, 0, "");
    run.lists = BuildLists(run.options);
    run.desktop = DesktopOf(run.options);
    return run;
}

std::string FolderState(const FolderOption& f, std::string_view tag)
{
    std::error_code ec;
    if (!f.enabled) return "off: " + NoOption(tag);
    if (!fs::is_directory(f.folder, ec)) return "not found, skipped";
    return "";
}

Json FoldersJson(const Run& run)
{
    Json folders = Json::array();
    for (std::size_t k = 0; k < FolderKinds.size(); ++k) {
        const FolderOption& f = run.Folder(k);
        std::error_code ec;
        folders.push_back({{"tag", FolderKinds[k].tag}, {"folder", U8(f.folder)}, {"enabled", f.enabled},
                           {"exists", fs::is_directory(f.folder, ec)}});
    }
    return folders;
}

std::string Relative(const fs::path& p, const fs::path& base)
{
    const fs::path r = p.lexically_relative(base);
    return U8(r.empty() ? p : r);
}

// Both outputs walk the items folder by folder; `result` gives the first word of an item's line.
// The plan adds why, and where a removed item goes.
template <class ResultWord>
std::string ItemsText(const Run& run, const std::vector<PlannedItem>& items, const fs::path& removalDir,
                      bool reasons, ResultWord result)
{
    std::string out;
    for (std::size_t k = 0; k < FolderKinds.size(); ++k) {
        const FolderOption& f = run.Folder(k);
        const std::string state = FolderState(f, FolderKinds[k].tag);
        out += "\n" + std::string(FolderKinds[k].tag) + "  " + U8(f.folder) + (state.empty() ? "" : "  (" + state + ")") +
               "\n";
        for (const auto& item : items) {
            if (item.tag != FolderKinds[k].tag) continue;
            const std::string word = result(item);
            out += "  " + word + std::string(word.size() < 7 ? 7 - word.size() : 1, ' ') + Relative(item.source, f.folder) + "\n";
            if (!reasons) continue;
            out += Reasons(run.catalogue, run.lists, run.options.keepMono, item);
            if (item.decision.outcome == Outcome::Removing)
                out += "          to       " + Relative(item.destination, removalDir) + "\n";
        }
    }
    return out;
}

// A folder that cannot be listed stops the plan before anything has moved.
std::vector<PlannedItem> Plan(const CleanupInput& input, const fs::path& removalDir)
{
    try {
        return PlanRun(input, removalDir);
    } catch (const std::exception& e) {
        throw InputError(e.what());
    }
}

int PlanCommand(const std::vector<std::string>& args)
{
    Run run = PrepareRun("plan", args);
    if (run.options.help) return WriteOut(CommandHelp("plan")), kDone;
    const RunNames names = NameRun(run.desktop, &platform::Now);
    const std::vector<PlannedItem> plan = Plan(run.Input(), names.removalDir);
    const auto moves = std::count_if(plan.begin(), plan.end(),
                                     [](const PlannedItem& i) { return i.decision.outcome == Outcome::Removing; });
    if (run.lists.licList.RowCount() == 0)
        WriteErr("vantorel-cli: note: the profile lists no licensed plug-in, so \"clean\" would refuse to run\n");
    if (run.options.json) {
        Json items = Json::array();
        for (const auto& item : plan) {
            Json j = {{"tag", item.tag}, {"fileKey", item.fileKey}, {"source", U8(item.source)},
                      {"destination", U8(item.destination)}};
            j.update(DecisionJson(run.catalogue, run.lists, item));
            items.push_back(std::move(j));
        }
        const Json doc = {{"removalDir", U8(names.removalDir)}, {"keepMono", run.options.keepMono},
                          {"folders", FoldersJson(run)}, {"items", items},
                          {"summary", {{"move", moves}, {"keep", static_cast<long>(plan.size()) - moves}}}};
        WriteOut(doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
        return kDone;
    }
    std::string out = "Plan only: nothing is moved. A clean-up now would use the removal folder\n  " +
                      U8(names.removalDir) + "\n";
    out += ItemsText(run, plan, names.removalDir, true, [](const PlannedItem& i) {
        return i.decision.outcome == Outcome::Removing ? "move" : "keep";
    });
    out += "\n" + std::to_string(plan.size()) + " items: " + std::to_string(moves) + " to move, " +
           std::to_string(static_cast<long>(plan.size()) - moves) + " to keep.\n";
    WriteOut(out);
    return kDone;
}

bool Confirmed(const Options& o)
{
    if (o.yes) return true;
    if (!InputIsTerminal())
        throw InputError("clean asks for confirmation, but there is no terminal to ask on; add --yes");
    WriteErr("Do you really want to clean up UAD Plugins? [y/N] ");
    const auto answer = ReadInputLine();
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes" || *answer == "Yes" || *answer == "YES");
}

bool Exists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

int CleanCommand(const std::vector<std::string>& args)
{
    Run run = PrepareRun("clean", args);
    if (run.options.help) return WriteOut(CommandHelp("clean")), kDone;
    if (run.lists.licList.RowCount() == 0)
        throw InputError("\"" + U8(*run.options.profile) +
                         "\" lists no licensed (\"Authorized\") plug-in; a clean-up needs at least one");
    if (!Confirmed(run.options)) {
        WriteErr("Nothing was changed.\n");
        return kDone;
    }

    // The window's run, step by step; the plan taken just before names every item it will meet.
    CleanupLog log;
    const RunNames names = NameRun(run.desktop, log.GetClock());
    const CleanupInput input = run.Input();
    const std::vector<PlannedItem> plan = Plan(input, names.removalDir);
    try {
        ProcessFolders(input, names.removalDir, log);
        FinishRun(names, log);
    } catch (const std::exception& e) {
        // Items may have moved already, so this is no input error: say where they are.
        WriteErr("vantorel-cli: the clean-up stopped: " + std::string(e.what()) + "\nItems moved so far are in " +
                 U8(names.removalDir) + "; no log was written.\n");
        return kItemErrors;
    }

    std::vector<std::string> errors;
    for (const auto& line : log.Lines()) {
        if (const auto at = line.find(" - Error processing "); at != std::string::npos) errors.push_back(line.substr(at + 3));
    }
    auto result = [](const PlannedItem& i) -> std::string {
        if (i.decision.outcome != Outcome::Removing) return "kept";
        return !Exists(i.source) && Exists(i.destination) ? "moved" : "FAILED";
    };
    long moved = 0, failed = 0;
    for (const auto& item : plan) {
        const std::string r = result(item);
        moved += r == "moved";
        failed += r == "FAILED";
    }
    const int code = errors.empty() && failed == 0 ? kDone : kItemErrors;

    if (run.options.json) {
        Json items = Json::array();
        for (const auto& item : plan) {
            std::string r = result(item);
            std::transform(r.begin(), r.end(), r.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
            items.push_back({{"tag", item.tag}, {"fileKey", item.fileKey}, {"source", U8(item.source)},
                             {"destination", U8(item.destination)}, {"outcome", OutcomeName(item.decision.outcome)},
                             {"result", r}});
        }
        const Json doc = {{"removalDir", U8(names.removalDir)}, {"logFile", U8(names.logFile)},
                          {"keepMono", run.options.keepMono}, {"folders", FoldersJson(run)}, {"items", items},
                          {"errors", errors}, {"log", log.Lines()},
                          {"summary", {{"moved", moved}, {"failed", failed}}}};
        WriteOut(doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
        return code;
    }
    std::string out = "Removal folder: " + U8(names.removalDir) + "\n";
    out += ItemsText(run, plan, names.removalDir, false, result);
    if (!errors.empty()) {
        out += "\nErrors:\n";
        for (const auto& e : errors) out += "  " + e + "\n";
    }
    out += "\nClean up finished! " + std::to_string(moved) + " moved, " + std::to_string(failed) + " failed.\n";
    out += "Log: " + U8(names.logFile) + "\n";
    WriteOut(out);
    return code;
}

// --- Restore ------------------------------------------------------------------------------

struct RestoreItem {
    std::string tag;
    fs::path source, destination;
    std::string name;    // the item's place below "Universal Audio", for messages
    std::string result;  // "restored", "planned", "exists", "failed"
    std::string error;
};

bool IsInside(const fs::path& p, const fs::path& dir)
{
    auto [d, q] = std::mismatch(dir.begin(), dir.end(), p.begin(), p.end());
    return d == dir.end() && q != p.end();
}

// Folders the items left behind, deepest first; a folder that still holds anything stays.
void RemoveEmptyFolders(const fs::path& root)
{
    std::error_code ec;
    std::vector<fs::path> dirs{root};
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) dirs.push_back(it->path());
    }
    std::sort(dirs.begin(), dirs.end(), [](const fs::path& a, const fs::path& b) {
        return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    for (const auto& d : dirs) {
        if (fs::is_empty(d, ec) && !ec) fs::remove(d, ec);
    }
}

// The three plural names of the restore log's headers, in FolderKinds order.
constexpr std::string_view kRestoreHeaders[] = {"Restoring VST3s...", "Restoring VST2s...", "Restoring AAXs..."};

int RestoreCommand(const std::vector<std::string>& args)
{
    const Options o = ParseOptions("restore", args);
    if (o.help) return WriteOut(CommandHelp("restore")), kDone;
    ExpectOperands(o, 1, "REMOVAL_FOLDER");
    const fs::path removalDir = platform::PathFromUtf8(o.operands[0]);
    std::error_code ec;
    if (!fs::is_directory(removalDir, ec))
        throw InputError("the removal folder \"" + U8(removalDir) + "\" does not exist");

    // Everything is listed before anything moves, so an unreadable folder changes nothing.
    std::vector<RestoreItem> items;
    std::vector<std::string> skipped;
    std::vector<std::size_t> kinds;  // the FolderKinds with items, in order
    const FolderOption* folders[] = {&o.vst3, &o.vst2, &o.aax};
    for (std::size_t k = 0; k < FolderKinds.size(); ++k) {
        const FolderKind& kind = FolderKinds[k];
        const fs::path root = removalDir / platform::PathFromUtf8(kind.tag) / platform::PathFromUtf8(VendorFolder);
        if (!fs::is_directory(root, ec)) continue;
        if (!folders[k]->enabled) {
            skipped.emplace_back(kind.tag);
            continue;
        }
        kinds.push_back(k);
        std::vector<fs::path> listed;
        try {
            listed = platform::ListRecursive(root, kind.mask.substr(1),
                                             kind.tag == "VST" ? platform::EntryKind::Files : platform::EntryKind::Directories);
        } catch (const std::exception& e) {
            throw InputError("cannot read \"" + U8(root) + "\": " + e.what());
        }
        fs::path lastItem;
        for (const auto& source : listed) {
            // A bundle moves with everything inside it.
            if (!lastItem.empty() && IsInside(source, lastItem)) continue;
            lastItem = source;
            const fs::path relative = source.lexically_relative(root);
            items.push_back({std::string(kind.tag), source, folders[k]->folder / relative, U8(relative), "", ""});
        }
    }

    // A folder without them (a run that removed nothing, or a wrong folder) gets no restore log.
    if (kinds.empty() && skipped.empty())
        throw InputError("\"" + U8(removalDir) + "\" holds no VST3, VST or AAX folder of removed plug-ins");

    CleanupLog log;
    for (std::size_t k : kinds) {
        const FolderKind& kind = FolderKinds[k];
        const fs::path& target = folders[k]->folder;
        if (!o.planOnly) {
            log.AddLog(SeparatorLine);
            log.AddLog(kRestoreHeaders[k]);
            log.AddLog(SeparatorLine);
        }
        for (auto& item : items) {
            if (item.tag != kind.tag) continue;
            if (!o.planOnly) log.AddLog("Restoring   " + item.name);
            if (!fs::is_directory(target, ec)) {
                item.result = "failed";
                item.error = "the plug-in folder \"" + U8(target) + "\" does not exist";
            } else if (Exists(item.destination)) {
                item.result = "exists";
                item.error = "\"" + U8(item.destination) + "\" exists again; the item stays in the removal folder";
            } else if (o.planOnly) {
                item.result = "planned";
            } else {
                try {
                    fs::create_directories(item.destination.parent_path());
                    if (kind.tag == "VST")
                        platform::MoveFileNoReplace(item.source, item.destination);
                    else
                        platform::MoveDirectoryNoReplace(item.source, item.destination);
                    item.result = "restored";
                } catch (const std::exception& e) {
                    item.result = "failed";
                    item.error = e.what();
                }
            }
            if (!o.planOnly && !item.error.empty()) log.AddLog("Error restoring " + item.name + ". " + item.error);
        }
    }

    fs::path logFile;
    if (!o.planOnly) {
        for (std::size_t k : kinds) RemoveEmptyFolders(removalDir / platform::PathFromUtf8(FolderKinds[k].tag));
        log.AddLog("Restore finished");
        // A second restore in the same second must not replace the first one's record.
        const std::string stem = "Vantorel_restore_" + platform::CompactStamp(log.GetClock()());
        logFile = AppendName(removalDir, stem + ".log");
        for (int n = 2; Exists(logFile); ++n) logFile = AppendName(removalDir, stem + "_" + std::to_string(n) + ".log");
        try {
            log.Save(logFile);
        } catch (const std::exception& e) {
            WriteErr("vantorel-cli: the restore log could not be written: " + std::string(e.what()) + "\n");
            logFile.clear();
        }
    }
    const bool anyError = std::any_of(items.begin(), items.end(), [](const RestoreItem& i) { return !i.error.empty(); });
    // A plan only shows; what it reports would be an error of the real restore.
    const int code = !o.planOnly && (anyError || logFile.empty()) ? kItemErrors : kDone;

    if (o.json) {
        Json list = Json::array();
        for (const auto& i : items) {
            Json j = {{"tag", i.tag}, {"source", U8(i.source)}, {"destination", U8(i.destination)}, {"result", i.result}};
            if (!i.error.empty()) j["error"] = i.error;
            list.push_back(std::move(j));
        }
        const Json doc = {{"removalDir", U8(removalDir)}, {"plan", o.planOnly},
                          {"logFile", logFile.empty() ? Json() : Json(U8(logFile))}, {"skipped", skipped},
                          {"items", list}};
        WriteOut(doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
        return code;
    }
    std::string out = std::string(o.planOnly ? "Plan only: nothing is moved.\n" : "") + "Removal folder: " +
                      U8(removalDir) + "\n";
    long restored = 0;
    for (std::size_t k = 0; k < FolderKinds.size(); ++k) {
        const std::string tag(FolderKinds[k].tag);
        if (std::find(skipped.begin(), skipped.end(), tag) != skipped.end())
            out += "\n" + tag + "  left alone (" + NoOption(tag) + ")\n";
        if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) continue;
        out += "\n" + tag + "  back to " + U8(folders[k]->folder) + "\n";
        for (const auto& i : items) {
            if (i.tag != tag) continue;
            const std::string word = i.result == "planned" ? "restore" : i.result;
            out += "  " + word + std::string(word.size() < 10 ? 10 - word.size() : 1, ' ') + i.name + "\n";
            if (!i.error.empty()) out += "            " + i.error + "\n";
            restored += i.result == "restored";
        }
    }
    out += "\n";
    if (items.empty()) out += "Nothing to restore.\n";
    if (!o.planOnly) {
        out += std::to_string(restored) + " of " + std::to_string(items.size()) + " items restored.\n";
        if (!logFile.empty()) out += "Log: " + U8(logFile) + "\n";
    }
    WriteOut(out);
    return code;
}

// --- Profile and which --------------------------------------------------------------------

int ProfileCommand(const std::vector<std::string>& args)
{
    const Options o = ParseOptions("profile", args);
    if (o.help) return WriteOut(CommandHelp("profile")), kDone;
    ExpectOperands(o, 1, "FILE");
    const Lists lists = LoadProfile(platform::PathFromUtf8(o.operands[0]));
    if (o.json) {
        // The members of the configuration file, so the output can be edited and loaded back.
        auto rows = [](const Grid& g) {
            Json a = Json::array();
            for (const auto& row : g.rows) a.push_back({{"Checked", row[kKeepColumn] == kTrueText}, {"Text", row[kNameColumn]}});
            return a;
        };
        const Json doc = {{"DemoList", rows(lists.demoList)}, {"LicList", rows(lists.licList)}};
        WriteOut(doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
        return kDone;
    }
    auto show = [](std::string_view title, const Grid& g) {
        std::string out = std::string(title) + " (" + std::to_string(g.RowCount()) + "):\n";
        for (const auto& row : g.rows)
            out += std::string(row[kKeepColumn] == kTrueText ? "  [x] " : "  [ ] ") +
                   (row[kNameColumn].empty() ? "\"\"" : row[kNameColumn]) + "\n";
        return out;
    };
    WriteOut(show("Licensed plug-ins", lists.licList) + "\n" + show("Demo plug-ins", lists.demoList));
    return kDone;
}

int WhichCommand(const std::vector<std::string>& args)
{
    const Options o = ParseOptions("which", args);
    if (o.help) return WriteOut(CommandHelp("which")), kDone;
    ExpectOperands(o, 1, "FILE_KEY");
    const PluginCatalogue catalogue = BuildPluginCatalogue();
    const std::string& key = o.operands[0];
    if (!catalogue.ContainsKey(key)) {
        WriteErr("vantorel-cli: " + Quoted(key) + " is not in the catalogue (keys match exactly, letter case included)\n");
        return kItemErrors;
    }
    std::string out;
    for (const auto& name : LicenceNames(catalogue, key)) out += name + "\n";
    WriteOut(out);
    return kDone;
}

int Main(const std::vector<std::string>& argv)
{
    const std::string command = argv.size() > 1 ? argv[1] : "";
    const std::vector<std::string> args(argv.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(argv.size())),
                                        argv.end());
    try {
        if (command == "-h" || command == "--help") return WriteOut(kMainHelp), kDone;
        if (command == "--version") return WriteOut(VANTOREL_VERSION "\n"), kDone;
        if (command == "profile") return ProfileCommand(args);
        if (command == "plan") return PlanCommand(args);
        if (command == "clean") return CleanCommand(args);
        if (command == "restore") return RestoreCommand(args);
        if (command == "which") return WhichCommand(args);
        if (command.empty()) throw UsageError("missing command");
        throw UsageError("unknown command '" + command + "'");
    } catch (const InputError& e) {
        WriteErr("vantorel-cli: " + std::string(e.what()) + "\n");
        return kBadInput;
    } catch (const UsageError& e) {
        const bool known = command == "profile" || command == "plan" || command == "clean" || command == "restore" ||
                           command == "which";
        WriteErr("vantorel-cli: " + std::string(e.what()) + "\nTry 'vantorel-cli " + (known ? command + " " : "") +
                 "--help'.\n");
        return kBadInput;
    } catch (const std::exception& e) {
        WriteErr("vantorel-cli: " + std::string(e.what()) + "\n");
        return kItemErrors;
    }
}

}  // namespace

}  // namespace vantorel::cli

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(vantorel::platform::Narrow(argv[i]));
    return vantorel::cli::Main(args);
}
#else
int main(int argc, char** argv)
{
    return vantorel::cli::Main(std::vector<std::string>(argv, argv + argc));
}
#endif
