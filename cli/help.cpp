// The help texts of vantorel-cli, one per command.
#include "cli/common.h"
#include "cleanup/folders.h"

namespace vantorel::cli {

namespace {

// The exit statuses listed here are kDone, kItemErrors and kBadInput (0, 1, 2) from common.h.
constexpr std::string_view kMainHelpText =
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
    "  schedule [OPTIONS]       re-clean the plug-in folders after every update (Windows)\n"
    "\n"
    "Options:\n"
    "  -h, --help               show this help; COMMAND --help shows a command's options\n"
    "      --version            show the version\n"
    "\n"
    "Exit status: 0 done, 1 done with item errors (listed), 2 bad usage or unreadable input\n"
    "(nothing changed).\n";

// Built at run time from the Formats table and DefaultFolderSettings, so the listed options and
// default folders follow those rather than fixed text.
std::string FolderOptionsHelp()
{
    // The defaults are read once per call and shown through U8.
    const FolderSettings d = DefaultFolderSettings();
    std::string out = "\nFolders:\n";
    std::string noOptions;
    for (const FormatInfo& f : Formats) {
        // With six spaces and "--", an option of four letters makes a 16-character string here.
        std::string option = "      --" + std::string(f.option) + " DIR";
        // Pads with spaces, or cuts, to exactly 27 characters: the column where every description
        // in these texts starts. The 16-character example gets 11 spaces. The continuation line
        // below is 27 spaces for the same reason.
        option.resize(27, ' ');
        // VST2 is named "VST2" here; every other format is named by its tag.
        out += option + "the " + (f.format == Format::Vst2 ? std::string("VST2") : std::string(f.tag)) +
               " folder, by default\n                           " + U8(d.Of(f.format).folder) + "\n";
        // Joined with ", ", with no separator before the first: formats a and b give "--no-a,
        // --no-b".
        noOptions += (noOptions.empty() ? "" : ", ") + std::string("--no-") + std::string(f.option);
    }
    // All the --no- options share one description line under them.
    return out + "      " + noOptions + "\n                           leave that folder alone\n";
}

// Used by plan and clean only, which follow it with the folder options, --desktop, the output
// section and the order note.
constexpr std::string_view kListOptionsHelp =
    "Lists:\n"
    "      --profile FILE       the UADSystemProfile.txt to read\n"
    "      --config FILE        a saved configuration: with --profile applied row by row as\n"
    "                           the window's Load Config does; without it, its rows as saved\n"
    "                           are the lists (a plug-in that no row names stays)\n"
    "      --legacy keep|remove tick or untick every licensed plug-in whose name contains\n"
    "                           \"legacy\"\n"
    "      --keep NAME          tick every row named exactly NAME, in either list (repeatable)\n"
    "      --remove NAME        untick every row named exactly NAME, in either list (repeatable)\n"
    "      --mono keep|remove   keep mono \"(m)\" plug-ins as far as the lists allow, or remove\n"
    "                           them all (default: keep)\n";

// Starts with a blank line so it stands apart after the output section.
constexpr std::string_view kListOrderHelp =
    "\nThe lists are built in this order: the profile, --config, --legacy, then --keep and\n"
    "--remove in the order given.\n";

}  // namespace

// Returns a fresh string copied from the constant.
std::string MainHelp()
{
    return std::string(kMainHelpText);
}

// Picks the text by exact command name. Any name not matched below, "which" included, gets the
// which text at the end.
std::string CommandHelp(std::string_view command)
{
    // Only plan and clean include the --desktop line.
    const std::string desktop = "      --desktop DIR        where the removal folder goes (default: the Desktop)\n";
    // Every command text except which includes this section; which lists only -h.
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
    // Plan's sections run: lists, folders, --desktop, output, then the order note.
    if (command == "plan")
        return "Usage: vantorel-cli plan --profile FILE|--config FILE [OPTIONS]\n"
               "\n"
               "Shows what \"clean\" would do with every UAD plug-in file and bundle in the plug-in\n"
               "folders, and why: which licence names matched which rows, and the mono rule.\n"
               "Changes nothing.\n"
               "\n" + std::string(kListOptionsHelp) + FolderOptionsHelp() + desktop + output +
               std::string(kListOrderHelp);
    // Clean has the same sections as plan, plus a Run section for --yes and --if-needed between
    // --desktop and output.
    if (command == "clean")
        return "Usage: vantorel-cli clean --profile FILE|--config FILE [OPTIONS]\n"
               "\n"
               "Moves every UAD plug-in file and bundle that is not kept into a new removal folder\n"
               "UAD_Removed_Plugins_<time> on the Desktop and writes the run's log there, exactly as\n"
               "the window's \"Clean up Plug-ins\" does. When a folder of that name exists already,\n"
               "\"_2\", \"_3\" ... follow its name. Each move is written ahead in the run record\n"
               "Vantorel_run.jsonl there, which restore reads. Asks first on a terminal; without one\n"
               "it needs --yes.\n"
               "\n" + std::string(kListOptionsHelp) + FolderOptionsHelp() + desktop +
               "\nRun:\n"
               "  -y, --yes                do not ask for confirmation\n"
               "      --if-needed          when nothing is to move, make nothing: no removal folder,\n"
               "                           no log; says \"Nothing to clean up.\" A run that moves\n"
               "                           something or fails is also told to the Windows event log\n" +
               output + std::string(kListOrderHelp);
    // Restore takes no list options and no --desktop, only --plan and the folder options.
    if (command == "restore")
        return "Usage: vantorel-cli restore REMOVAL_FOLDER [--plan] [OPTIONS]\n"
               "\n"
               "Moves the items of a removal folder back to the exact places they came from, as its\n"
               "run record Vantorel_run.jsonl says, and settles an item that was being moved when a\n"
               "clean-up stopped. An item that exists in the plug-in folder again is never replaced:\n"
               "it is reported and stays in the removal folder. A removal folder without a record\n"
               "is restored by its layout, only into folders that end in \"Universal Audio\" (give\n"
               "them with the folder options). Writes the log Vantorel_restore_<time>.log into the\n"
               "removal folder.\n"
               "\n"
               "Options:\n"
               "      --plan               only show what would be moved back\n" +
               FolderOptionsHelp() + output;
    // Schedule has three usage forms. Its options section lists only --config and --mono from the
    // list options, followed by --show, --remove, the folders and output.
    if (command == "schedule")
        return "Usage: vantorel-cli schedule --config FILE [FOLDERS] [--mono keep|remove]\n"
               "       vantorel-cli schedule --show [--json]\n"
               "       vantorel-cli schedule --remove [--json]\n"
               "\n"
               "Keeps the plug-in folders clean after every update: a task of the Task Scheduler runs\n"
               "\"clean --if-needed --yes\" with these choices at every logon (after two minutes) and\n"
               "once a day, as the logged-on user with the highest privileges. It runs a copy of this\n"
               "program in %ProgramFiles%\\Vantorel and a copy of the configuration in\n"
               "%ProgramData%\\Vantorel, which only administrators can change. Needs administrator\n"
               "rights; Windows only.\n"
               "\n"
               "Options:\n"
               "      --config FILE        the configuration whose lists the re-clean keeps\n"
               "      --mono keep|remove   as for clean (default: keep)\n"
               "      --show               whether the task exists, when it last ran, its result\n"
               "      --remove             remove the task and everything schedule installed\n" +
               FolderOptionsHelp() + output;
    // This text ends with -h only, with no Output section and no --json.
    return "Usage: vantorel-cli which FILE_KEY\n"
           "\n"
           "Shows the licence names that the catalogue gives for a plug-in file key: the file's\n"
           "name without folder and extension, exactly as on disk, e.g. \"UAD Pultec EQP-1A(m)\".\n"
           "Exit status 1 when the key is not in the catalogue.\n"
           "\n"
           "Options:\n"
           "  -h, --help               show this help\n";
}

}  // namespace vantorel::cli
