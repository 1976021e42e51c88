/*
 * Replays recorded user sessions against two lists, a licensed one and a demo one, each made of a
 * shown grid, a record of keep flags and a store of saved rows. Every step goes through std::visit
 * to the Window operator that matches it, which calls the list core the way the window's handlers
 * do. Load fills both grids and saves them into their stores, Filter sends one text to both lists,
 * and Expect checks only the shown rows. Two tables of sessions run through one parameterized
 * test. Separate tests cover reading the keep text, saving and restoring rows, and a filter on a
 * list whose store is still empty.
 */
#include "lists/lists.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vantorel {
namespace {

// Rows are written as {keep text, name}, so T and F only pick the keep cell and take the name as
// given.
GridRow T(std::string name) { return {kTrueText, std::move(name)}; }
GridRow F(std::string name) { return {kFalseText, std::move(name)}; }

// One grid as the main window holds it: the shown rows, the recorded flags, the stored rows.
struct List {
    Grid grid;
    // Clicks and filters fill this name-to-value record; Reverse and Legacy never touch it, as the
    // Expected flags in the sessions show.
    KeepFlags flags;
    RowStore store;
};

// Picks the List that a Click, Reverse or ExpectFlags step acts on; Filter and Expect always cover
// both lists.
enum class Which { Lic, Demo };

// The steps a user's session is made of, replayed the way the window's handlers call the core.
struct Load {  // a completed profile load, then capturing both stores
    // Rows that Load shows in each grid, saved into its store as well, so a later show-all brings
    // back exactly these rows.
    std::vector<GridRow> lic, demo;
};
struct Click {
    Which grid;
    // Either kKeepColumn or kNameColumn; only keep-column clicks change a row or a flag.
    int column;
    // May point past the last row, and the sessions expect such a click to change nothing.
    std::size_t row;
};
struct Reverse {
    Which grid;
};
struct Filter {  // the Filter button; the empty text is a show-all (released, Cancel, empty OK)
    std::string text;
};
struct Legacy {
    // Passed straight to ApplyLegacy, which only ever runs on the licensed grid.
    bool down;
};
struct Expect {
    // Compared with the shown grid rows, never with the stores.
    std::vector<GridRow> lic, demo;
};
struct ExpectFlags {
    Which grid;
    KeepFlags flags;
};
using Step = std::variant<Load, Click, Reverse, Filter, Legacy, Expect, ExpectFlags>;

struct Session {
    // Also becomes the suffix of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<Step> steps;
};

// Lets gtest print a failing parameter by its session name rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const Session& s) { return os << s.name; }

// One operator() for each Step alternative; std::visit will not compile while an alternative lacks
// one.
class Window {
public:
    List lic, demo;

    List& Of(Which w) { return w == Which::Lic ? lic : demo; }

    void operator()(const Load& s)
    {
        lic.grid.rows = s.lic;
        demo.grid.rows = s.demo;
        // The grids are assigned first, so each store holds what the grid now shows. The flags
        // stay, which is why a flag recorded before a new load comes back at the next show-all.
        SaveGridRows(lic.grid, lic.store);
        SaveGridRows(demo.grid, demo.store);
    }
    // Hands over the chosen list's grid and flags together, so a click can update the shown row
    // and record the flag for its name in one call.
    void operator()(const Click& s) { CellClick(Of(s.grid).grid, Of(s.grid).flags, s.column, s.row); }
    void operator()(const Reverse& s) { ReverseGrid(Of(s.grid).grid); }
    void operator()(const Filter& s)
    {
        // The same text filters both lists, each one against its own store, so each grid keeps
        // only its own matches.
        ApplyListFilter(s.text, lic.grid, lic.flags, lic.store);
        ApplyListFilter(s.text, demo.grid, demo.flags, demo.store);
    }
    // Nothing reaches the demo list, which is what LegacyOnlyOnLicensedLegacyRows checks.
    void operator()(const Legacy& s) { ApplyLegacy(lic.grid, s.down); }
    void operator()(const Expect& s)
    {
        // EXPECT rather than ASSERT, so a mismatch is reported and the later steps of the session
        // still run.
        EXPECT_EQ(lic.grid.rows, s.lic);
        EXPECT_EQ(demo.grid.rows, s.demo);
    }
    void operator()(const ExpectFlags& s) { EXPECT_EQ(Of(s.grid).flags, s.flags); }
};

class ListSession : public testing::TestWithParam<Session> {};

TEST_P(ListSession, ShowsExpectedRows)
{
    Window window;
    const auto& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Puts the step's index into every failure message, because the steps hold no names of
        // their own.
        SCOPED_TRACE("step " + std::to_string(i));
        std::visit(window, steps[i]);
    }
}

