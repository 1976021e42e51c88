// The footer's "..." buttons, the clean-up button and the configuration buttons on the test
// display, with scripted dialogs, a Desktop and plug-in folders of the test's own.
#include "tests/gui/gui_fixture.h"

#include <iterator>
#include <optional>

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

// Profile text with CRLF line ends: two entries marked Authorized and two in a demo state. The
// tests expect the two Authorized ones in the licensed list and the other two in the demo list.
const std::string kProfile =
    "UAD System Profile\r\n"
    "UAD Pultec Passive EQ Collection: Authorized\r\n"
    "UAD Oxide Tape Recorder: Authorized\r\n"
    "UAD 4K Buss Compressor: Demo expired\r\n"
    "UAD Neve 1073 Preamp and EQ Collection: Demo not started\r\n";

// Renders each row that ShownRows reports as "[x] name" or "[ ] name", in that order, so one
// vector comparison checks the names, the order and the ticks together.
std::vector<std::string> Shown(HWND list)
{
    std::vector<std::string> texts;
    for (const auto& r : ShownRows(list)) texts.push_back((r.checked ? "[x] " : "[ ] ") + r.name);
    return texts;
}

std::string ReadAll(const fs::path& file)
{
    // Binary mode keeps "\r\n" byte for byte, which the log and config assertions depend on.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Press(HWND button)
{
    // BM_CLICK is sent synchronously. The pump then handles any messages the click posted, so the
    // test checks state only after the handler's follow-up work.
    SendMessageW(button, BM_CLICK, 0, 0);
    PumpMessages();
}

// Names of the entries directly in a folder.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(platform::PathToUtf8(e.path().filename()));
    // Sorted so the comparison does not depend on the order in which the directory is iterated.
    std::sort(names.begin(), names.end());
    return names;
}

// Substring test, used for log lines and JSON fragments.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// --- Folders ------------------------------------------------------------------------------

using Folders = GuiTest;

// Goes through all five path rows: one Cancel, then two scripted choices, each followed by a
// Cancel. It checks the dialog's title and start folder, the stored folder, the caption, the
// visibility and the tick, and that the other rows are untouched.
TEST_F(Folders, EachDotsButtonStartsAtItsFolderAndTakesTheChoiceExactly)
{
    TVantorelForm& f = CreateForm();
    // Per row: the expected dialog title, the caption prefix before the chosen path, and whether
    // the box and its button are visible.
    struct Row {
        const char* title;
        const char* prefix;
        bool shown;
    };
    const Row rows[5] = {
        {"Choose VST3 Folder", "Search for VST3 plugins in: ", true},
        {"Choose VST Folder", "Search for VST2 plugins in: ", true},
        {"Choose AAX Folder", "Search for AAX plugins in: ", true},
        {"Choose AU Folder", "Search for AU plugins in: ", false},
        {"Choose Luna Plugins Folder", "Search for LUNA plugins in: ", false},
    };
    // The first choice ends in a separator. The checks compare native() strings, so the trailing
    // backslash must survive unchanged.
    const fs::path choices[2] = {"D:\\Plugins\\", "D:\\Plugins\\VST3\\Universal Audio"};
    // The hidden rows keep their layout texts until a choice is made.
    EXPECT_EQ(WindowTextOf(f.PathBoxes[3]), "AAUPathBox");
    EXPECT_EQ(WindowTextOf(f.PathBoxes[4]), "LunaPathBox");
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].title);
        const fs::path start = VantorelUnit.Folder(i).folder;
        std::vector<std::string> others;
        // Snapshot of the other rows' captions. Row i's own slot is an empty placeholder and is
        // skipped in the final loop.
        for (int j = 0; j < 5; ++j) others.push_back(j == i ? "" : WindowTextOf(f.PathBoxes[j]));

        // Cancel changes nothing.
        const std::string caption = WindowTextOf(f.PathBoxes[i]);
        // A queued nullopt answers the folder dialog with Cancel.
        prompts.folders = {std::nullopt};
        Press(f.EditPathBtns[i].hwnd);
        ASSERT_FALSE(prompts.folderRequests.empty());
        // The dialog is asked for with the row's title and starts at the row's stored folder.
        EXPECT_EQ(prompts.folderRequests.back(), std::make_pair(std::string(rows[i].title), start));
        EXPECT_EQ(VantorelUnit.Folder(i).folder, start);
        EXPECT_EQ(WindowTextOf(f.PathBoxes[i]), caption);

        // Each choice is taken as returned; the next click starts where it ended, and a
        // Cancel after it keeps it.
        fs::path current = start;
        for (const fs::path& chosen : choices) {
            // The choice answers this press and the nullopt answers the next press, so each round
            // is choose then cancel.
            prompts.folders = {chosen, std::nullopt};
            Press(f.EditPathBtns[i].hwnd);
            // On the first round the dialog starts at the original folder; on the second it starts
            // at the first choice.
            EXPECT_EQ(prompts.folderRequests.back().second, current);
            EXPECT_EQ(VantorelUnit.Folder(i).folder.native(), chosen.native());
            // The caption becomes the row's prefix plus the UTF-8 path, e.g. "Search for VST3
            // plugins in: D:\Plugins\".
            EXPECT_EQ(WindowTextOf(f.PathBoxes[i]), rows[i].prefix + platform::PathToUtf8(chosen));
            // This press meets the queued Cancel and must leave the choice just made in place.
            Press(f.EditPathBtns[i].hwnd);
            EXPECT_EQ(prompts.folderRequests.back().second, chosen);
            EXPECT_EQ(VantorelUnit.Folder(i).folder.native(), chosen.native());
            current = chosen;
        }
        EXPECT_EQ(IsWindowVisible(f.PathBoxes[i]) != FALSE, rows[i].shown);
        EXPECT_EQ(IsWindowVisible(f.EditPathBtns[i].hwnd) != FALSE, rows[i].shown);
        // Path boxes are check boxes. After a choice the row is ticked, including the hidden AU
        // and LUNA rows.
        EXPECT_EQ(SendMessageW(f.PathBoxes[i], BM_GETCHECK, 0, 0), BST_CHECKED);
        for (int j = 0; j < 5; ++j) {
            if (j != i) {
                EXPECT_EQ(WindowTextOf(f.PathBoxes[j]), others[static_cast<std::size_t>(j)]) << j;
            }
        }
    }
    // Five rows, each with 1 cancel plus 2 choices of 2 presses, gives 5 requests per row, 25 in
    // all.
    EXPECT_EQ(prompts.folderRequests.size(), 25u);
}

