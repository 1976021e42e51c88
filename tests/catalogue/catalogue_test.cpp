/*
 * Tests the plug-in catalogue that BuildPluginCatalogue fills. The tests check the table's shape
 * through its base keys and their "(m)" partners, and compare every row with a reviewed
 * tab-separated copy found on the build machine. They also check that lookups match exact,
 * case-sensitive keys, and that Add rejects a repeated key. The counts and the reviewed copy pin
 * the table down, so any edit to the table has to change both.
 */
#include "catalogue/catalogue.h"
#include "tests/support/build_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

namespace vantorel {
namespace {

// Lowercases byte by byte. Each byte goes through unsigned char so that bytes above 0x7F never
// reach std::tolower as negative values. Under the default C locale only A to Z change.
std::string AsciiLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// True when every byte is below 0x80. An empty string counts as ASCII.
bool IsAscii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x80; });
}

// Walks the whole table through its base names and checks the shape every caller relies on.
TEST(PluginCatalogue, TableShape)
{
    const PluginCatalogue catalogue = BuildPluginCatalogue();

    // monoKeys counts "(m)" keys found beside a base key. selfRows counts rows whose only name is
    // the key itself. valuesWithSecond counts every key, base or mono, whose row carries a second
    // name.
    std::size_t monoKeys = 0, selfRows = 0, valuesWithSecond = 0;
    std::set<std::string> names, keysIgnoringCase;
    for (std::string_view base : CatalogueBaseKeys()) {
        const std::string key(base);
        SCOPED_TRACE(key);
        ASSERT_TRUE(catalogue.ContainsKey(key));
        const sarray& value = catalogue.Items(key);
        // Every row holds exactly two names and the first is never empty. An empty second name
        // means the row has no second name.
        ASSERT_EQ(value.size(), 2u);
        EXPECT_FALSE(value[0].empty());
        EXPECT_EQ(key.rfind("UAD ", 0), 0u);
        EXPECT_TRUE(IsAscii(key));
        EXPECT_FALSE(key.ends_with("(m)"));
        // Lowercased keys are collected so that the final size check proves no two keys differ
        // only in ASCII case.
        keysIgnoringCase.insert(AsciiLower(key));
        if (value[0] == key && value[1].empty()) ++selfRows;
        if (!value[1].empty()) ++valuesWithSecond;
        names.insert(value[0]);
        if (!value[1].empty()) names.insert(value[1]);

        // A mono key is the base key with "(m)" appended, no space, and it must carry the same two
        // names as its base.
        const std::string mono = key + "(m)";
        if (catalogue.ContainsKey(mono)) {
            ++monoKeys;
            EXPECT_EQ(catalogue.Items(mono), value);
            if (!value[1].empty()) ++valuesWithSecond;
            keysIgnoringCase.insert(AsciiLower(mono));
        }
    }

    EXPECT_EQ(CatalogueBaseKeys().size(), 222u);
    // 222 base keys plus 207 mono keys give the 429 that Count reports. The check below that adds
    // them proves the walk missed nothing.
    EXPECT_EQ(catalogue.Count(), 429u);
    // Every key was reached by the walk: nothing else hides in the table.
    EXPECT_EQ(CatalogueBaseKeys().size() + monoKeys, catalogue.Count());
    EXPECT_EQ(monoKeys, 207u);
    EXPECT_EQ(selfRows, 55u);
    EXPECT_EQ(valuesWithSecond, 38u);
    EXPECT_EQ(names.size(), 189u);
    EXPECT_EQ(keysIgnoringCase.size(), catalogue.Count());

    // Only the two Sphere names may lack the "UAD " prefix.
    std::set<std::string> withoutPrefix;
    for (const std::string& name : names) {
        if (name.rfind("UAD ", 0) != 0) withoutPrefix.insert(name);
    }
    EXPECT_EQ(withoutPrefix, (std::set<std::string>{"Sphere Mic Collection", "Sphere Mic Collection 180"}));
}

