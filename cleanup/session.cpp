/*
 * Makes each run's removal folder and drives one clean-up through it. The session lists the
 * folders at most once: the counts and Run share that listing, and the counts drawn from the plan
 * are cached beside it. Finish closes the record and saves the log through FinishRun, so it
 * belongs after Run. The record opens in the removal folder that construction has just made.
 */
#include "cleanup/session.h"

#include <stdexcept>
#include <string>

#include "cleanup/folders.h"
#include "platform/platform.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Far more runs than fit in one second; beyond it something other than runs takes the names.
constexpr int kMaxNumberedNames = 10000;

}  // namespace

RunNames MakeRunFolder(const fs::path& desktop, const Clock& clock)
{
    // The bare stem is tried first; only when it is taken do numbered names follow.
    const std::string stem = std::string(RemovedFolderName) + "_" + platform::CompactStamp(clock());
    RunNames names;
    names.removalDir = AppendName(desktop, stem);
    if (names.removalDir.has_parent_path())
        platform::CreateDirectories(names.removalDir.parent_path());
    // Each failed attempt picks the next name. For example, if the stem and "_2" are both taken,
    // the folder becomes "<stem>_3". The loop tries "_2" up to "_10000", which is 9999 numbered
    // names, and throws after the last one fails.
    for (int n = 2; !platform::CreateNewDirectory(names.removalDir); ++n) {
        if (n > kMaxNumberedNames)
            throw std::runtime_error("Cannot create a removal folder: \"" + platform::PathToUtf8(AppendName(desktop, stem)) +
                                     "\" and " + std::to_string(kMaxNumberedNames - 1) + " numbered names are taken");
        names.removalDir = AppendName(desktop, stem + "_" + std::to_string(n));
    }
    // The log file name takes a second clock reading, so its stamp can differ from the folder's.
    names.logFile = LogFileName(names.removalDir, clock());
    return names;
}

bool HasLicensedPlugin(const CleanupInput& input)
{
    return input.licList.RowCount() != 0;
}

// names_ is declared before record_, so it is made first and record_ can open inside
// names_.removalDir; reordering the members would break this.
CleanupSession::CleanupSession(const CleanupInput& input, const fs::path& desktop, CleanupLog& log)
    : input_(input), log_(log), names_(MakeRunFolder(desktop, log.GetClock())), record_(names_.removalDir)
{
}

const CleanupSession::Counts* CleanupSession::Counted()
{
    if (!listing_)
        listing_ = ListRun(input_);
    // An incomplete listing stays cached, so every later call also returns nullptr and no counts
    // are ever kept.
    if (!listing_->complete)
        return nullptr;
    if (!counts_) {
        Counts counts;
        ForEachPlanned(input_, *listing_, names_.removalDir, [&](PlannedItem& item) {
            const bool moves = item.decision.outcome == Outcome::Removing;
            ++counts.items;
            // An item that stays is met by both passes, which makes two steps.
            counts.steps += moves ? 1 : 2;
            counts.moves += moves ? 1 : 0;
        });
        counts_ = counts;
    }
    return &*counts_;
}

std::size_t CleanupSession::ItemCount()
{
    const Counts* counts = Counted();
    return counts ? counts->items : 0;
}

std::size_t CleanupSession::StepCount()
{
    const Counts* counts = Counted();
    return counts ? counts->steps : 0;
}

std::size_t CleanupSession::MoveCount()
{
    const Counts* counts = Counted();
    return counts ? counts->moves : 0;
}

RunReport CleanupSession::Run(RunObserver* observer)
{
    if (!listing_)
        listing_ = ListRun(input_);
    // Passes the cached listing so the first pass does not list the folders a second time.
    return ProcessFolders(input_, names_.removalDir, log_, &record_, observer, &*listing_);
}

void CleanupSession::Finish()
{
    FinishRun(names_, log_, &record_);
}

}  // namespace vantorel
