/*
 * Turns a command's arguments into Options, then into the lists and Desktop a run needs.
 * ParseOptions registers only the options the command's groups allow, parses them, and converts
 * the texts into paths, flags and ordered keep choices. BuildLists loads a profile or a
 * configuration, then overlays the configuration, the legacy choice and each --keep or --remove.
 * PrepareRun chains parsing, the operand check, the lists and the Desktop. Mistakes in the
 * arguments throw UsageError; files or folders that cannot be used throw InputError.
 */
#include "cli/common.h"

#include <algorithm>
#include <system_error>

#include <CLI/CLI.hpp>

#include "cleanup/folders.h"
#include "cleanup/log.h"
#include "config/config.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "profile/profile.h"

namespace vantorel::cli {

std::string U8(const fs::path& p)
{
    return platform::PathToUtf8(p);
}

std::string Quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

std::string Shown(std::string_view text)
{
    return EscapeControls(text);
}

std::string ShownPath(const fs::path& p)
{
    return Shown(U8(p));
}

std::string Dump(const Json& doc)
{
    // Indents by two spaces and leaves non-ASCII text unescaped. Invalid UTF-8 is replaced rather
    // than making dump throw.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// --- Options ------------------------------------------------------------------------------

namespace {

// Bit flags; each command's set is the OR of the groups whose options it accepts.
enum Group : unsigned {
    kJson = 1, kLists = 2, kFolders = 4, kDesktop = 8, kYes = 16, kPlanOnly = 32, kIfNeeded = 64, kSchedule = 128
};

unsigned GroupsOf(std::string_view command)
{
    if (command == "profile") return kJson;
    if (command == "plan") return kJson | kLists | kFolders | kDesktop;
    if (command == "clean") return kJson | kLists | kFolders | kDesktop | kYes | kIfNeeded;
    if (command == "schedule") return kJson | kFolders | kSchedule;
    if (command == "restore") return kJson | kFolders | kPlanOnly;
    // An unknown command gets no groups: only help and operands are registered.
    return 0;
}

bool KeepOrRemove(std::string_view option, std::string_view value)
{
    if (value == "keep") return true;
    if (value == "remove") return false;
    // The match is exact, so "Keep" or "yes" is a usage error.
    throw UsageError("option '" + std::string(option) + "' takes keep or remove, not '" + std::string(value) + "'");
}

}  // namespace

Options ParseOptions(std::string_view command, const std::vector<std::string>& args)
{
    const FolderSettings defaults = DefaultFolderSettings();
    Options o;
    // Every folder starts at its default, so a folder option that is not given keeps it.
    for (const FormatInfo& f : Formats) o.folders[f.format].folder = defaults.Of(f.format).folder;
    const unsigned groups = GroupsOf(command);

    CLI::App app("", "vantorel-cli " + std::string(command));
    // Called with no arguments, set_help_flag removes CLI11's own help flag, so the one added on
    // the next line is the only one.
    app.set_help_flag();  // the help texts are our own
    app.add_flag("-h,--help", o.help);
    app.add_option("operands", o.operands);
    std::string profile, config, desktop, legacy, mono;
    std::vector<std::string> keeps, removes;
    CLI::Option *keepOption = nullptr, *removeOption = nullptr;
    PerFormat<std::string> folderTexts;
    PerFormat<bool> off{};
    PerFormat<CLI::Option*> folderOptions{};
    if (groups & kJson) app.add_flag("--json", o.json);
    if (groups & kYes) app.add_flag("-y,--yes", o.yes);
    if (groups & kPlanOnly) app.add_flag("--plan", o.planOnly);
    if (groups & kLists) {
        app.add_option("--profile", profile);
        app.add_option("--config", config);
        app.add_option("--legacy", legacy);
        app.add_option("--mono", mono);
        // Each --keep or --remove takes exactly one value; several names need the option repeated.
        keepOption = app.add_option("--keep", keeps)->allow_extra_args(false);
        removeOption = app.add_option("--remove", removes)->allow_extra_args(false);
    }
    if (groups & kIfNeeded) app.add_flag("--if-needed", o.ifNeeded);
    if (groups & kSchedule) {
        app.add_option("--config", config);
        app.add_option("--mono", mono);
        app.add_flag("--show", o.show);
        // Here --remove is a flag, unlike the --remove of clean; no command has both the kLists
        // and kSchedule groups, so the two never meet.
        app.add_flag("--remove", o.remove);
    }
    if (groups & kDesktop) app.add_option("--desktop", desktop);
    if (groups & kFolders) {
        for (const FormatInfo& f : Formats) {
            folderOptions[f.format] = app.add_option("--" + std::string(f.option), folderTexts[f.format]);
            app.add_flag("--no-" + std::string(f.option), off[f.format]);
        }
    }
    try {
        // CLI11 takes a vector argument in reverse order and consumes it from the back.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    // With help asked for, the remaining values are neither checked nor converted.
    if (o.help) return o;

    auto given = [&](const char* name) { return app.count(name) > 0; };
    if ((groups & kLists) && given("--profile")) o.profile = platform::PathFromUtf8(profile);
    if ((groups & (kLists | kSchedule)) && given("--config")) o.config = platform::PathFromUtf8(config);
    if ((groups & kLists) && given("--legacy")) o.legacyKeep = KeepOrRemove("--legacy", legacy);
    if ((groups & (kLists | kSchedule)) && given("--mono")) o.keepMono = KeepOrRemove("--mono", mono);
    if ((groups & kDesktop) && given("--desktop")) o.desktop = platform::PathFromUtf8(desktop);
    if (groups & kFolders) {
        for (const FormatInfo& f : Formats) {
            if (folderOptions[f.format]->count() > 0) {
                // A folder option given with an empty text is refused rather than turned into an
                // empty path.
                if (folderTexts[f.format].empty())
                    throw UsageError("option '--" + std::string(f.option) + "' needs a folder");
                o.folders[f.format].folder = platform::PathFromUtf8(folderTexts[f.format]);
            }
            // --no-<format> disables the format whatever folder is given for it.
            o.folders[f.format].enabled = !off[f.format];
        }
    }
    // --keep and --remove take effect in the order given, whichever comes first.
    std::size_t k = 0, r = 0;
    // parse_order names an option once for each time it occurs, so k and r pair each occurrence
    // with its next value. For example, "--remove A --keep B --remove C" gives (A, remove), (B,
    // keep), (C, remove). The choices are then applied in that order, so a later choice for the
    // same name wins.
    for (const CLI::Option* opt : app.parse_order()) {
        if (opt == keepOption && k < keeps.size()) o.keepChoices.emplace_back(keeps[k++], true);
        if (opt == removeOption && r < removes.size()) o.keepChoices.emplace_back(removes[r++], false);
    }
    return o;
}

void ExpectOperands(const Options& o, std::size_t count, std::string_view what)
{
    // With count 0, any operand at all is reported as unexpected.
    if (o.operands.size() < count) throw UsageError("missing " + std::string(what));
    if (o.operands.size() > count) throw UsageError("unexpected argument '" + o.operands[count] + "'");
}

// --- Lists --------------------------------------------------------------------------------

Lists LoadProfile(const fs::path& file)
{
    Lists lists;
    std::vector<std::string> licensedNames, demoNames;
    // Any failure of the loader becomes an InputError; the name lists it fills are discarded.
    try {
        LoadSystemProfile(file, lists.licList, lists.demoList, licensedNames, demoNames);
    } catch (const std::exception& e) {
        throw InputError(e.what());
    }
    return lists;
}

namespace {

// The window ignores a configuration file that is missing or not JSON; asked for by name here,
// either one is an input error rather than a silent run with the profile's flags.
std::string ReadConfigFile(const fs::path& file, const std::string& what)
{
    std::error_code ec;
    // A pipe or a device exists but is no file; the reader says why it refuses it.
    if (!fs::exists(file, ec)) throw InputError(what + " does not exist");
    try {
        std::string bytes = platform::ReadWholeFile(file);
        if (!IsConfigJson(bytes)) throw InputError(what + " is not JSON");
        return bytes;
    } catch (const InputError&) {
        throw;
    } catch (const std::exception& e) {
        throw InputError("cannot load " + what + ": " + e.what());
    }
}

std::string ConfigWhat(const fs::path& file)
{
    return "the configuration \"" + U8(file) + "\"";
}

void ApplyConfig(Lists& lists, const fs::path& file)
{
    const std::string what = ConfigWhat(file);
    const std::string bytes = ReadConfigFile(file, what);
    try {
        // Applies the configuration on top of the lists already loaded from the profile.
        LoadConfigText(lists.demoList, lists.licList, bytes);
    } catch (const std::exception& e) {
        throw InputError("cannot load " + what + ": " + e.what());
    }
}

// Every row of either list named exactly name; a name that no row has is most likely a typo,
// and a --keep that silently kept nothing would let the plug-in go.
void ApplyKeepChoice(Lists& lists, const std::string& name, bool keep)
{
    bool any = false;
    // A name found in both lists is set in both.
    for (Grid* grid : {&lists.licList, &lists.demoList}) {
        for (auto& row : grid->rows) {
            if (row[kNameColumn] == name) {
                row[kKeepColumn] = KeepText(keep);
                any = true;
            }
        }
    }
    // Throws on the first unknown name, before the later keep choices are applied.
    if (!any) throw InputError("no plug-in named " + Quoted(name) + " in either list");
}

}  // namespace

Lists LoadConfigLists(const fs::path& file)
{
    const std::string what = ConfigWhat(file);
    const std::string bytes = ReadConfigFile(file, what);
    Lists lists;
    try {
        LoadConfigListsText(lists.demoList, lists.licList, bytes);
    } catch (const std::exception& e) {
        throw InputError("cannot load " + what + ": " + e.what());
    }
    return lists;
}

Lists BuildLists(const Options& o)
{
    if (!o.profile && !o.config) throw UsageError("missing --profile FILE or --config FILE");
    // A saved configuration holds both lists whole; a plug-in that came later is in no row and stays.
    Lists lists = o.profile ? LoadProfile(*o.profile) : LoadConfigLists(*o.config);
    if (o.profile && o.config) ApplyConfig(lists, *o.config);
    if (o.legacyKeep) ApplyLegacy(lists.licList, *o.legacyKeep);
    // Keep choices are applied last, after the legacy choice, in command-line order.
    for (const auto& [name, keep] : o.keepChoices) ApplyKeepChoice(lists, name, keep);
    return lists;
}

fs::path DesktopOf(const Options& o)
{
    fs::path desktop = o.desktop ? *o.desktop : platform::DesktopFolder();
    // An empty path means the platform could not find the Desktop and --desktop was not given.
    if (desktop.empty()) throw InputError("cannot tell where the Desktop is; name it with --desktop DIR");
    std::error_code ec;
    // An error while checking counts as "does not exist", as does a path that is a file.
    if (!fs::is_directory(desktop, ec)) throw InputError("the Desktop folder \"" + U8(desktop) + "\" does not exist");
    return desktop;
}

CleanupInput Run::Input() const
{
    // The folders are left empty here and filled from the options in the loop below.
    CleanupInput input{catalogue, lists.licList, lists.demoList, options.keepMono, {}};
    for (const FormatInfo& f : Formats)
        input.folders[f.format] = {options.folders[f.format].folder, options.folders[f.format].enabled};
    return input;
}

Run PrepareRun(std::string_view command, const std::vector<std::string>& args)
{
    Run run;
    run.options = ParseOptions(command, args);
    if (run.options.help) return run;
    // None of the commands prepared here take operands.
    ExpectOperands(run.options, 0, "");
    run.lists = BuildLists(run.options);
    run.desktop = DesktopOf(run.options);
    return run;
}

}  // namespace vantorel::cli