// The counts above let a licence name be misspelt or swapped between rows; the reviewed copy
// holds every row whole, so any change to the table has to be made in both, on purpose.
TEST(PluginCatalogue, EveryRowAsReviewed)
{
    // The file is opened in binary so that line endings arrive as written, and a trailing CR is
    // stripped by hand.
    std::ifstream in(test::BuildMachinePath(VANTOREL_REVIEWED_TABLE), std::ios::binary);
    ASSERT_TRUE(in) << VANTOREL_REVIEWED_TABLE;
    const PluginCatalogue catalogue = BuildPluginCatalogue();
    std::set<std::string> reviewedKeys;
    std::string line;
    while (std::getline(in, line)) {
        if (line.ends_with('\r')) line.pop_back();  // a checkout that writes CR LF
        if (line.empty() || line.starts_with('#')) continue;
        // Each line must be key TAB first name TAB second name, with exactly two tabs.
        const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        ASSERT_TRUE(tab1 != std::string::npos && tab2 != std::string::npos && line.find('\t', tab2 + 1) == std::string::npos)
            << "not three fields: " << line;
        const std::string key = line.substr(0, tab1);
        // The second field may be empty, as in "UAD X\tUAD X Collection\t" for a row with no
        // second name.
        const sarray reviewed{line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)};
        // A key listed twice is reported, but its row is still compared.
        EXPECT_TRUE(reviewedKeys.insert(key).second) << "reviewed twice: " << key;
        if (!catalogue.ContainsKey(key)) {
            ADD_FAILURE() << "missing from the table: " << key;
            continue;
        }
        EXPECT_EQ(catalogue.Items(key), reviewed) << "key " << key;
    }
    // Every reviewed key is in the table, so equal counts leave no room for an unreviewed one.
    EXPECT_EQ(reviewedKeys.size(), catalogue.Count());
}

// first and second default to empty, so a not-found case gives only the key and false.
struct LookupCase {
    const char* key;
    bool found;
    const char* first = "";
    const char* second = "";
};

TEST(PluginCatalogue, Lookups)
{
    const LookupCase cases[] = {
        {"UAD 4K Buss Compressor", true, "UAD 4K Buss Compressor"},
        {"UAD 4K Buss Compressor(m)", true, "UAD 4K Buss Compressor"},
        {"UAD Pultec EQP-1A", true, "UAD Pultec Passive EQ Collection"},
        {"UAD Pultec EQP-1A(m)", true, "UAD Pultec Passive EQ Collection"},
        {"UAD Moog Multimode Filter", true, "UAD Moog Multimode Filter Collection", "UAD Moog Multimode Legacy Filter"},
        {"UAD Neve 1073 Legacy(m)", true, "UAD Neve 1073 Preamp and EQ Collection", "UAD Neve 1073 Legacy EQ"},
        {"UAD Tube-Tech CL 1B mk II", true, "UAD Tube-Tech EQ Collection", "UAD Tube-Tech CL 1B mk II"},
        {"UAD Sphere Mic Collection 180", true, "UAD Sphere Mic Collection", "Sphere Mic Collection 180"},
        {"UAD Sphere Mic Collection 180(m)", false},
        {"UAD Auto-Tune Realtime X", true, "UAD Antares Auto-Tune Realtime X"},
        {"UAD Auto-Tune Realtime X(m)", false},
        {"UAD bx_masterdesk", true, "UAD bx_masterdesk"},
        {"UAD bx_masterdesk(m)", false},
        {"UAD Shadow Hills Class A Mastering Comp(m)", true, "UAD Shadow Hills Mastering Compressor Class A"},
        // Exact and case-sensitive: nothing is folded or trimmed.
        {"uad pultec eqp-1a", false},
        {"UAD PULTEC EQP-1A", false},
        {"UAD Pultec EQP-1A(M)", false},
        {"UAD Pultec EQP-1A (m)", false},
        {"UAD Pultec EQP-1A ", false},
        {" UAD Pultec EQP-1A", false},
        {"UAD Pultec EQP-1A.vst3", false},
        {"UAD", false},
        {"", false},
    };
    const PluginCatalogue catalogue = BuildPluginCatalogue();
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string("key \"") + c.key + "\"");
        ASSERT_EQ(catalogue.ContainsKey(c.key), c.found);
        if (c.found) {
            EXPECT_EQ(catalogue.Items(c.key), (sarray{c.first, c.second}));
        } else {
            // Items throws std::out_of_range for a key the table lacks, so ContainsKey must be
            // checked first.
            EXPECT_THROW((void)catalogue.Items(c.key), std::out_of_range);
        }
    }
}

// A repeated Add throws std::runtime_error carrying "Duplicates not allowed" and leaves the first
// row and the count unchanged.
TEST(PluginCatalogue, AddingAKeyTwiceFailsAndKeepsTheFirstRow)
{
    PluginCatalogue catalogue;
    catalogue.Add("UAD Example", {"UAD Example Collection", ""});
    try {
        catalogue.Add("UAD Example", {"Something else", "x"});
        FAIL() << "a second Add of the same key was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Duplicates not allowed");
    }
    EXPECT_EQ(catalogue.Count(), 1u);
    EXPECT_EQ(catalogue.Items("UAD Example"), (sarray{"UAD Example Collection", ""}));

    // Keys differing only in case are different keys.
    EXPECT_NO_THROW(catalogue.Add("UAD EXAMPLE", {"UAD Example Collection", ""}));
    EXPECT_EQ(catalogue.Count(), 2u);
}

}  // namespace
}  // namespace vantorel
