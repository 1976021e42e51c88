// What the commands of vantorel-cli share: exit codes, the two kinds of usage error, the
// options and how they are read, the lists built from them, and small text helpers.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/catalogue.h"
#include "cleanup/cleanup.h"
#include "cleanup/formats.h"
#include "lists/grid.h"

namespace vantorel::cli {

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

std::string U8(const fs::path& p);
std::string Quoted(std::string_view s);
// A name or path for the text output: control characters escaped as in the log, so a
// file name can never forge a line.
std::string Shown(std::string_view text);
std::string ShownPath(const fs::path& p);
std::string Dump(const Json& doc);

// --- Options ------------------------------------------------------------------------------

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
    PerFormat<FolderOption> folders;
    bool json = false, yes = false, planOnly = false, help = false;
    bool ifNeeded = false;       // clean: nothing at all when nothing is to move
    bool show = false, remove = false;  // schedule
};

// Reads a command's options (each command takes its own set) with CLI11. Throws UsageError.
Options ParseOptions(std::string_view command, const std::vector<std::string>& args);
void ExpectOperands(const Options& o, std::size_t count, std::string_view what);

// --- Lists --------------------------------------------------------------------------------

struct Lists {
    Grid licList, demoList;
};

Lists LoadProfile(const fs::path& file);
// The profile, --config, --legacy, then --keep and --remove in the order given. Without a
// profile, the configuration's rows as saved are the lists.
Lists BuildLists(const Options& o);
// A configuration's rows as saved, read as any input: refused with InputError unless whole.
Lists LoadConfigLists(const fs::path& file);
fs::path DesktopOf(const Options& o);

// What plan and clean share: options, the catalogue, the lists, the Desktop.
struct Run {
    Options options;
    PluginCatalogue catalogue = BuildPluginCatalogue();
    Lists lists;
    fs::path desktop;

    [[nodiscard]] CleanupInput Input() const;
};
Run PrepareRun(std::string_view command, const std::vector<std::string>& args);

// --- Commands -----------------------------------------------------------------------------

std::string MainHelp();
std::string CommandHelp(std::string_view command);

int ProfileCommand(const std::vector<std::string>& args);
int WhichCommand(const std::vector<std::string>& args);
int PlanCommand(const std::vector<std::string>& args);
int CleanCommand(const std::vector<std::string>& args);
int RestoreCommand(const std::vector<std::string>& args);
int ScheduleCommand(const std::vector<std::string>& args);

// --- The unattended clean (if_needed.cpp) ---------------------------------------------------

// clean --if-needed: true when the run would move nothing; then it has said so, in text or JSON.
bool NothingToClean(const Run& run);

// A clean --if-needed that moved something or failed leaves one event in the system's log,
// when this object goes: the counts, the removal folder, the failure.
class RunEvent {
public:
    explicit RunEvent(bool enabled) : enabled_(enabled) {}
    RunEvent(const RunEvent&) = delete;
    RunEvent& operator=(const RunEvent&) = delete;
    ~RunEvent();
    void Folder(const fs::path& removalDir) { removalDir_ = removalDir; }
    void Counts(long moved, long failed) { moved_ = moved, failed_ = failed, counted_ = true; }
    void Failure(std::string message) { failure_ = std::move(message); }

private:
    bool enabled_;
    fs::path removalDir_;
    long moved_ = 0, failed_ = 0;
    bool counted_ = false;  // a run that never got to its counts stopped
    std::string failure_;
};

}  // namespace vantorel::cli
