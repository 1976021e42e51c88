#include "cleanup/session.h"

#include <algorithm>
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
    const std::string stem = std::string(RemovedFolderName) + "_" + platform::CompactStamp(clock());
    RunNames names;
    names.removalDir = AppendName(desktop, stem);
    if (names.removalDir.has_parent_path())
        platform::CreateDirectories(names.removalDir.parent_path());
    for (int n = 2; !platform::CreateNewDirectory(names.removalDir); ++n) {
        if (n > kMaxNumberedNames)
            throw std::runtime_error("Cannot create a removal folder: \"" + platform::PathToUtf8(AppendName(desktop, stem)) +
                                     "\" and " + std::to_string(kMaxNumberedNames - 1) + " numbered names are taken");
        names.removalDir = AppendName(desktop, stem + "_" + std::to_string(n));
    }
    names.logFile = LogFileName(names.removalDir, clock());
    return names;
}

bool HasLicensedPlugin(const CleanupInput& input)
{
    return input.licList.RowCount() != 0;
}

CleanupSession::CleanupSession(const CleanupInput& input, const fs::path& desktop, CleanupLog& log)
    : input_(input), log_(log), names_(MakeRunFolder(desktop, log.GetClock())), record_(names_.removalDir)
{
}

const std::vector<PlannedItem>* CleanupSession::Plan()
{
    if (!listing_)
        listing_ = ListRun(input_);
    if (!listing_->complete)
        return nullptr;
    if (!plan_)
        plan_ = PlanListed(input_, *listing_, names_.removalDir);
    return &*plan_;
}

std::size_t CleanupSession::ItemCount()
{
    const auto* plan = Plan();
    return plan ? plan->size() : 0;
}

std::size_t CleanupSession::StepCount()
{
    const auto* plan = Plan();
    if (!plan)
        return 0;
    std::size_t steps = 0;
    for (const PlannedItem& item : *plan)
        steps += item.decision.outcome == Outcome::Removing ? 1 : 2;
    return steps;
}

std::size_t CleanupSession::MoveCount()
{
    const auto* plan = Plan();
    if (!plan)
        return 0;
    return static_cast<std::size_t>(std::count_if(plan->begin(), plan->end(), [](const PlannedItem& item) {
        return item.decision.outcome == Outcome::Removing;
    }));
}

RunReport CleanupSession::Run(RunObserver* observer)
{
    if (!listing_)
        listing_ = ListRun(input_);
    return ProcessFolders(input_, names_.removalDir, log_, &record_, observer, &*listing_);
}

void CleanupSession::Finish()
{
    FinishRun(names_, log_, &record_);
}

}  // namespace vantorel
