// What the front ends show: items that would take one place in the removal folder, and the
// words around a refused restore.
#include "cleanup/present.h"

#include <gtest/gtest.h>

#include "sandbox.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::U8;

// Builds a plan item with the given outcome. An empty destination string gives an empty path,
// which FindClashes treats as taking no place.
PlannedItem Item(const std::string& source, const std::string& destination, Outcome outcome = Outcome::Removing)
{
    PlannedItem item;
    item.source = U8(source);
    item.destination = destination.empty() ? fs::path() : U8(destination);
    item.decision.outcome = outcome;
    return item;
}

TEST(Present, ItemsThatWouldTakeOnePlaceNameEachOther)
{
    using Clashes = std::vector<std::vector<std::size_t>>;
    struct Case {
        const char* name;
        std::vector<PlannedItem> plan;
        Clashes expected;
    };
    // FindClashes returns, for each item in plan order, the indices of the other moving items that
    // have the same destination. In the three-way case items 0, 2 and 3 share R/x, so item 0 gets
    // {2, 3}, item 2 gets {0, 3} and item 3 gets {0, 2}. Item 1, alone at R/y, gets none.
    const Case cases[] = {
        {"different places", {Item("a/UAD A.vst3", "R/UAD A.vst3"), Item("b/UAD B.vst3", "R/UAD B.vst3")}, {{}, {}}},
        {"one place, both moving",
         {Item("P/UAD A.vst3", "R/UAD A.vst3"), Item("P/V/Universal Audio/UAD A.vst3", "R/UAD A.vst3")},
         {{1}, {0}}},
        {"three in one place, one elsewhere",
         {Item("1", "R/x"), Item("2", "R/y"), Item("3", "R/x"), Item("4", "R/x")},
         {{2, 3}, {}, {0, 3}, {0, 2}}},
        {"an item that stays takes no place",
         {Item("1", "R/x"), Item("2", "R/x", Outcome::Keeping), Item("3", "R/x", Outcome::Stays)},
         {{}, {}, {}}},
        {"an item without a safe place takes none", {Item("1", ""), Item("2", "")}, {{}, {}}},
#ifdef _WIN32
        {"letter case is one place on Windows", {Item("1", "R/UAD A.vst3"), Item("2", "r/uad a.VST3")}, {{1}, {0}}},
#else
        {"letter case is two places here", {Item("1", "R/UAD A.vst3"), Item("2", "r/uad a.VST3")}, {{}, {}}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindClashes(c.plan), c.expected);
    }
}

TEST(Present, ARefusalSaysOnceThatNothingChanged)
{
    // RefusalText appends the closing sentence to the bare message after a full stop.
    EXPECT_EQ(RefusalText(RestoreRefused("the removal folder \"D\" does not exist")),
              "the removal folder \"D\" does not exist. Nothing was changed.");
    // The words in a folder's name are no sign that the sentence was said.
    EXPECT_EQ(RefusalText(RestoreRefused("\"D/Nothing was changed\" holds no VST3, VST or AAX folder")),
              "\"D/Nothing was changed\" holds no VST3, VST or AAX folder. Nothing was changed.");
    // A message that already ends in a full stop gets no second one. what() already carries the
    // closing sentence, so RefusalText returns the same text and adds nothing more.
    const RestoreRefused forFolder("\"P\" does not.", Format::Vst2);
    EXPECT_EQ(std::string(forFolder.what()), "\"P\" does not. Nothing was changed.");
    EXPECT_EQ(RefusalText(forFolder), "\"P\" does not. Nothing was changed.");
}

}  // namespace
}  // namespace vantorel