// Some names share words, so one filter text can match several rows across both grids, and of
// these only kNeveLegacy holds the word Legacy.
const std::string kPultec = "UAD Pultec Passive EQ Collection";
const std::string kEqp = "UAD Pultec EQP-1A";
const std::string k1176 = "UAD 1176 Classic Limiter";
const std::string kNeveLegacy = "UAD Neve 1073 Legacy EQ";
const std::string kNeve = "UAD Neve 1073 Preamp and EQ Collection";

// Keep cells, Reverse and their traces in the flag dictionaries.
const Session kKeepCells[] = {
    {"TwoClicksRestoreAndRecord",
     {Load{{T(kPultec), F(k1176)}, {}}, Click{Which::Lic, kKeepColumn, 0},
      Expect{{F(kPultec), F(k1176)}, {}}, ExpectFlags{Which::Lic, {{kPultec, false}}},
      Click{Which::Lic, kKeepColumn, 0}, Expect{{T(kPultec), F(k1176)}, {}},
      ExpectFlags{Which::Lic, {{kPultec, true}}}, ExpectFlags{Which::Demo, {}}}},
    {"NameColumnClickDoesNothing",
     {Load{{T(kPultec)}, {F(k1176)}}, Click{Which::Lic, kNameColumn, 0},
      Click{Which::Demo, kNameColumn, 0}, Expect{{T(kPultec)}, {F(k1176)}},
      ExpectFlags{Which::Lic, {}}, ExpectFlags{Which::Demo, {}}}},
    {"ClickPastLastRowDoesNothing",
     {Load{{T(kPultec)}, {}}, Click{Which::Lic, kKeepColumn, 1}, Click{Which::Demo, kKeepColumn, 0},
      Expect{{T(kPultec)}, {}}, ExpectFlags{Which::Lic, {}}}},
    {"EmptyNameRecordsUnderEmptyText",
     {Load{{}, {F("")}}, Click{Which::Demo, kKeepColumn, 0}, Expect{{}, {T("")}},
      ExpectFlags{Which::Demo, {{"", true}}}, ExpectFlags{Which::Lic, {}}}},
    {"ClickReadsKeepTextIgnoringCase",
     {Load{{{"TRUE", kPultec}, {"false", k1176}, {"", kEqp}}, {}}, Click{Which::Lic, kKeepColumn, 0},
      Click{Which::Lic, kKeepColumn, 1}, Click{Which::Lic, kKeepColumn, 2},
      Expect{{F(kPultec), T(k1176), T(kEqp)}, {}},
      ExpectFlags{Which::Lic, {{kPultec, false}, {k1176, true}, {kEqp, true}}}}},
    {"SharedNameClickChangesOneRowShowAllGivesBoth",
     {Load{{F(kPultec), F(kPultec)}, {}}, Click{Which::Lic, kKeepColumn, 0},
      Expect{{T(kPultec), F(kPultec)}, {}}, ExpectFlags{Which::Lic, {{kPultec, true}}}, Filter{""},
      Expect{{T(kPultec), T(kPultec)}, {}}}},
    {"ReverseInvertsEachRowAndTwiceRestores",
     {Load{{T(kPultec), F(k1176), T(kEqp)}, {F(kNeve)}}, Click{Which::Lic, kKeepColumn, 1},
      Click{Which::Lic, kKeepColumn, 1}, Reverse{Which::Lic},
      Expect{{F(kPultec), T(k1176), F(kEqp)}, {F(kNeve)}}, ExpectFlags{Which::Lic, {{k1176, false}}},
      Reverse{Which::Lic}, Expect{{T(kPultec), F(k1176), T(kEqp)}, {F(kNeve)}},
      ExpectFlags{Which::Lic, {{k1176, false}}}}},
    {"ReverseReadsKeepTextIgnoringCase",
     {Load{{}, {{"true", kPultec}, {"FALSE", k1176}, {"", kEqp}}}, Reverse{Which::Demo},
      Expect{{}, {F(kPultec), T(k1176), T(kEqp)}}}},
    {"ReverseOnEmptyGrid", {Reverse{Which::Lic}, Reverse{Which::Demo}, Expect{{}, {}}}},
};
// Each test is named after its session, so a failure points straight at the session that broke.
INSTANTIATE_TEST_SUITE_P(KeepCells, ListSession, testing::ValuesIn(kKeepCells),
                         [](const auto& p) { return std::string(p.param.name); });

