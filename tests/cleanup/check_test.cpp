// What the clean-up decides for one item, and what it logs for it.
#include <gtest/gtest.h>

#include "cleanup/cleanup.h"
#include "sandbox.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Wraps plain rows in a Grid. Each row is a keep cell followed by a name.
Grid Rows(std::vector<GridRow> rows)
{
    return Grid{std::move(rows)};
}

// "UAD Foo" and its mono share one licence name. "UAD Both" has a licence name and a second, demo
// name. The last key's licence name differs from its key in the case of a letter beyond ASCII,
// which shows that matching folds ASCII letters only.
PluginCatalogue TestCatalogue()
{
    PluginCatalogue c;
    c.Add("UAD Foo", {"UAD Foo Collection", ""});
    c.Add("UAD Foo(m)", {"UAD Foo Collection", ""});
    c.Add("UAD Both", {"UAD Both Lic", "UAD Both Demo"});
    c.Add("UAD Both(m)", {"UAD Both Lic", "UAD Both Demo"});
    c.Add("UAD Caf\xC3\xA9", {"UAD Caf\xC3\x89 Pack", ""});  // "É" in the licence name
    return c;
}

// One item in one folder. lic and demo are the two grids. lines are the expected log lines after
// "Processing <key>", and moved says whether the item ends up in the removal folder.
struct DecisionCase {
    const char* name;
    std::vector<GridRow> lic;
    std::vector<GridRow> demo;
    const char* key;
    bool keepMono;
    std::vector<std::string> lines;  // after "Processing <key>"
    bool moved;
};

// Logged after the key when neither of its names matches any row of either grid, and when the key
// is not in the catalogue.
const std::string kNotFound = " not found in List!";

