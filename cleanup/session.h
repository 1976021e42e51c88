// One clean-up as every front end runs it: the removal folder made for this run alone, its run
// record, the two passes over the folders, and the end that saves the log. The window and
// vantorel-cli differ only in how they ask, show progress and report; the sequence is here.
//
//   CleanupSession session(input, desktop, log);  // the removal folder exists from here on
//   progress total: session.ItemCount();          // lists the folders, once
//   session.Run(&observer);                       // the first pass reuses that listing
//   session.Finish();                             // "Cleanup finished", the log saved
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "cleanup/cleanup.h"
#include "cleanup/log.h"
#include "cleanup/record.h"

namespace vantorel {

// The removal folder on the Desktop, made now and never one that exists already: when the
// time stamp's name is taken, by anything, "_2", "_3" ... follow it, and making the folder is
// what claims the name, so two runs started in the same second never share one. Parents that
// are missing are made as a run always made them. The log keeps its own stamp. Throws when the
// folder cannot be made.
RunNames MakeRunFolder(const std::filesystem::path& desktop, const Clock& clock);

// A clean-up needs at least one licensed plug-in: with none, every licensed item would count as
// "not found" and only the demo and mono rules would decide.
bool HasLicensedPlugin(const CleanupInput& input);

class CleanupSession {
public:
    // Makes the removal folder (MakeRunFolder, with the log's clock) and opens its run record.
    // input's grids and catalogue, and log, must outlive the session.
    CleanupSession(const CleanupInput& input, const std::filesystem::path& desktop, CleanupLog& log);
    CleanupSession(const CleanupSession&) = delete;
    CleanupSession& operator=(const CleanupSession&) = delete;

    [[nodiscard]] const RunNames& Names() const noexcept { return names_; }
    [[nodiscard]] RunRecord& Record() noexcept { return record_; }

    // The items a preview of this run lists, each counted once although both passes meet the
    // items that stay. 0 when a folder could not be listed (the run then reports it). Lists the
    // folders on the first call; the run's first pass takes that listing.
    [[nodiscard]] std::size_t ItemCount();
    // The items the two passes will handle as the plan foresees it: one for an item that moves,
    // two for one that stays. 0 when a folder could not be listed.
    [[nodiscard]] std::size_t StepCount();
    // The items the plan moves into the removal folder. 0 when a folder could not be listed.
    [[nodiscard]] std::size_t MoveCount();

    // Both passes over every folder (ProcessFolders), each move written ahead in the record.
    // Throws when a folder cannot be listed; the items moved until then stay in the removal folder.
    RunReport Run(RunObserver* observer = nullptr);
    // "Cleanup finished", the record closed, the log saved (FinishRun).
    void Finish();

private:
    // What the plan foresees, counted once; the plan itself is not kept.
    struct Counts {
        std::size_t items = 0, steps = 0, moves = 0;
    };
    const Counts* Counted();

    CleanupInput input_;
    CleanupLog& log_;
    RunNames names_;
    RunRecord record_;
    std::optional<RunListing> listing_;
    std::optional<Counts> counts_;
};

}  // namespace vantorel