// The filter, the show-all and the Legacy button, and which flags survive them.
const Session kViews[] = {
    {"FilterIgnoresCaseAndMatchesAnywhere",
     {Load{{T(kPultec), T(k1176)}, {F(kEqp)}}, Filter{"PASSIVE"}, Expect{{T(kPultec)}, {}}, Filter{""},
      Filter{"passive"}, Expect{{T(kPultec)}, {}}, Filter{""}, Filter{"ltec Pa"},
      Expect{{T(kPultec)}, {}}, Filter{""}, Filter{"uad"}, Expect{{T(kPultec), T(k1176)}, {F(kEqp)}}}},
    {"FilterFoldsCaseBeyondAscii",
     {Load{{T("UAD Über Drive"), T(kPultec)}, {F("UAD Ærø Delay")}}, Filter{"ü"},
      Expect{{T("UAD Über Drive")}, {}}, Filter{""}, Filter{"ÆRØ"}, Expect{{}, {F("UAD Ærø Delay")}}}},
    {"OneTextEachGridKeepsItsOwnMatches",
     {Load{{T(kPultec), T(k1176)}, {F(kEqp), F(kNeve)}}, Filter{"pultec"},
      Expect{{T(kPultec)}, {F(kEqp)}}}},
    {"BlanksInSearchTextTakePart",
     {Load{{T(kPultec), T(k1176)}, {}}, Filter{" uad"}, Expect{{}, {}}, Filter{""}, Filter{"uad "},
      Expect{{T(kPultec), T(k1176)}, {}}, Filter{""}, Filter{"eq collection"}, Expect{{T(kPultec)}, {}},
      Filter{""}, Filter{"eqcollection"}, Expect{{}, {}}}},
    {"NoMatchEmptiesUntilShowAll",
     {Load{{T(kPultec)}, {F(kEqp)}}, Filter{"zzz"}, Expect{{}, {}}, Reverse{Which::Lic},
      Click{Which::Lic, kKeepColumn, 0}, Filter{""}, Expect{{T(kPultec)}, {F(kEqp)}}}},
    {"ClickWhileFilteredSurvivesShowAll",
     {Load{{T(kPultec), T(k1176)}, {F(kEqp)}}, Filter{"pultec"}, Click{Which::Lic, kKeepColumn, 0},
      Click{Which::Demo, kKeepColumn, 0}, Expect{{F(kPultec)}, {T(kEqp)}}, Filter{""},
      Expect{{F(kPultec), T(k1176)}, {T(kEqp)}}}},
    {"ReverseWhileFilteredUndoneByShowAll",
     {Load{{T(kPultec), F(kEqp), T(k1176)}, {}}, Filter{"pultec"}, Reverse{Which::Lic},
      Expect{{F(kPultec), T(kEqp)}, {}}, Filter{""}, Expect{{T(kPultec), F(kEqp), T(k1176)}, {}}}},
    {"ReverseBeforeFilterSurvives",
     {Load{{T(kPultec), F(kEqp), T(k1176)}, {}}, Reverse{Which::Lic}, Filter{"pultec"},
      Expect{{F(kPultec), T(kEqp)}, {}}, Filter{""}, Expect{{F(kPultec), T(kEqp), F(k1176)}, {}}}},
    {"ReverseAndLegacyBeforeAnyFilterGiveWayToShowAll",
     {Load{{T(kNeveLegacy), T(kNeve)}, {F(kEqp)}}, Click{Which::Lic, kKeepColumn, 1},
      Reverse{Which::Lic}, Reverse{Which::Demo}, Legacy{false}, Expect{{F(kNeveLegacy), T(kNeve)}, {T(kEqp)}},
      Filter{""}, Expect{{T(kNeveLegacy), F(kNeve)}, {F(kEqp)}}}},
    {"CancelShowsAllAndReleaseShowsAllAgain",
     {Load{{T(kPultec), T(k1176)}, {F(kEqp)}}, Filter{"pultec"}, Filter{""}, Filter{""},
      Expect{{T(kPultec), T(k1176)}, {F(kEqp)}}, Filter{""}, Expect{{T(kPultec), T(k1176)}, {F(kEqp)}}}},
    {"FlagRecordedBeforeNewLoadReturnsAtShowAll",
     {Load{{T(kPultec), T(k1176)}, {}}, Click{Which::Lic, kKeepColumn, 0},
      Load{{T(kEqp), T(kPultec)}, {}}, Expect{{T(kEqp), T(kPultec)}, {}}, Filter{""},
      Expect{{T(kEqp), F(kPultec)}, {}}}},
    {"LoadWhileFilteredRefillsStores",
     {Load{{T(kPultec), T(k1176)}, {}}, Filter{"1176"}, Load{{T(kEqp), T(kNeve)}, {F(kPultec)}},
      Filter{""}, Expect{{T(kEqp), T(kNeve)}, {F(kPultec)}}}},
    {"SharedNameShowsLaterRowsFlag",
     {Load{{T(kPultec), F(kPultec), T(k1176)}, {}}, Filter{"pultec"}, Expect{{F(kPultec), F(kPultec)}, {}},
      ExpectFlags{Which::Lic, {{kPultec, false}, {k1176, true}}}, Filter{""},
      Expect{{F(kPultec), F(kPultec), T(k1176)}, {}}}},
    {"FilterBeforeAnyLoad",
     {Filter{"pultec"}, Expect{{}, {}}, Filter{""}, Expect{{}, {}}, Load{{T(kPultec)}, {F(kEqp)}},
      Filter{"pultec"}, Expect{{T(kPultec)}, {F(kEqp)}}, Filter{""}, Expect{{T(kPultec)}, {F(kEqp)}}}},
    {"LegacyOnlyOnLicensedLegacyRows",
     {Load{{T(kNeveLegacy), T(kNeve), F("UAD LEGACY Plate"), T("UAD Legac y")}, {F(kNeveLegacy)}},
      Legacy{false}, Expect{{F(kNeveLegacy), T(kNeve), F("UAD LEGACY Plate"), T("UAD Legac y")}, {F(kNeveLegacy)}},
      Legacy{true}, Expect{{T(kNeveLegacy), T(kNeve), T("UAD LEGACY Plate"), T("UAD Legac y")}, {F(kNeveLegacy)}},
      ExpectFlags{Which::Lic, {}}}},
    {"LegacyWhileFilteredActsOnShownRows",
     {Load{{T(kNeveLegacy), T("UAD Pultec Legacy")}, {}}, Filter{"neve"}, Legacy{false},
      Expect{{F(kNeveLegacy)}, {}}, Filter{""}, Expect{{T(kNeveLegacy), T("UAD Pultec Legacy")}, {}}}},
};
INSTANTIATE_TEST_SUITE_P(Views, ListSession, testing::ValuesIn(kViews),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(KeepText, TrueInAnyLetterCaseOnly)
{
    // Any mix of letter case counts as true, as long as the letters themselves match exactly.
    for (const char* yes : {"True", "true", "TRUE", "tRuE"}) {
        EXPECT_TRUE(KeepTextIsTrue(yes)) << yes;
    }
    // Blanks before or after, a shorter or longer word and other yes-like texts all count as
    // false.
    for (const char* no : {"False", "", "True ", " True", "Tru", "Truee", "1", "yes"}) {
        EXPECT_FALSE(KeepTextIsTrue(no)) << no;
    }
}

TEST(RowStore, SaveAndRestoreCopyEveryCell)
{
    // The middle row has an empty keep cell, so saving must copy cells as they are rather than
    // reading them as true or false.
    Grid grid{{T(kPultec), {"odd", ""}, F(k1176)}};
    RowStore store{F("stale")};
    // The store starts with a stale row, and saving must replace it entirely rather than append.
    SaveGridRows(grid, store);
    EXPECT_EQ(store, grid.rows);

    Grid other{{F("a"), F("b"), F("c"), F("d")}};
    // Restoring sets both the rows and their count: four rows become the three stored ones.
    RestoreGridRows(other, store);
    EXPECT_EQ(other.rows, grid.rows);
    // An empty store empties the grid instead of leaving the grid as it was.
    RestoreGridRows(other, RowStore{});
    EXPECT_EQ(other.RowCount(), 0u);
}

TEST(ListFilter, EmptyStoreIsFirstFilledFromGrid)
{
    List list{Grid{{T(kPultec), F(k1176)}}, {}, {}};
    // The store is empty, so the filter first saves both grid rows into it and then shows only the
    // second row, the only one whose name holds the text.
    ApplyListFilter("1176", list.grid, list.flags, list.store);
    EXPECT_EQ(list.store, (RowStore{T(kPultec), F(k1176)}));
    EXPECT_EQ(list.grid.rows, (std::vector<GridRow>{F(k1176)}));
    // The show-all restores both rows from the store that the first filter filled.
    ApplyListFilter("", list.grid, list.flags, list.store);
    EXPECT_EQ(list.grid.rows, (std::vector<GridRow>{T(kPultec), F(k1176)}));
}

}  // namespace
}  // namespace vantorel
