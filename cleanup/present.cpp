/*
 * Turns plans, decisions and refused restores into the words the front ends show. PlanSummary
 * counts the items whose outcome is Removing; ReasonLines and ReasonSummary walk a decision's
 * matched rows, then its miss, then the mono rule, in that order. FindClashes groups the planned
 * destinations by length before comparing each pair by the system's own rule.
 */
#include "cleanup/present.h"

#include <algorithm>
#include <map>

#include "platform/platform.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

}  // namespace

std::string SubPath(const fs::path& item, const fs::path& folder)
{
    // lexically_relative gives an empty path when no relative form exists (another drive, say) and
    // a leading ".." when item lies outside folder.
    const fs::path r = item.lexically_relative(folder);
    // Item C:\P\VST3\A.vst3 with folder C:\P\VST3 gives "A.vst3"; with folder C:\Q it gives the
    // whole item path.
    return platform::PathToUtf8(r.empty() || *r.begin() == ".." ? item : r);
}

std::string PlanSummary(std::size_t items, std::size_t moves)
{
    return std::to_string(items) + " items: " + std::to_string(moves) + " to move, " + std::to_string(items - moves) +
           " to keep.";
}

std::string PlanSummary(const std::vector<PlannedItem>& plan)
{
    // Only Removing counts as a move; every other outcome is counted as kept.
    const auto moves = std::count_if(plan.begin(), plan.end(),
                                     [](const PlannedItem& i) { return i.decision.outcome == Outcome::Removing; });
    return PlanSummary(plan.size(), static_cast<std::size_t>(moves));
}

std::vector<std::string> ReasonLines(const Decision& d)
{
    std::vector<std::string> lines;
    for (const auto& m : d.matches)
        lines.push_back(std::string(m.list == ListId::LicList ? "licensed " : "demo     ") + Quoted(m.name) + " " +
                        m.keepText);
    if (d.NotFound()) {
        std::string why = "not in the catalogue";
        // In the catalogue but no row matched: the licence names that were looked for replace the
        // plain "not in the catalogue".
        if (d.inCatalogue) {
            why = "licence names";
            // The first name follows a space, later ones a comma, giving licence names "A", "B".
            for (std::size_t i = 0; i < d.licenceNames.size(); ++i) why += (i ? ", " : " ") + Quoted(d.licenceNames[i]);
        }
        lines.push_back("not found in List! (" + why + ")");
    }
    if (d.mono)
        lines.push_back(d.keepMono ? "mono     \"(m)\" in the name; the lists decide (--mono keep)"
                                   : "mono     \"(m)\" in the name; removed (--mono remove)");
    return lines;
}

std::string ReasonSummary(const Decision& d)
{
    std::string why;
    // "; " goes only between parts, never before the first.
    auto add = [&why](const std::string& part) { why += (why.empty() ? "" : "; ") + part; };
    for (const MatchedRow& m : d.matches)
        add(std::string(m.list == ListId::LicList ? "licensed " : "demo ") + Quoted(m.name) +
            (m.keep ? " ticked" : " unticked"));
    if (d.NotFound()) add("not found in List!");
    if (d.mono) add(d.keepMono ? "mono \"(m)\"" : "mono \"(m)\" and Mono released");
    return why;
}

std::vector<std::vector<std::size_t>> FindClashes(const std::vector<PlannedItem>& plan)
{
    // Grouped by length, which letter case never changes in a name's code units; the system's
    // own comparison then decides within a group.
    std::map<std::size_t, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Only an item that will move and has a destination can take a place in the removal
        // folder.
        if (plan[i].decision.outcome == Outcome::Removing && !plan[i].destination.empty())
            groups[plan[i].destination.native().size()].push_back(i);
    }
    // One list per plan item, empty for an item without clashes, so a plan index is also an index
    // here.
    std::vector<std::vector<std::size_t>> clashes(plan.size());
    for (const auto& [key, members] : groups) {
        for (const std::size_t a : members) {
            for (const std::size_t b : members) {
                // Each pair is recorded in both directions, so every member of a clash names all
                // the others.
                if (a != b && platform::SamePlace(plan[a].destination, plan[b].destination)) clashes[a].push_back(b);
            }
        }
    }
    return clashes;
}

std::string RefusalText(const RestoreRefused& refused)
{
    std::string text = refused.reason;
    // Adds a full stop unless one is there: "Locked" and "Locked." both become "Locked. Nothing
    // was changed."
    if (!text.empty() && text.back() != '.') text += '.';
    return text + " Nothing was changed.";
}

}  // namespace vantorel