// --- Clean-up -----------------------------------------------------------------------------

// A Desktop with the profile on it and three plug-in folders, chosen through the "..." buttons.
class CleanUp : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The plug-in tree is a sibling of the test Desktop, named after it with "-plugins".
        // Leftovers from an earlier run are removed first.
        plugins_ = desktop_.parent_path() / (desktop_.filename().native() + L"-plugins");
        fs::remove_all(plugins_);
        vst3_ = plugins_ / "VST3" / "Universal Audio";
        vst2_ = plugins_ / "VST" / "Universal Audio";
        aax_ = plugins_ / "AAX" / "Universal Audio";
        // Three VST3 bundles: the two Pultec EQP-1A variants and the 4K Buss Compressor.
        for (const char* key : {"UAD Pultec EQP-1A", "UAD Pultec EQP-1A(m)", "UAD 4K Buss Compressor"})
            Bundle(vst3_ / (std::string(key) + ".vst3"));
        // The AAX bundle sits one sub-folder below the vendor folder. This checks that moves keep
        // the relative layout.
        Bundle(aax_ / "Sub" / "UAD 4K Buss Compressor.aaxplugin");
        fs::create_directories(vst2_);
        // The temporary stream writes and closes within this statement, so the file exists before
        // the next step.
        std::ofstream(vst2_ / "UAD 4K Buss Compressor.dll") << "library";
    }

    void TearDown() override
    {
        GuiTest::TearDown();
        std::error_code ec;
        // The error_code overload keeps TearDown from throwing if the folder is already gone.
        fs::remove_all(plugins_, ec);
    }

    // A bundle is a folder with Contents/binary. Its content "bundle" lets a test confirm that a
    // moved bundle kept its files.
    static void Bundle(const fs::path& bundle)
    {
        fs::create_directories(bundle / "Contents");
        std::ofstream(bundle / "Contents" / "binary") << "bundle";
    }

    // Loads the profile and answers the load-time question with Yes. It then points rows 0, 1 and
    // 2 at the VST3, VST2 and AAX folders; the presses consume the folder queue in that order.
    // Clean-up must then be enabled.
    TVantorelForm& CreateReady()
    {
        WriteFile("UADSystemProfile.txt", kProfile);
        prompts.yesNo = {true};
        TVantorelForm& f = CreateForm();
        prompts.folders = {vst3_, vst2_, aax_};
        for (int i = 0; i < 3; ++i) Press(f.EditPathBtns[i].hwnd);
        EXPECT_TRUE(f.CleanEnabled());
        EXPECT_EQ(VantorelUnit.Folders.aax.folder, aax_);
        return f;
    }

    // The Desktop's removal folders.
    std::vector<fs::path> RemovalFolders() const
    {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(desktop_))
            if (e.path().filename().native().rfind(L"UAD_Removed_Plugins_", 0) == 0) found.push_back(e.path());
        return found;
    }

    fs::path plugins_, vst3_, vst2_, aax_;
};