// For example, "UAD Both" with a ticked licensed row and an unticked demo row stays with no log
// line. Its mono "UAD Both(m)" under the same grids is removed even with keepMono. Without
// keepMono a mono key goes in every case shown, while a stereo key is unaffected.
std::vector<DecisionCase> DecisionCases()
{
    using R = std::vector<GridRow>;
    return {
        {"licensed ticked stays silently", R{{"True", "UAD Foo Collection"}}, R{}, "UAD Foo", true, {}, false},
        {"licensed ticked wins over an unticked demo name", R{{"True", "UAD Both Lic"}},
         R{{"False", "UAD Both Demo"}}, "UAD Both", true, {}, false},
        {"one of two licensed rows unticked", R{{"True", "UAD Foo Collection"}, {"False", "UAD Foo Collection"}}, R{},
         "UAD Foo", true, {"Removing   UAD Foo"}, true},
        {"licensed unticked despite a ticked demo", R{{"False", "UAD Both Lic"}}, R{{"True", "UAD Both Demo"}},
         "UAD Both", true, {"Removing   UAD Both"}, true},
        {"demo unticked", R{}, R{{"False", "UAD Foo Collection"}}, "UAD Foo", true, {"Removing   UAD Foo"}, true},
        {"demo rows one ticked one not keep", R{}, R{{"False", "UAD Foo Collection"}, {"True", "UAD Foo Collection"}},
         "UAD Foo", true, {"Keeping    UAD Foo"}, false},
        {"demo ticked", R{}, R{{"True", "UAD Foo Collection"}}, "UAD Foo", true, {"Keeping    UAD Foo"}, false},
        {"demo ticked mono kept", R{}, R{{"True", "UAD Foo Collection"}}, "UAD Foo(m)", true,
         {"Keeping    UAD Foo(m)"}, false},
        {"mono of ticked licence and unticked demo goes", R{{"True", "UAD Both Lic"}}, R{{"False", "UAD Both Demo"}},
         "UAD Both(m)", true, {"Removing   UAD Both(m)"}, true},
        {"mono of a ticked licence is kept with KeepMono", R{{"True", "UAD Foo Collection"}}, R{}, "UAD Foo(m)", true,
         {"Keeping    UAD Foo(m)"}, false},
        {"mono of a ticked licence goes without KeepMono", R{{"True", "UAD Foo Collection"}}, R{}, "UAD Foo(m)",
         false, {"Removing   UAD Foo(m)"}, true},
        {"mono of a ticked demo goes without KeepMono", R{}, R{{"True", "UAD Foo Collection"}}, "UAD Foo(m)", false,
         {"Removing   UAD Foo(m)"}, true},
        {"stereo is untouched by KeepMono", R{}, R{{"True", "UAD Foo Collection"}}, "UAD Foo", false,
         {"Keeping    UAD Foo"}, false},
        {"mono in no row goes without KeepMono", R{}, R{}, "UAD Foo(m)", false,
         {"UAD Foo(m)" + kNotFound, "Removing   UAD Foo(m)"}, true},
        {"key not in the catalogue", R{{"True", "UAD Unknown"}}, R{}, "UAD Unknown", true,
         {"UAD Unknown" + kNotFound, "Keeping    UAD Unknown"}, false},
        {"mono key not in the catalogue goes without KeepMono", R{}, R{}, "UAD Unknown(m)", false,
         {"UAD Unknown(m)" + kNotFound, "Removing   UAD Unknown(m)"}, true},
        {"mono key not in the catalogue stays with KeepMono", R{}, R{}, "UAD Unknown(m)", true,
         {"UAD Unknown(m)" + kNotFound, "Keeping    UAD Unknown(m)"}, false},
        {"a hidden row is a missing row", R{{"True", "UAD Other"}}, R{{"False", "UAD Third"}}, "UAD Foo", true,
         {"UAD Foo" + kNotFound, "Keeping    UAD Foo"}, false},
        {"a key differing in case from the catalogue is unknown", R{{"False", "UAD Foo Collection"}}, R{}, "UAD FOO",
         true, {"UAD FOO" + kNotFound, "Keeping    UAD FOO"}, false},
        {"grid names match ignoring ASCII case", R{{"False", "uad FOO collection"}}, R{}, "UAD Foo", true,
         {"Removing   UAD Foo"}, true},
        {"a longer grid name does not match", R{{"False", "UAD Foo Collection 2"}}, R{}, "UAD Foo", true,
         {"UAD Foo" + kNotFound, "Keeping    UAD Foo"}, false},
        {"letters beyond ASCII keep their case", R{{"False", "UAD Caf\xC3\xA9 Pack"}}, R{}, "UAD Caf\xC3\xA9", true,
         {"UAD Caf\xC3\xA9" + kNotFound, "Keeping    UAD Caf\xC3\xA9"}, false},
        {"ASCII folding around letters beyond ASCII", R{{"False", "uad CAF\xC3\x89 pack"}}, R{}, "UAD Caf\xC3\xA9",
         true, {"Removing   UAD Caf\xC3\xA9"}, true},
        // An empty name is "no second name": it matches no row, not even an empty one (a profile's
        // marker line without a colon gives such a row).
        {"the empty second name never matches an empty demo row", R{}, R{{"False", ""}}, "UAD Foo", true,
         {"UAD Foo" + kNotFound, "Keeping    UAD Foo"}, false},
        {"an empty ticked licensed row never keeps an unticked demo", R{{"True", ""}},
         R{{"False", "UAD Foo Collection"}}, "UAD Foo", true, {"Removing   UAD Foo"}, true},
        {"a second name that is not empty matches too", R{}, R{{"False", "UAD Both Demo"}}, "UAD Both", true,
         {"Removing   UAD Both"}, true},
    };
}

// Each case gets a fresh sandbox. PlanFolder runs first and must leave the bundle untouched.
// CleanUpFolder then runs on the same input, and the test checks its log and the files it moved.
TEST(CleanupDecision, OneItemInOnePass)
{
    const PluginCatalogue catalogue = TestCatalogue();
    for (const DecisionCase& c : DecisionCases()) {
        SCOPED_TRACE(c.name);
        test::Sandbox box(test::DefaultParent());
        const fs::path folder = box.Root() / "VST3" / "Universal Audio";
        const fs::path removal = box.Root() / "Removed";
        const fs::path source = folder / test::U8(std::string(c.key) + ".vst3");
        // The destination repeats the format and vendor folder names under the removal folder,
        // ending in the same file name.
        const fs::path moved = removal / "VST3" / "Universal Audio" / source.filename();
        test::MakeBundle(source);

        const Grid lic = Rows(c.lic), demo = Rows(c.demo);
        // Only this one folder is listed, and it is enabled.
        const CleanupInput input{catalogue, lic, demo, c.keepMono, {{{{folder, true}, {}, {}}}}};

        // The plan decides by the same rules and moves nothing.
        const auto plan = PlanFolder(input, folder, Format::Vst3, removal);
        ASSERT_EQ(plan.size(), 1u);
        EXPECT_EQ(plan[0].fileKey, c.key);
        EXPECT_EQ(plan[0].destination, moved);
        EXPECT_EQ(plan[0].decision.outcome == Outcome::Removing, c.moved);
        EXPECT_TRUE(test::BundleIsWhole(source));

        // The clock is fixed at 12:00:00, so only the log texts are compared and time plays no
        // part.
        CleanupLog log([] { return test::At(12, 0, 0); });
        CleanUpFolder(input, folder, Format::Vst3, removal, log);

        std::vector<std::string> expected{"Processing " + std::string(c.key)};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(test::Texts(log), expected);
        EXPECT_EQ(test::BundleIsWhole(moved), c.moved);
        EXPECT_EQ(fs::exists(source), !c.moved);
        if (!c.moved) {
            // The removal folder is created only when something is moved.
            EXPECT_FALSE(fs::exists(removal));
        }
    }
}

