/*
 * Tests for the config file that stores the two grids, and for where that file goes. SaveConfig
 * writes a byte-order mark and then compact JSON with "DemoList" and "LicList" arrays of
 * {"Checked","Text"} objects, one per row. A failed save must leave the old file as it was.
 * LoadConfig copies elements onto the grids' existing rows by position. A file that does not parse
 * changes nothing and raises no error, while a wrong shape throws with a message after earlier
 * rows may already be applied. Fixture tests each work in their own temporary folder through
 * ConfigFiles.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The UTF-8 byte-order mark: SaveConfig always writes it first, and LoadConfig accepts files with
// or without it.
const std::string kBom = "\xEF\xBB\xBF";

// A row's first cell holds the checked state as text; T and F build rows with kTrueText and
// kFalseText. The CheckedOnlyForExactTrue case shows that only an exact match saves as checked:
// "True" does, while "true", "TRUE" and empty text do not.
GridRow T(std::string name) { return {kTrueText, std::move(name)}; }
GridRow F(std::string name) { return {kFalseText, std::move(name)}; }

// A fresh folder per test, removed afterwards.
class ConfigFiles : public testing::Test {
protected:
    // Only builds the path inside this test's folder; nothing is created on disk.
    fs::path Path(const char* name) const { return dir_ / name; }

    // Binary mode, so the file holds exactly these bytes on every platform, with no newline
    // translation.
    static void Write(const fs::path& file, const std::string& bytes)
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    // Returns the whole file byte for byte; a file that cannot be opened reads as an empty string.
    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // folder_ must be declared before dir_, because members are initialised in declaration order
    // and dir_ is taken from folder_.
    test::TempFolder folder_{"config"};
    const fs::path dir_ = folder_.Root();
};

// --- Saving ---------------------------------------------------------------------------------

struct SavedBytes {
    const char* name;
    std::vector<GridRow> demo, lic;
    // The expected file minus the byte-order mark, which the test adds itself.
    std::string json;  // what follows the byte-order mark
};
// Lets googletest print a failing case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const SavedBytes& c) { return os << c.name; }

const SavedBytes kSavedBytes[] = {
    {"BothEmpty", {}, {}, R"({"DemoList":[],"LicList":[]})"},
    {"OneDemoOneLicensed",
     {F("UAD Pultec Passive EQ Collection")},
     {T("UAD 4K Buss Compressor")},
     R"({"DemoList":[{"Checked":false,"Text":"UAD Pultec Passive EQ Collection"}],)"
     R"("LicList":[{"Checked":true,"Text":"UAD 4K Buss Compressor"}]})"},
    {"CheckedOnlyForExactTrue",
     {{"true", "a"}, {"", "b"}, {"TRUE", "c"}},
     {{"True", ""}},
     R"({"DemoList":[{"Checked":false,"Text":"a"},{"Checked":false,"Text":"b"},{"Checked":false,"Text":"c"}],)"
     R"("LicList":[{"Checked":true,"Text":""}]})"},
    {"EscapesOnlyWhatJsonNeeds",
     {T("say \"hi\" C:\\x\ttab\nlf\rcr\fff\bbs a/b Ärger Ωμέγα 😀")},
     {},
     "{\"DemoList\":[{\"Checked\":true,\"Text\":"
     "\"say \\\"hi\\\" C:\\\\x\\ttab\\nlf\\rcr\\fff\\bbs a/b Ärger Ωμέγα 😀\"}],\"LicList\":[]}"},
    {"OtherControlCharactersAsUnicodeEscapes",
     {},
     {F(std::string("\x01") + "\x1f" + "x" + "\x7f")},
     R"({"DemoList":[],"LicList":[{"Checked":false,"Text":"\u0001\u001fx)" "\x7f" R"("}]})"},
    {"InvalidUtf8BecomesReplacementCharacter",
     {F("a\xff" "b")},
     {},
     "{\"DemoList\":[{\"Checked\":false,\"Text\":\"a\xEF\xBF\xBD" "b\"}],\"LicList\":[]}"},
};

class SaveBytes : public ConfigFiles, public testing::WithParamInterface<SavedBytes> {};

TEST_P(SaveBytes, WritesBomAndCompactJson)
{
    const auto& c = GetParam();
    const auto file = Path("Vantorel.conf");
    SaveConfig(Grid{c.demo}, Grid{c.lic}, file);
    EXPECT_EQ(Read(file), kBom + c.json);
}
// The case name becomes the test name, so each name must stay a valid googletest identifier.
INSTANTIATE_TEST_SUITE_P(Config, SaveBytes, testing::ValuesIn(kSavedBytes),
                         [](const auto& p) { return std::string(p.param.name); });

// {"DemoList":[],"LicList":[]} counts 15 characters up to and including the comma, then 13 for the
// rest: 28.
TEST_F(ConfigFiles, EmptyGridsAreTwentyEightCharacters)
{
    const auto file = Path("empty.conf");
    SaveConfig(Grid{}, Grid{}, file);
    const std::string bytes = Read(file);
    ASSERT_EQ(bytes.size(), kBom.size() + 28);
    EXPECT_EQ(bytes.substr(0, 3), kBom);
    // Compact output: no blank, tab or line break anywhere in the file.
    EXPECT_EQ(bytes.find_first_of(" \t\r\n"), std::string::npos);
}

TEST_F(ConfigFiles, SavedFileLoadsBackEveryCell)
{
    const Grid demo{{F("UAD Pultec Passive EQ Collection"), T("UAD Pultec Passive EQ Collection"), F(""),
                     T("quote \" backslash \\ slash / tab\t line\r\n end"), F("bell \x07 esc \x1b nul-free")}};
    const Grid lic{{T("UAD 4K Buss Compressor"), F("Ärger 😀"), T("UAD Neve 1073 Legacy EQ")}};
    const auto file = Path("round.conf");
    SaveConfig(demo, lic, file);

    // Same row counts, other content: every cell must come from the file, each list into its grid.
    Grid loadedDemo{std::vector<GridRow>(demo.RowCount(), T("old"))};
    Grid loadedLic{std::vector<GridRow>(lic.RowCount(), F("old"))};
    LoadConfig(loadedDemo, loadedLic, file);
    EXPECT_EQ(loadedDemo.rows, demo.rows);
    EXPECT_EQ(loadedLic.rows, lic.rows);
}

TEST_F(ConfigFiles, SaveReplacesExistingFile)
{
    const auto file = Path("Vantorel.conf");
    // The old file is far longer than the new document, so an exact match also proves no old bytes
    // remain past the new end.
    Write(file, std::string(5000, 'x'));
    SaveConfig(Grid{}, Grid{{T("a")}}, file);
    EXPECT_EQ(Read(file), kBom + R"({"DemoList":[],"LicList":[{"Checked":true,"Text":"a"}]})");
}

TEST_F(ConfigFiles, SaveIntoMissingPlaceIsReported)
{
    // A path through a plain file and a path through a missing folder must both fail as system
    // errors, not create folders. The plain file must keep its contents.
    const auto notAFolder = Path("plain-file");
    Write(notAFolder, "keep me");
    EXPECT_THROW(SaveConfig(Grid{}, Grid{}, notAFolder / "Vantorel.conf"), platform::SystemError);
    EXPECT_THROW(SaveConfig(Grid{}, Grid{}, Path("no-such-folder") / "Vantorel.conf"), platform::SystemError);
    EXPECT_EQ(Read(notAFolder), "keep me");
}

// A save that fails part-way must leave the previous file exactly as it was, and nothing else
// behind in its folder.
TEST_F(ConfigFiles, FailedSaveKeepsOldFile)
{
    const auto file = Path("Vantorel.conf");
    const std::string old = kBom + R"({"DemoList":[],"LicList":[]})";
    Write(file, old);
    // Each row saves as about 59 bytes, so 2000 rows make roughly 118,000 bytes, far past the
    // 4096-byte limit below.
    const Grid big{std::vector<GridRow>(2000, T("UAD Pultec Passive EQ Collection"))};
    bool threw = false;
#ifdef _WIN32
    // Another program holds the file open without sharing it, so it cannot be replaced.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    try {
        SaveConfig(big, Grid{}, file);
    } catch (const platform::SystemError&) {
        threw = true;
    }
    CloseHandle(h);
#else
    // Tests may run as root, whom permissions do not stop; a file-size limit stops anyone, as
    // a full disk would: the new document is far larger than the limit.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would otherwise end the test process when a write passes the limit. Ignored, the
    // write fails with an error that SaveConfig can report instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
        SaveConfig(big, Grid{}, file);
    } catch (const platform::SystemError&) {
        threw = true;
    }
    // Limit and handler are put back before the checks, so the rest of the test and later tests
    // write normally.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
#endif
    EXPECT_TRUE(threw);
    EXPECT_EQ(Read(file), old);
    // Only the original name may remain in the folder: no temporary or partial file may be left
    // behind.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename(), file.filename()) << "left behind: " << entry.path();
    }
}

// --- Loading --------------------------------------------------------------------------------

struct LoadCase {
    const char* name;
    // std::nullopt means the test writes no file at all.
    std::optional<std::string> bytes;  // nothing: no file at the path
    std::vector<GridRow> demoAfter, licAfter;
    // Compared with what() of the caught std::runtime_error; an empty string means the load must
    // not throw.
    std::string error;  // the message the load fails with; empty when it succeeds
    // The default rows every case starts from; the zero-row cases override both.
    std::vector<GridRow> demoBefore = {F("Demo A"), F("Demo B")};
    std::vector<GridRow> licBefore = {T("Lic C"), T("Lic D")};
};
std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.name; }

// Equal to the default rows, and used where a case expects the grids unchanged.
const std::vector<GridRow> kDemo = {F("Demo A"), F("Demo B")};
const std::vector<GridRow> kLic = {T("Lic C"), T("Lic D")};
// Two demo elements and one licensed element, so a loaded LicList leaves "Lic D" in place.
const std::string kTwoAndOne =
    R"({"DemoList":[{"Checked":true,"Text":"X"},{"Checked":false,"Text":"Y"}],)"
    R"("LicList":[{"Checked":false,"Text":"Z"}]})";

// kTwoAndOne with one more member whose value is arrays nested depth deep, the root making one
// level more.
std::string WithNesting(std::size_t depth)
{
    // substr(1) drops kTwoAndOne's opening brace, so the arrays join as its first member. For
    // depth 2 the text is {"Extra":[[]],"DemoList":...}, nested 3 levels counting the root.
    return R"({"Extra":)" + std::string(depth, '[') + std::string(depth, ']') + "," + kTwoAndOne.substr(1);
}

// A file that is not valid JSON (truncated, trailing bytes, raw control characters, bad UTF-8,
// nested too deep) changes nothing and throws nothing. A valid document of the wrong shape throws,
// keeping whatever rows and even Checked cells were set before the fault. With no rows, elements
// are never read, but a missing member still throws.
const LoadCase kLoads[] = {
    {"WithBom", kBom + kTwoAndOne, {T("X"), F("Y")}, {F("Z"), T("Lic D")}, ""},
    {"WithoutBom", kTwoAndOne, {T("X"), F("Y")}, {F("Z"), T("Lic D")}, ""},
    {"MoreElementsThanRowsIgnoresTheRest",
     R"({"DemoList":[{"Checked":true,"Text":"X"},{"Checked":true,"Text":"Y"},{"Checked":true,"Text":"Q"},42],)"
     R"("LicList":[{"Checked":true,"Text":"Z"},{"Checked":true,"Text":"W"},null]})",
     {T("X"), T("Y")}, {T("Z"), T("W")}, ""},
    {"FewerElementsLeaveLaterRows", R"({"DemoList":[],"LicList":[{"Checked":false,"Text":"Lic C"}]})", kDemo,
     {F("Lic C"), T("Lic D")}, ""},
    {"OtherMembersIgnored",
     R"({"Version":3,"LicList":[{"Text":"Z","Checked":true,"Extra":[1]}],"DemoList":[{"Checked":true,"Text":"X","Checked2":0}]})",
     {T("X"), F("Demo B")}, {T("Z"), T("Lic D")}, ""},
    {"EscapedTextDecoded", R"({"DemoList":[{"Checked":true,"Text":"\u00c4rger \ud83d\ude00 \"q\" \\ \/ \u0001"}],"LicList":[]})",
     {T("Ärger 😀 \"q\" \\ / \x01"), F("Demo B")}, kLic, ""},
    {"BlanksAndLineBreaksBetweenTokens", "{\r\n  \"DemoList\" : [ ] ,\n\t\"LicList\":[{\"Checked\" : true , \"Text\":\"Z\"}]\n}\n",
     kDemo, {T("Z"), T("Lic D")}, ""},
    {"MissingFile", std::nullopt, kDemo, kLic, ""},
    {"NotJson", "Vantorel", kDemo, kLic, ""},
    {"EmptyFile", "", kDemo, kLic, ""},
    {"BomOnly", kBom, kDemo, kLic, ""},
    {"TruncatedJson", R"({"DemoList":[{"Checked":true,"Text":"X"})", kDemo, kLic, ""},
    {"TrailingGarbage", kTwoAndOne + "x", kDemo, kLic, ""},
    {"NestedAsDeepAsAllowed", WithNesting(kMaxConfigDepth - 1), {T("X"), F("Y")}, {F("Z"), T("Lic D")}, ""},
    {"NestedOneLevelTooDeep", WithNesting(kMaxConfigDepth), kDemo, kLic, ""},
    {"NestedHundredThousandDeep", WithNesting(100000), kDemo, kLic, ""},
    {"DeepInsideARow", R"({"DemoList":[{"Checked":true,"Text":"X","More":)" + std::string(100000, '[') +
         std::string(100000, ']') + R"(}],"LicList":[]})", kDemo, kLic, ""},
    {"InvalidUtf8", "{\"DemoList\":[{\"Checked\":true,\"Text\":\"\xff\"}],\"LicList\":[]}", kDemo, kLic, ""},
    {"RawControlCharacter", "{\"DemoList\":[{\"Checked\":true,\"Text\":\"a\x01\"}],\"LicList\":[]}", kDemo, kLic, ""},
    {"TopLevelArray", R"([{"DemoList":[],"LicList":[]}])", kDemo, kLic, "Invalid class typecast"},
    {"TopLevelText", R"("DemoList")", kDemo, kLic, "Invalid class typecast"},
    {"TopLevelNull", "null", kDemo, kLic, "Invalid class typecast"},
    {"OnlyLicList", R"({"LicList":[{"Checked":false,"Text":"Z"}]})", kDemo, kLic, "Value 'DemoList' not found"},
    {"OnlyDemoList", R"({"DemoList":[{"Checked":true,"Text":"X"}]})", {T("X"), F("Demo B")}, kLic,
     "Value 'LicList' not found"},
    {"MemberNameCaseMatters", R"({"demolist":[],"LicList":[]})", kDemo, kLic, "Value 'DemoList' not found"},
    {"MemberNotArray", R"({"DemoList":{"Checked":true,"Text":"X"},"LicList":[]})", kDemo, kLic,
     "Value 'DemoList' is not an array"},
    {"LicListNotArray", R"({"DemoList":[{"Checked":true,"Text":"X"}],"LicList":"Z"})", {T("X"), F("Demo B")}, kLic,
     "Value 'LicList' is not an array"},
    {"ElementNotObject", R"({"DemoList":[],"LicList":[{"Checked":false,"Text":"Z"},[true,"W"]]})", kDemo,
     {F("Z"), T("Lic D")}, "Value 'LicList' row 1 is not an object"},
    {"CheckedAsText", R"({"DemoList":[{"Checked":true,"Text":"X"},{"Checked":"true","Text":"Y"}],"LicList":[]})",
     {T("X"), F("Demo B")}, kLic, "Value 'Checked' of 'DemoList' row 1 is not a boolean"},
    {"CheckedAsNumber", R"({"DemoList":[{"Checked":1,"Text":"X"}],"LicList":[]})", kDemo, kLic,
     "Value 'Checked' of 'DemoList' row 0 is not a boolean"},
    {"CheckedNull", R"({"DemoList":[],"LicList":[{"Checked":null,"Text":"Z"}]})", kDemo, kLic,
     "Value 'Checked' of 'LicList' row 0 is not a boolean"},
    {"CheckedMissing", R"({"DemoList":[{"Text":"X"}],"LicList":[]})", kDemo, kLic, "Value 'Checked' not found"},
    {"TextAsNumberAfterCheckedSet", R"({"DemoList":[{"Checked":true,"Text":5}],"LicList":[]})",
     {T("Demo A"), F("Demo B")}, kLic, "Value 'Text' of 'DemoList' row 0 is not a string"},
    {"TextNull", R"({"DemoList":[],"LicList":[{"Checked":true,"Text":"Z"},{"Checked":false,"Text":null}]})", kDemo,
     {T("Z"), F("Lic D")}, "Value 'Text' of 'LicList' row 1 is not a string"},
    {"TextMissing", R"({"DemoList":[{"Checked":true}],"LicList":[]})", {T("Demo A"), F("Demo B")}, kLic,
     "Value 'Text' not found"},
    {"GridsWithoutRowsValidFile", kBom + kTwoAndOne, {}, {}, "", {}, {}},
    {"GridsWithoutRowsBadElementsUnread", R"({"DemoList":[7],"LicList":[null]})", {}, {}, "", {}, {}},
    {"GridsWithoutRowsMissingDemoList", R"({"LicList":[]})", {}, {}, "Value 'DemoList' not found", {}, {}},
};

class LoadFile : public ConfigFiles, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFile, AppliesByPosition)
{
    const auto& c = GetParam();
    const auto file = Path("Vantorel.conf");
    // Without bytes the file is never written, which gives the missing-file case.
    if (c.bytes) {
        Write(file, *c.bytes);
    }
    Grid demo{c.demoBefore};
    Grid lic{c.licBefore};
    std::string error;
    // Only std::runtime_error is caught, so any other exception fails the test outright.
    try {
        LoadConfig(demo, lic, file);
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(demo.rows, c.demoAfter);
    EXPECT_EQ(lic.rows, c.licAfter);
}
INSTANTIATE_TEST_SUITE_P(Config, LoadFile, testing::ValuesIn(kLoads),
                         [](const auto& p) { return std::string(p.param.name); });

// A folder at the path is handled like a missing file: no exception, and nothing changes.
TEST_F(ConfigFiles, LoadFromFolderPathChangesNothing)
{
    Grid demo{kDemo};
    Grid lic{kLic};
    LoadConfig(demo, lic, dir_);
    EXPECT_EQ(demo.rows, kDemo);
    EXPECT_EQ(lic.rows, kLic);
}

// A file that is there but cannot be read is the file system's error, and nothing changes.
#ifdef _WIN32
TEST_F(ConfigFiles, UnreadableFileReportsSystemError)
{
    const auto file = Path("Vantorel.conf");
    Write(file, kTwoAndOne);
    // Opened for writing with share mode 0, so no one else can open the file for reading while h
    // is held.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    Grid demo{kDemo};
    Grid lic{kLic};
    EXPECT_THROW(LoadConfig(demo, lic, file), platform::SystemError);
    CloseHandle(h);
    EXPECT_EQ(demo.rows, kDemo);
    EXPECT_EQ(lic.rows, kLic);
}
#else
TEST_F(ConfigFiles, UnreadableFileReportsSystemError)
{
    // A link that points at itself: there is a name, but no file can be opened through it.
    const auto file = Path("Vantorel.conf");
    // The link's target is its own name, so resolving it loops and every open fails even though
    // the name exists.
    fs::create_symlink(file.filename(), file);
    Grid demo{kDemo};
    Grid lic{kLic};
    EXPECT_THROW(LoadConfig(demo, lic, file), platform::SystemError);
    EXPECT_EQ(demo.rows, kDemo);
    EXPECT_EQ(lic.rows, kLic);
}
#endif

// A pipe would hold the window, a device or a huge file would fill the memory: each is
// reported as a file that cannot be read, and nothing changes.
TEST_F(ConfigFiles, OnlyARegularFileOfSaneSizeIsRead)
{
    const auto huge = Path("huge.conf");
    Write(huge, kTwoAndOne);
    // One byte over kMaxReadBytes; the expected reason quotes that limit as 64 MiB.
    fs::resize_file(huge, platform::kMaxReadBytes + 1);  // sparse: costs no disk
    std::vector<std::pair<fs::path, std::string>> cases = {{huge, "Larger than 64 MiB"}};
#ifndef _WIN32
    const auto fifo = Path("pipe.conf");
    // A pipe with no writer; the case expects it to be refused as not a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.emplace_back(fifo, "Not a regular file");
    // A character device whose reads never end.
    cases.emplace_back("/dev/zero", "Not a regular file");
#endif
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(platform::PathToUtf8(file));
        Grid demo{kDemo};
        Grid lic{kLic};
        try {
            LoadConfig(demo, lic, file);
            ADD_FAILURE() << "loaded";
        } catch (const platform::SystemError& e) {
            EXPECT_EQ(e.reason(), reason);
            EXPECT_EQ(std::string(e.what()), "Cannot read \"" + platform::PathToUtf8(file) + "\": " + reason);
        }
        EXPECT_EQ(demo.rows, kDemo);
        EXPECT_EQ(lic.rows, kLic);
    }
}

// --- Target path ----------------------------------------------------------------------------

TEST(ConfigTarget, BareNamesGoIntoDocumentsRootedNamesStay)
{
#ifdef _WIN32
    // A fixed documents folder, so the expected paths do not depend on the machine.
    const fs::path documents = L"C:\\Users\\me\\Documents";
    // Only names with neither a drive nor a leading backslash are joined to the documents folder.
    // Drive-relative "D:name", root-relative "\name" and UNC paths are returned unchanged.
    const std::pair<fs::path, fs::path> cases[] = {
        {L"Vantorel.conf", L"C:\\Users\\me\\Documents\\Vantorel.conf"},
        {L"sub\\Vantorel.conf", L"C:\\Users\\me\\Documents\\sub\\Vantorel.conf"},
        {L"D:\\keep\\Vantorel.conf", L"D:\\keep\\Vantorel.conf"},
        {L"C:\\Vantorel.conf", L"C:\\Vantorel.conf"},
        {L"D:Vantorel.conf", L"D:Vantorel.conf"},
        {L"\\Vantorel.conf", L"\\Vantorel.conf"},
        {L"\\\\server\\share\\Vantorel.conf", L"\\\\server\\share\\Vantorel.conf"},
        {L"Ärger.conf", L"C:\\Users\\me\\Documents\\Ärger.conf"},
    };
#else
    // On POSIX only a leading slash keeps a path as it is; every other name goes under documents.
    const fs::path documents = "/home/me/Documents";
    const std::pair<fs::path, fs::path> cases[] = {
        {"Vantorel.conf", "/home/me/Documents/Vantorel.conf"},
        {"sub/Vantorel.conf", "/home/me/Documents/sub/Vantorel.conf"},
        {"/tmp/Vantorel.conf", "/tmp/Vantorel.conf"},
        {"Ärger.conf", "/home/me/Documents/Ärger.conf"},
    };
#endif
    // Streaming chosen names the path in any failure message.
    for (const auto& [chosen, expected] : cases) {
        EXPECT_EQ(ConfigTargetPath(documents, chosen), expected) << chosen;
    }
}

}  // namespace
}  // namespace vantorel