TEST_F(CleanUp, NoAtTheConfirmationDoesNothing)
{
    TVantorelForm& f = CreateReady();
    VantorelUnit.LogList.AddLog("a line of an earlier run");
    prompts.yesNo = {false};
    Press(f.CleanBtn.hwnd);
    // questions[0] is the question answered at load. The clean-up confirmation is the second one.
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(prompts.questions[1], "Do you really want to clean up UAD Plugins?");
    EXPECT_TRUE(prompts.confirmations.empty());
    EXPECT_TRUE(prompts.errors.empty());
    // The Desktop holds only the profile, so No created no removal folder.
    EXPECT_EQ(Entries(desktop_), std::vector<std::string>{"UADSystemProfile.txt"});
    // The earlier log line is still the only one, so No wrote nothing to the log.
    ASSERT_EQ(VantorelUnit.LogList.Lines().size(), 1u);
    EXPECT_TRUE(Contains(VantorelUnit.LogList.Lines()[0], " - a line of an earlier run"));
    EXPECT_TRUE(VantorelUnit.RemovalDir.empty());
    EXPECT_TRUE(fs::exists(vst3_ / "UAD 4K Buss Compressor.vst3"));
}

TEST_F(CleanUp, YesMovesWhatGoesSkipsAnUntickedFolderAndLeavesTheWindowAsItWas)
{
    TVantorelForm& f = CreateReady();
    // A flag recorded by a click and the VST2 folder switched off with its real check box.
    f.LicListCellClick(kKeepColumn, 0);
    // Two clicks on row 0's keep cell. Whatever flags result are snapshotted below and must
    // survive the run.
    f.LicListCellClick(kKeepColumn, 0);
    Press(f.PathBoxes[1]);
    // The click toggled the VST2 row off, so that folder must be skipped.
    ASSERT_EQ(SendMessageW(f.PathBoxes[1], BM_GETCHECK, 0, 0), BST_UNCHECKED);
    const auto lic = Shown(f.LicList.Handle());
    const auto demo = Shown(f.DemoList.Handle());
    // Copies of the keep flags and the demo row store, compared after the run to prove it left
    // them alone.
    const KeepFlags flags = f.FCheckStatesLic;
    const RowStore store = f.FOriginalDemoData;

    prompts.yesNo = {true};
    Press(f.CleanBtn.hwnd);
    EXPECT_EQ(prompts.confirmations, std::vector<std::string>{"Clean up finished!"});
    EXPECT_TRUE(prompts.errors.empty());

    const auto removal = RemovalFolders();
    ASSERT_EQ(removal.size(), 1u);
    EXPECT_EQ(removal[0], VantorelUnit.RemovalDir);
    // The log file lives inside the removal folder and its name starts with "Vantorel_".
    EXPECT_EQ(VantorelUnit.LogFile.parent_path(), removal[0]);
    const std::string logName = platform::PathToUtf8(VantorelUnit.LogFile.filename());
    EXPECT_EQ(logName.rfind("Vantorel_", 0), 0u) << logName;
    const std::string log = ReadAll(VantorelUnit.LogFile);
    // "Proccessing" is spelled as the log writes it. A VST2 header is absent because that row is
    // unticked.
    EXPECT_TRUE(Contains(log, " - Proccessing VST3s...\r\n")) << log;
    EXPECT_FALSE(Contains(log, "Proccessing VST2s...")) << log;
    EXPECT_TRUE(Contains(log, " - Proccessing AAXs...\r\n")) << log;
    EXPECT_TRUE(Contains(log, " - Removing   UAD 4K Buss Compressor\r\n")) << log;
    EXPECT_TRUE(Contains(log, " - Keeping    UAD Pultec EQP-1A(m)\r\n")) << log;
    // The distance from the last " - Cleanup finished\r\n" to the end equals its length, so it is
    // the log's final line.
    EXPECT_EQ(log.size() - log.rfind(" - Cleanup finished\r\n"), std::string(" - Cleanup finished\r\n").size());
    // Beside the log, the run record that restore reads: each move written ahead and completed.
    const std::string record = ReadAll(removal[0] / "Vantorel_run.jsonl");
    EXPECT_TRUE(Contains(record, "\"step\":\"moved\"")) << record;
    EXPECT_TRUE(Contains(record, "UAD 4K Buss Compressor.vst3\",\"destination\"")) << record;

    // Moved: the demo bundles, with their contents and the sub-folder below the vendor folder.
    const fs::path vst3Moved = removal[0] / "VST3" / "Universal Audio" / "UAD 4K Buss Compressor.vst3";
    EXPECT_EQ(ReadAll(vst3Moved / "Contents" / "binary"), "bundle");
    EXPECT_TRUE(fs::is_directory(removal[0] / "AAX" / "Universal Audio" / "Sub" / "UAD 4K Buss Compressor.aaxplugin"));
    EXPECT_FALSE(fs::exists(vst3_ / "UAD 4K Buss Compressor.vst3"));
    EXPECT_FALSE(fs::exists(aax_ / "Sub" / "UAD 4K Buss Compressor.aaxplugin"));
    // Stayed: the licensed bundles, and the library in the unticked VST2 folder.
    EXPECT_TRUE(fs::exists(vst3_ / "UAD Pultec EQP-1A.vst3" / "Contents" / "binary"));
    EXPECT_TRUE(fs::exists(vst3_ / "UAD Pultec EQP-1A(m).vst3"));
    EXPECT_TRUE(fs::exists(vst2_ / "UAD 4K Buss Compressor.dll"));
    // No VST folder is created under the removal folder for the skipped row.
    EXPECT_FALSE(fs::exists(removal[0] / "VST"));

    // The window is as it was, and the run can be repeated.
    EXPECT_EQ(Shown(f.LicList.Handle()), lic);
    EXPECT_EQ(Shown(f.DemoList.Handle()), demo);
    EXPECT_EQ(f.FCheckStatesLic, flags);
    EXPECT_EQ(f.FOriginalDemoData, store);
    EXPECT_TRUE(VantorelUnit.KeepMono);
    EXPECT_TRUE(f.CleanEnabled());
    // Only the VST2 row stays unticked after the run.
    const int ticks[3] = {BST_CHECKED, BST_UNCHECKED, BST_CHECKED};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(f.PathBoxes[i], BM_GETCHECK, 0, 0), ticks[i]) << i;
}