// How one keep cell reads for a lone matching row in the licensed grid and in the demo grid.
struct KeepCellCase {
    const char* text;
    bool licensedKeep;  // a lone matching licensed row with this keep cell
    bool demoKeep;      // a lone matching demo row with this keep cell
};

// "True" and "False" count in any case, and numbers count with spaces around them allowed:
// non-zero keeps, zero removes. Any other text takes the grid's default, which is keep for
// licensed rows and remove for demo rows. So "yes" gives licensed true and demo false.
TEST(CleanupDecision, KeepCellsReadAsTruthValuesOrTheGridsDefault)
{
    const KeepCellCase cases[] = {
        {"True", true, true},    {"TRUE", true, true},   {"true", true, true},   {"False", false, false},
        {"fAlSe", false, false}, {"1", true, true},      {"-2", true, true},     {"2.5", true, true},
        {"0", false, false},     {"0.0", false, false},  {"-0", false, false},   {"1e3", true, true},
        {"0e5", false, false},   {" 1 ", true, true},    {"", true, false},      {"yes", true, false},
        {"Truee", true, false},  {"1.2.3", true, false}, {"e5", true, false},    {".", true, false},
        {"-", true, false},      {"0x1", true, false},   {"Falsch", true, false},
    };
    const PluginCatalogue catalogue = TestCatalogue();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("keep cell \"") + c.text + "\"");
        const Grid grid = Rows({{c.text, "UAD Foo Collection"}});
        const CheckResult lic = CheckLicensed(catalogue, grid, "UAD Foo");
        const CheckResult demo = CheckDemo(catalogue, grid, "UAD Foo");
        EXPECT_TRUE(lic.found);
        EXPECT_TRUE(demo.found);
        EXPECT_EQ(lic.keep, c.licensedKeep);
        EXPECT_EQ(demo.keep, c.demoKeep);
    }
}

// A licensed check keeps only when no matching row is unticked, while a demo check keeps when any
// matching row is ticked. Rows under either name of the key count, in any order.
TEST(CleanupDecision, ChecksVisitEveryNameAndRow)
{
    const PluginCatalogue catalogue = TestCatalogue();
    // The unticked row may come before or after the ticked one, under either name of the key.
    for (const Grid& grid : {Rows({{"False", "UAD Both Lic"}, {"True", "UAD Both Lic"}}),
                             Rows({{"True", "UAD Both Lic"}, {"False", "UAD Both Lic"}}),
                             Rows({{"True", "UAD Both Lic"}, {"False", "UAD Both Demo"}}),
                             Rows({{"False", "UAD Both Lic"}, {"True", "UAD Both Demo"}})}) {
        const CheckResult lic = CheckLicensed(catalogue, grid, "UAD Both");
        const CheckResult demo = CheckDemo(catalogue, grid, "UAD Both");
        EXPECT_TRUE(lic.found && demo.found);
        EXPECT_FALSE(lic.keep);
        EXPECT_TRUE(demo.keep);
    }
    // When no row matches, found is false. The licensed check then keeps and the demo check
    // removes, whether or not the key is in the catalogue.
    const Grid none = Rows({{"True", "UAD Third"}});
    for (const char* key : {"UAD Both", "UAD Unknown"}) {
        const CheckResult lic = CheckLicensed(catalogue, none, key);
        const CheckResult demo = CheckDemo(catalogue, none, key);
        EXPECT_TRUE(!lic.found && lic.keep);
        EXPECT_TRUE(!demo.found && !demo.keep);
    }
}

}  // namespace
}  // namespace vantorel