TEST_F(CleanUp, TheRunReadsTheListsAsShownAndTheMonoButton)
{
    TVantorelForm& f = CreateReady();
    // Text answered to the filter prompt.
    prompts.inputs = {std::string("pultec")};
    Press(f.FilterBtn.hwnd);  // hides the demo row "UAD 4K Buss Compressor"
    Press(f.MonoBtn.hwnd);    // mono files go
    // With the filter on, the demo list shows no rows.
    ASSERT_EQ(Shown(f.DemoList.Handle()), std::vector<std::string>{});
    const auto lic = Shown(f.LicList.Handle());

    prompts.yesNo = {true};
    Press(f.CleanBtn.hwnd);
    ASSERT_EQ(RemovalFolders().size(), 1u);
    const std::string log = ReadAll(VantorelUnit.LogFile);
    // The hidden demo row is reported as not found and its bundle is kept. The VST2 library also
    // stays, although its row is ticked.
    EXPECT_TRUE(Contains(log, " - UAD 4K Buss Compressor not found in List!\r\n")) << log;
    EXPECT_TRUE(Contains(log, " - Keeping    UAD 4K Buss Compressor\r\n")) << log;
    // With mono off, the EQP-1A(m) bundle is removed and EQP-1A stays.
    EXPECT_TRUE(Contains(log, " - Removing   UAD Pultec EQP-1A(m)\r\n")) << log;
    EXPECT_TRUE(fs::exists(vst3_ / "UAD 4K Buss Compressor.vst3"));
    EXPECT_TRUE(fs::exists(vst2_ / "UAD 4K Buss Compressor.dll"));
    EXPECT_TRUE(fs::exists(vst3_ / "UAD Pultec EQP-1A.vst3"));
    EXPECT_FALSE(fs::exists(vst3_ / "UAD Pultec EQP-1A(m).vst3"));
    EXPECT_TRUE(fs::is_directory(VantorelUnit.RemovalDir / "VST3" / "Universal Audio" / "UAD Pultec EQP-1A(m).vst3"));

    // After the run the filter stays down, the mono button is up and KeepMono is false.
    EXPECT_TRUE(f.FilterBtn.IsDown());
    EXPECT_FALSE(f.MonoBtn.IsDown());
    EXPECT_FALSE(VantorelUnit.KeepMono);
    EXPECT_EQ(Shown(f.LicList.Handle()), lic);
    EXPECT_EQ(Shown(f.DemoList.Handle()), std::vector<std::string>{});
}

// --- Configuration ------------------------------------------------------------------------

class Config : public GuiTest {
protected:
    // Loads the profile and answers Yes to the load-time question, without choosing any folders.
    TVantorelForm& CreateLoaded()
    {
        WriteFile("UADSystemProfile.txt", kProfile);
        prompts.yesNo = {true};
        return CreateForm();
    }
};

// The config written right after load: a UTF-8 byte order mark, then JSON with DemoList before
// LicList. Each row has Checked and Text; licensed rows are ticked and demo rows are not.
const std::string kSavedAtLoad =
    "\xEF\xBB\xBF{\"DemoList\":[{\"Checked\":false,\"Text\":\"UAD 4K Buss Compressor\"},"
    "{\"Checked\":false,\"Text\":\"UAD Neve 1073 Preamp and EQ Collection\"}],"
    "\"LicList\":[{\"Checked\":true,\"Text\":\"UAD Oxide Tape Recorder\"},"
    "{\"Checked\":true,\"Text\":\"UAD Pultec Passive EQ Collection\"}]}";

TEST_F(Config, SaveProposesTheNameCancelsQuietlyAndWritesBareNamesToDocuments)
{
    TVantorelForm& f = CreateLoaded();
    const fs::path documents = platform::DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    // A bare file name made unique by process id. RemoveAfter deletes it from Documents when the
    // test leaves scope, including on a failed ASSERT.
    const fs::path bare = "guilists-" + std::to_string(GetCurrentProcessId()) + ".conf";
    struct RemoveAfter {
        fs::path file;
        ~RemoveAfter()
        {
            std::error_code ec;
            fs::remove(file, ec);
        }
    } cleanup{documents / bare};
    ASSERT_FALSE(fs::exists(documents / bare));

    // An empty files queue answers the save dialog with Cancel.
    Press(f.SaveConfigBtn.hwnd);  // cancelled: nothing scripted
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].fileName, "Vantorel.conf");
    EXPECT_EQ(prompts.fileDialogs[0].defaultExtension, "conf");
    EXPECT_TRUE(prompts.fileDialogs[0].confirmOverwrite);
    // The Desktop still holds only the profile, so the cancelled save wrote no file.
    EXPECT_EQ(Entries(desktop_), std::vector<std::string>{"UADSystemProfile.txt"});

    const fs::path rooted = desktop_ / "rooted.conf";
    // The bare name is resolved into Documents, and the rooted path is written where it points.
    prompts.files = {bare, rooted};
    Press(f.SaveConfigBtn.hwnd);
    Press(f.SaveConfigBtn.hwnd);
    EXPECT_EQ(ReadAll(documents / bare), kSavedAtLoad);
    EXPECT_EQ(ReadAll(rooted), kSavedAtLoad);
    // The rooted save must not also land in Documents.
    EXPECT_FALSE(fs::exists(documents / rooted.filename()));
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(Config, ARoundTripThroughTheButtonsRestoresBothListsAndNothingElse)
{
    TVantorelForm& f = CreateLoaded();
    // Changes one demo tick so the saved state differs from the load-time one.
    f.DemoListCellClick(kKeepColumn, 1);
    const auto lic = Shown(f.LicList.Handle());
    const auto demo = Shown(f.DemoList.Handle());
    prompts.files = {desktop_ / "round.conf"};
    Press(f.SaveConfigBtn.hwnd);

    Press(f.SelectAllLicsBtn.hwnd);
    Press(f.SelectAllDemoBtn.hwnd);
    ASSERT_NE(Shown(f.LicList.Handle()), lic);
    // The flags and the store after Select All. A load must leave these as they are, because it
    // restores only what the lists show.
    const KeepFlags licFlags = f.FCheckStatesLic, demoFlags = f.FCheckStatesDemo;
    const RowStore licStore = f.FOriginalLicData;

    // The first load is cancelled and the second reads the saved file.
    prompts.files = {std::nullopt, desktop_ / "round.conf"};
    Press(f.LoadConfigBtn.hwnd);  // cancelled
    EXPECT_EQ(prompts.fileDialogs.back().fileName, "Vantorel.conf");
    // The load dialog uses "Vantorel.conf" as both its file name and its title.
    EXPECT_EQ(prompts.fileDialogs.back().title, "Vantorel.conf");
    EXPECT_NE(Shown(f.LicList.Handle()), lic);
    Press(f.LoadConfigBtn.hwnd);
    EXPECT_EQ(Shown(f.LicList.Handle()), lic);
    EXPECT_EQ(Shown(f.DemoList.Handle()), demo);
    EXPECT_EQ(f.FCheckStatesLic, licFlags);
    EXPECT_EQ(f.FCheckStatesDemo, demoFlags);
    EXPECT_EQ(f.FOriginalLicData, licStore);
    EXPECT_TRUE(f.CleanEnabled());
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(Config, LoadErrorsReachTheErrorBoxAndTheListsShowWhatWasLoaded)
{
    TVantorelForm& f = CreateLoaded();
    const auto lic = Shown(f.LicList.Handle());
    const auto demo = Shown(f.DemoList.Handle());
    HWND demoList = f.DemoList.Handle();
    // A bad config file, the one error expected from loading it, and the demo rows expected
    // afterwards.
    struct Case {
        const char* file;
        const char* error;
        std::vector<std::string> demoAfter;
    };
    // A top-level array fails its type check and a file without DemoList fails, both leaving the
    // demo list unchanged. A file with a DemoList but no LicList shows the loaded first row and
    // keeps the second as before. The licensed list stays unchanged in every case.
    const Case cases[] = {
        {"[{\"DemoList\":[]}]", "Invalid class typecast", demo},
        {"{\"LicList\":[]}", "Value 'DemoList' not found", demo},
        {"\xEF\xBB\xBF{\"DemoList\":[{\"Checked\":true,\"Text\":\"Renamed\"}]}", "Value 'LicList' not found",
         {"[x] Renamed", demo[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        prompts.errors.clear();
        // WriteFile returns the path it wrote, which is queued as the dialog's answer.
        prompts.files = {WriteFile("bad.conf", c.file)};
        // Nothing waits to be painted, and the click moves no focus, so a repaint that is
        // pending right after the click was asked for by the load.
        SetFocus(f.LoadConfigBtn.hwnd);
        PumpMessages();
        UpdateWindow(demoList);
        // The list must have no pending update region before the click, or the later check would
        // prove nothing.
        ASSERT_FALSE(GetUpdateRect(demoList, nullptr, FALSE));
        // Through the button, so the error travels the application's error report.
        SendMessageW(f.LoadConfigBtn.hwnd, BM_CLICK, 0, 0);
        // Read before pumping, since painting clears the update region.
        const bool repaintAsked = GetUpdateRect(demoList, nullptr, FALSE) != FALSE;
        PumpMessages();
        EXPECT_EQ(prompts.errors, std::vector<std::string>{c.error});
        EXPECT_EQ(Shown(f.LicList.Handle()), lic);
        EXPECT_EQ(Shown(demoList), c.demoAfter);
        // A repaint is required only when the load changed what the demo list shows.
        if (c.demoAfter != demo) {
            EXPECT_TRUE(repaintAsked);
        }
    }
}

}  // namespace
}  // namespace vantorel::testing
