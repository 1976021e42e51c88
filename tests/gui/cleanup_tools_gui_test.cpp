// The main window's system menu on the test display: its two items below a separator, the
// preview of a clean-up read back from the real list against the engine's plan, sorting by a
// header click, and the restore of a removal folder through the scripted prompts.
#include "tests/gui/gui_fixture.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include <nlohmann/json.hpp>

#include "cleanup/record.h"
#include "config/config.h"
#include "schedule/schedule.h"
#include "ui/cleanup_tools.h"
#include "ui/preview_form.h"
#include "ui/reclean_form.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

// Profile text that CreateReady writes as UADSystemProfile.txt, each line ending in CR LF: two
// lines end in "Authorized", one in "Demo expired" and one in "Demo not started". The tests below
// expect these names in the form's lists, in the "pultec" filter's effect and in the preview's why
// texts.
const std::string kProfile =
    "UAD System Profile\r\n"
    "UAD Pultec Passive EQ Collection: Authorized\r\n"
    "UAD Oxide Tape Recorder: Authorized\r\n"
    "UAD 4K Buss Compressor: Demo expired\r\n"
    "UAD Neve 1073 Preamp and EQ Collection: Demo not started\r\n";

void Press(HWND button)
{
    // BM_CLICK is sent, so the button's handler has finished when it returns; PumpMessages then
    // lets anything that handler queued run before the test reads the result.
    SendMessageW(button, BM_CLICK, 0, 0);
    PumpMessages();
}

std::string ReadAll(const fs::path& file)
{
    // Binary mode keeps the CR LF bytes as written; a file that cannot be opened reads as an empty
    // string, because the stream iterator then starts at its end.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every file and folder below root, relative, with the bytes of each file: a tree to compare.
std::vector<std::string> Tree(const fs::path& root)
{
    std::vector<std::string> entries;
    // The iterator throws if root does not exist, and it lists entries in no fixed order, hence
    // the sort below.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string line = platform::PathToUtf8(e.path().lexically_relative(root));
        // Folders give their bare relative path and files give "path = bytes"; a bundle made by
        // Bundle gives three lines, "X.vst3", "X.vst3\Contents" and "X.vst3\Contents\binary =
        // X.vst3", so a moved or altered file changes the result.
        if (e.is_regular_file()) line += " = " + ReadAll(e.path());
        entries.push_back(line);
    }
    // Sorting makes snapshots of identical trees compare equal, whatever order the file system
    // listed them in.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// --- The system menu ----------------------------------------------------------------------------

struct MenuItem {
    // Taken from MFT_SEPARATOR; the zeroed buffer leaves a separator's text empty.
    bool separator;
    // The text as stored, access-key ampersands included, which is why lookups use "&Preview
    // clean-up...".
    std::string text;
    // The command id; WM_SYSCOMMAND with this id as wParam runs the item.
    UINT id;
};

std::vector<MenuItem> SystemMenu(HWND window)
{
    std::vector<MenuItem> items;
    // FALSE returns the menu the window currently uses, with its added items; TRUE would reset it
    // to the default copy.
    HMENU menu = GetSystemMenu(window, FALSE);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        // The first member must hold the struct size; the other fields start zeroed.
        MENUITEMINFOW info{sizeof(info)};
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        // cch is the buffer size in characters, so a longer text is cut to 127 characters plus the
        // terminator.
        info.cch = 128;
        // TRUE makes i a position, not a command id, so the items are read in menu order.
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        items.push_back({(info.fType & MFT_SEPARATOR) != 0, platform::Narrow(text), info.wID});
    }
    return items;
}

UINT CommandOf(HWND window, const std::string& text)
{
    // The match is on the exact text, ampersands included.
    for (const auto& item : SystemMenu(window))
        if (item.text == text) return item.id;
    // A non-fatal failure, so the test goes on; 0 is returned as the command.
    ADD_FAILURE() << "no system menu item " << text;
    return 0;
}

// --- Driving the modal preview ------------------------------------------------------------------

// A thread timer fires inside the preview's own message loop; once the preview shows, the step
// runs there. If the step did not close it, the preview is closed and the test fails.
struct PreviewScript {
    // Runs once, inside the preview's modal loop, while the preview is visible.
    std::function<void(TPreviewForm&)> step;
    // Set before step is called, so a tick dispatched while the step is running does not start it
    // again.
    bool ran = false;
    // Set when PreviewTick had to close the preview itself.
    bool forced = false;
    // Ticks counted after the step ran; past 60, roughly 1.8 s at the 30 ms period, the preview is
    // closed.
    int ticksAfter = 0;
};
// A thread timer's callback receives no pointer of the caller's, so the running script is reached
// through this global, which is set only while WithPreview runs.
PreviewScript* g_script = nullptr;

// Ticks that fire before TPreviewForm::Showing reports a visible preview do nothing.
void CALLBACK PreviewTick(HWND, UINT, UINT_PTR, DWORD)
{
    TPreviewForm* p = TPreviewForm::Showing();
    if (!g_script || !p || !IsWindowVisible(p->Handle())) return;
    if (!g_script->ran) {
        g_script->ran = true;
        g_script->step(*p);
    } else if (++g_script->ticksAfter > 60) {
        // The step was meant to close the preview; if it is still open 60 ticks later, closing it
        // lets open() return, so the test fails instead of hanging.
        g_script->forced = true;
        p->Close();
    }
}

// open() is expected to block in the preview's modal loop; a thread timer with no window is
// dispatched by whatever loop runs on this thread, so PreviewTick runs inside that loop and drives
// the preview from there.
void WithPreview(const std::function<void()>& open, std::function<void(TPreviewForm&)> step)
{
    // Only step is given; ran, forced and ticksAfter take their defaults.
    PreviewScript script{std::move(step)};
    g_script = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, PreviewTick);
    open();
    // The timer is killed and the global cleared before script leaves scope, so no later tick
    // reaches a dead object.
    KillTimer(nullptr, timer);
    g_script = nullptr;
    EXPECT_TRUE(script.ran) << "the preview never showed";
    EXPECT_FALSE(script.forced) << "the preview did not close";
}

// The four list columns in their shown order; the defaulted == lets whole row lists be compared
// after sorting.
struct ShownPreviewRow {
    std::string format, subPath, decision, why;
    bool operator==(const ShownPreviewRow&) const = default;
};

std::vector<ShownPreviewRow> ShownPreview(HWND list)
{
    std::vector<ShownPreviewRow> rows;
    // Rows are read by index, which is their current display order, so a read after a sort gives
    // the sorted order.
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
        std::string cells[4];
        for (int c = 0; c < 4; ++c) {
            wchar_t buffer[1024] = {};
            // Each cell is read through a 1024-character buffer; longer text is cut.
            ListView_GetItemText(list, i, c, buffer, 1024);
            cells[c] = platform::Narrow(buffer);
        }
        rows.push_back({cells[0], cells[1], cells[2], cells[3]});
    }
    return rows;
}

// A click on a column header, as the mouse gives it.
void ClickHeader(HWND list, int column)
{
    // The header control is a child of the list; its item rectangles are in its own client
    // coordinates, as mouse messages sent to it expect.
    HWND header = ListView_GetHeader(list);
    RECT r{};
    Header_GetItemRect(header, column, &r);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // A button-down then a button-up at one point, both sent, make a click on the header, which
    // the header reports to the list as a real click; the tests read the list straight afterwards,
    // so they rely on the sort being done within these sent messages.
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
}

void PressKey(HWND target, UINT vk)
{
    // Posted, not sent, so the keys arrive through the message loop that is running, as typed keys
    // do; lParam 1 is a repeat count of one.
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    // 0xC0000001 is a repeat count of one with the previous-state and transition bits set, as a
    // real key release carries.
    PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
}

// --- The progress dialog ------------------------------------------------------------------------

// A visible top-level window of this process with this title (the progress dialog runs on a
// thread of its own).
HWND FindOwnWindow(const std::string& title)
{
    // Search carries the wanted title in and the found handle out through the LPARAM of
    // EnumWindows, since the callback is a plain function with no captures.
    struct Search {
        std::wstring title;
        HWND found = nullptr;
    } search{platform::Widen(title)};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            wchar_t text[256] = {};
            GetWindowTextW(hwnd, text, 256);
            // Only a visible top-level window of this process whose title is exactly the wanted
            // one counts; returning TRUE moves on to the next window.
            if (pid != GetCurrentProcessId() || !IsWindowVisible(hwnd) || s.title != text) return TRUE;
            s.found = hwnd;
            // FALSE stops the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits a bounded while for a window that another thread creates.
HWND WaitForOwnWindow(const std::string& title)
{
    // Up to 200 tries with a 25 ms sleep and a pump each, about five seconds, before giving up
    // with nullptr.
    for (int i = 0; i < 200; ++i) {
        if (HWND w = FindOwnWindow(title)) return w;
        PumpMessages();
        Sleep(25);
    }
    return nullptr;
}

// The texts of a window's children, and the child whose text is `text`.
std::vector<std::string> ChildTexts(HWND parent)
{
    // EnumChildWindows visits every descendant, not only direct children, so texts of nested
    // controls are included.
    std::vector<std::string> texts;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM lp) -> BOOL {
            // The LPARAM is the vector itself; each child's text is appended in enumeration order.
            reinterpret_cast<std::vector<std::string>*>(lp)->push_back(WindowTextOf(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

HWND ChildWithText(HWND parent, const std::string& text)
{
    HWND child = nullptr;
    // FindWindowExW starts after the previous match and walks the direct children whose text is
    // exactly text; hidden ones are skipped, so a visible button wins over a hidden one of the
    // same name.
    while ((child = FindWindowExW(parent, child, nullptr, platform::Widen(text).c_str())) != nullptr)
        if (IsWindowVisible(child)) return child;
    return nullptr;
}

// --- A Desktop, a profile and plug-in folders of the test's own ---------------------------------

class CleanupTools : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The plug-in root sits beside the test's desktop, named after it with "-plugins" added (a
        // desktop folder "D1" gives "D1-plugins"); leftovers of an earlier run are removed first.
        plugins_ = desktop_.parent_path() / (desktop_.filename().native() + L"-plugins");
        fs::remove_all(plugins_);
        vst3_ = plugins_ / "VST3" / "Universal Audio";
        vst2_ = plugins_ / "VST" / "Universal Audio";
        aax_ = plugins_ / "AAX" / "Universal Audio";
        // Six vendor bundles directly in the VST3 folder, among them a mono "(m)" variant and a
        // name the profile does not list; the tests expect plan rows and reasons for these.
        for (const char* key : {"UAD Pultec EQP-1A", "UAD Pultec EQP-1A(m)", "UAD 4K Buss Compressor",
                                "UAD Oxide Tape", "UAD Neve 1073", "UAD Unknown Thing"})
            Bundle(vst3_ / (std::string(key) + ".vst3"));
        // A bundle of another vendor; the preview test expects it to have no row at all.
        Bundle(vst3_ / "Other Vendor.vst3");
        // An AAX bundle one folder down, so its preview sub-path starts with "Sub\" and is not
        // just the file name.
        Bundle(aax_ / "Sub" / "UAD 4K Buss Compressor.aaxplugin");
        fs::create_directories(vst2_);
        // VST2 plug-ins here are single files, not bundles; the second one is mono, which the Mono
        // button decides on.
        std::ofstream(vst2_ / "UAD 4K Buss Compressor.dll") << "library";
        std::ofstream(vst2_ / "UAD Oxide Tape(m).dll") << "mono library";
    }

    void TearDown() override
    {
        // The base tears down first; the plug-in tree is then removed with an error_code, so a
        // failure here does not throw out of TearDown.
        GuiTest::TearDown();
        std::error_code ec;
        fs::remove_all(plugins_, ec);
    }

    // Each bundle's binary holds its own file name, so Tree tells bundles apart by content and a
    // restore must put each file back in its own bundle.
    static void Bundle(const fs::path& bundle)
    {
        fs::create_directories(bundle / "Contents");
        std::ofstream(bundle / "Contents" / "binary") << platform::PathToUtf8(bundle.filename());
    }

    // Gives a form with a profile and all three plug-in folders chosen: the profile is written
    // before the form exists, one yes is queued for the first yes/no prompt, and one folder is
    // queued for each choose button, pressed in VST3, VST2, AAX order.
    TVantorelForm& CreateReady()
    {
        WriteFile("UADSystemProfile.txt", kProfile);
        prompts.yesNo = {true};
        TVantorelForm& f = CreateForm();
        prompts.folders = {vst3_, vst2_, aax_};
        for (int i = 0; i < 3; ++i) Press(f.EditPathBtns[i].hwnd);
        // A profile and three folders should enable Clean; a failure is reported, but the form is
        // still returned.
        EXPECT_TRUE(f.CleanEnabled());
        return f;
    }

    std::vector<fs::path> RemovalFolders() const
    {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(desktop_))
            if (e.path().filename().native().rfind(L"UAD_Removed_Plugins_", 0) == 0) found.push_back(e.path());
        return found;
    }

    // The plug-in root and the three vendor folders below it, one per format.
    fs::path plugins_, vst3_, vst2_, aax_;
};

TEST_F(CleanupTools, TheSystemMenuHoldsBothItemsBelowASeparatorAndEachOpensItsWindowOrChooser)
{
    TVantorelForm& f = CreateReady();
    const auto items = SystemMenu(f.Handle());
    // At least four items, so the indexes counted from the end stay in range.
    ASSERT_GE(items.size(), 4u);
    // The last four: a separator, then the three added items in this order.
    EXPECT_TRUE(items[items.size() - 4].separator);
    // P and R are their access keys.
    EXPECT_EQ(items[items.size() - 3].text, "&Preview clean-up...");
    EXPECT_EQ(items[items.size() - 2].text, "&Restore removed plug-ins...");
    EXPECT_EQ(items[items.size() - 1].text, "Re-clean after updates...");

    bool shown = false;
    // SendMessageW returns only when the modal preview closes, which is why the checks on the
    // preview run inside the step.
    WithPreview([&] { SendMessageW(f.Handle(), WM_SYSCOMMAND, CommandOf(f.Handle(), "&Preview clean-up..."), 0); },
                [&](TPreviewForm& p) {
                    shown = true;
                    EXPECT_EQ(WindowTextOf(p.Handle()), "Preview clean-up");
                    // While the preview is open, its owner takes no input.
                    EXPECT_FALSE(IsWindowEnabled(f.Handle())) << "the preview is modal";
                    const LONG style = GetWindowLongW(p.Handle(), GWL_STYLE);
                    EXPECT_NE(style & WS_THICKFRAME, 0) << "resizable";
                    // Above the main window only, with a close box and a system menu.
                    EXPECT_EQ(GetWindow(p.Handle(), GW_OWNER), f.Handle());
                    EXPECT_EQ(GetWindowLongW(p.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
                    EXPECT_NE(style & WS_SYSMENU, 0);
                    EXPECT_NE(GetSystemMenu(p.Handle(), FALSE), nullptr);
                    // With a profile loaded the notice stays hidden; the no-profile test below
                    // shows the other case.
                    EXPECT_FALSE(IsWindowVisible(p.Notice)) << "a profile is loaded";
                    // The list shows its first row as the focused one.
                    EXPECT_EQ(ListView_GetNextItem(p.List, -1, LVNI_FOCUSED), 0);
                    // Escape is posted and handled once the step returns to the modal loop, which
                    // closes the preview.
                    PressKey(p.List, VK_ESCAPE);
                });
    EXPECT_TRUE(shown);
    // After the close, no preview is reported as showing and the main window takes input again.
    EXPECT_EQ(TPreviewForm::Showing(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(f.Handle()));

    // CreateReady's three presses used up prompts.folders, so the restore's folder prompt gets no
    // answer and counts as cancelled.
    SendMessageW(f.Handle(), WM_SYSCOMMAND, CommandOf(f.Handle(), "&Restore removed plug-ins..."), 0);
    ASSERT_EQ(prompts.folderRequests.size(), 4u);  // three folder choices, then the restore's
    // The fourth request is the restore's: its title, and a start in the desktop folder, where the
    // removal folders are made.
    EXPECT_EQ(prompts.folderRequests.back(), std::make_pair(std::string("Restore removed plug-ins"), desktop_));
    EXPECT_EQ(prompts.folderOkLabels.back(), "Restore");
    EXPECT_TRUE(prompts.messages.empty());  // cancelled: nothing more
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(CleanupTools, ThePreviewShowsThePlanOfTheListsAsShownAndTheCleanUpDoesExactlyThat)
{
    TVantorelForm& f = CreateReady();
    // The filter's text prompt will receive "pultec".
    prompts.inputs = {std::string("pultec")};
    Press(f.FilterBtn.hwnd);  // hides the demo rows and "UAD Oxide Tape Recorder"
    Press(f.MonoBtn.hwnd);    // mono files go
    // After the press the unit no longer keeps mono files.
    ASSERT_FALSE(VantorelUnit.KeepMono);

    // The same catalogue and the same two list models the form shows, so the plan made here is the
    // reference the preview is checked against.
    CleanupInput input{VantorelUnit.PluginCatalogue, f.LicList.Model(), f.DemoList.Model(), false, {}};
    input.folders[Format::Vst3] = {vst3_, true};
    input.folders[Format::Vst2] = {vst2_, true};
    input.folders[Format::Aax] = {aax_, true};
    // The destination folder only gives planned paths a root; this test does not look at
    // destinations.
    const auto plan = PlanRun(input, desktop_ / "unused");
    ASSERT_GE(plan.size(), 8u);

    std::vector<ShownPreviewRow> shown, byDecision, byDecisionDown;
    std::string summary;
    WithPreview([&] { f.PreviewMenuClick(); },
                [&](TPreviewForm& p) {
                    shown = ShownPreview(p.List);
                    summary = WindowTextOf(p.Summary);
                    ClickHeader(p.List, TPreviewForm::DecisionColumn);
                    byDecision = ShownPreview(p.List);
                    ClickHeader(p.List, TPreviewForm::DecisionColumn);
                    byDecisionDown = ShownPreview(p.List);
                    PressKey(p.List, VK_ESCAPE);
                });

    // Row by row the plan, in the order the run meets the items.
    ASSERT_EQ(shown.size(), plan.size());
    std::size_t moves = 0;
    // Row i must match plan item i, in the plan's own order.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(plan[i].fileKey);
        const bool move = plan[i].decision.outcome == Outcome::Removing;
        moves += move;
        const fs::path& folder = input.folders[plan[i].format].folder;
        // The plan's tag "VST" is shown as "VST2"; any other tag is shown as it is.
        EXPECT_EQ(shown[i].format, plan[i].tag == "VST" ? "VST2" : plan[i].tag);
        // The sub-path is relative to the item's format folder, so the AAX bundle shows as "Sub\"
        // followed by its file name.
        EXPECT_EQ(shown[i].subPath, platform::PathToUtf8(plan[i].source.lexically_relative(folder)));
        // Only Outcome::Removing shows as "move"; every other outcome shows as "keep".
        EXPECT_EQ(shown[i].decision, move ? "move" : "keep");
    }
    // With 10 items of which 6 move, the summary must read "10 items: 6 to move, 4 to keep."
    EXPECT_EQ(summary, std::to_string(plan.size()) + " items: " + std::to_string(moves) + " to move, " +
                           std::to_string(plan.size() - moves) + " to keep.");

    // Why, for the kinds of decision the filter and the Mono button make here.
    auto why = [&shown](const std::string& subPath) {
        // Looks a row up by sub-path; "(no row)" marks a file the preview does not list at all.
        auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& r) { return r.subPath == subPath; });
        return it == shown.end() ? std::string("(no row)") : it->why;
    };
    EXPECT_EQ(why("UAD Pultec EQP-1A.vst3"), "licensed \"UAD Pultec Passive EQ Collection\" ticked");
    EXPECT_EQ(why("UAD 4K Buss Compressor.vst3"), "not found in List!");
    EXPECT_EQ(why("Sub\\UAD 4K Buss Compressor.aaxplugin"), "not found in List!");
    // Two reasons for one item are joined with "; ".
    EXPECT_EQ(why("UAD Oxide Tape(m).dll"), "not found in List!; mono \"(m)\" and Mono released");
    EXPECT_EQ(why("Other Vendor.vst3"), "(no row)");

    // Sorting by the decision: keep before move, then the other way round; equal decisions
    // keep the run's order.
    std::vector<ShownPreviewRow> expected = shown;
    // "keep" sorts before "move" as text; stable_sort keeps the run's order among equal decisions,
    // so the list must match that exactly, not merely group its rows.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.decision < b.decision; });
    EXPECT_EQ(byDecision, expected);
    expected = shown;
    // A second click on the same header reverses the order, still keeping the run's order among
    // equals.
    std::ranges::stable_sort(expected, [](const auto& a, const auto& b) { return a.decision > b.decision; });
    EXPECT_EQ(byDecisionDown, expected);

    // The clean-up then does exactly what the preview showed.
    prompts.yesNo = {true};
    Press(f.CleanBtn.hwnd);
    // One clean-up makes exactly one removal folder on the desktop.
    ASSERT_EQ(RemovalFolders().size(), 1u);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(shown[i].subPath);
        // Each planned source must still exist exactly when the preview said keep.
        EXPECT_EQ(fs::exists(plan[i].source), shown[i].decision == "keep");
    }
    // Its progress counts the items as the preview does: the second pass meets the kept items
    // again without counting them again, and the count reaches the preview's number exactly.
    const auto& steps = prompts.progress.steps;
    // More steps than items: the second pass reports kept items again.
    ASSERT_GT(steps.size(), plan.size()) << "the second pass was seen";
    std::size_t highest = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(step.total, plan.size()) << step.current;
        EXPECT_LT(step.done, step.total) << step.current;
        // done + 1 may stay level or rise but never fall: done values 0,1,2,2,3 pass, while 0,2,1
        // fails at the 1, since 2 is below the highest so far, 3.
        EXPECT_GE(step.done + 1, highest) << step.current;  // the count never goes back
        highest = std::max(highest, step.done + 1);
    }
    // The highest done is size − 1, so the count ends exactly at the plan's size.
    EXPECT_EQ(highest, plan.size());
    EXPECT_EQ(prompts.confirmations, std::vector<std::string>{"Clean up finished!"});
    EXPECT_TRUE(prompts.warnings.empty());
}

TEST_F(CleanupTools, WithoutAProfileThePreviewSaysWhyNothingIsFound)
{
    // No profile file is written, so the form starts without one.
    TVantorelForm& f = CreateForm();
    prompts.folders = {vst3_, vst2_, aax_};
    for (int i = 0; i < 3; ++i) Press(f.EditPathBtns[i].hwnd);
    // Without a profile Clean stays disabled, even with all folders chosen.
    ASSERT_FALSE(f.CleanEnabled());
    std::string notice;
    bool listBelow = false;
    WithPreview([&] { f.PreviewMenuClick(); },
                [&](TPreviewForm& p) {
                    // The text is read only if the notice is visible, so a hidden notice leaves
                    // notice empty and fails the check below.
                    if (IsWindowVisible(p.Notice)) notice = WindowTextOf(p.Notice);
                    const RECT n = ChildRect(p.Notice);
                    // The notice must be at least 20 pixels high and the list must start at or
                    // below its bottom, so the two do not overlap.
                    listBelow = n.bottom - n.top >= 20 && ChildRect(p.List).top >= n.bottom;
                    PressKey(p.List, VK_ESCAPE);
                });
    EXPECT_EQ(notice, kNoProfileNotice);
    EXPECT_TRUE(listBelow);
}

TEST_F(CleanupTools, PreviewColumnsFitTheirTextAndACutCellShowsItWhole)
{
    TVantorelForm& f = CreateReady();
    WithPreview([&] { f.PreviewMenuClick(); },
                [&](TPreviewForm& p) {
                    // Sorted by every column in turn: the header's text and its sort mark fit.
                    HWND header = ListView_GetHeader(p.List);
                    // The header's own font is selected into its DC so the measured width is what
                    // the header draws; the DC is released after the loop.
                    HDC dc = GetDC(header);
                    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
                    for (int c = 0; c < TPreviewForm::ColumnCount; ++c) {
                        wchar_t text[64] = {};
                        HDITEMW item{};
                        item.mask = HDI_TEXT;
                        item.pszText = text;
                        item.cchTextMax = 64;
                        Header_GetItem(header, c, &item);
                        SIZE size{};
                        // Needed width: the measured text plus three paddings of 6 and a sort mark
                        // of 8, so a header text 50 pixels wide needs a column of at least 76.
                        GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
                        // text, three paddings of 6 and the mark of 8
                        EXPECT_GE(ListView_GetColumnWidth(p.List, c), size.cx + 3 * 6 + 8) << c;
                    }
                    ReleaseDC(header, dc);
                    // Every cell fits its column: none has a tip.
                    for (int row = 0; row < ListView_GetItemCount(p.List); ++row) {
                        // A point at the centre of each cell must give no tip, meaning no cell's
                        // text is cut.
                        for (int c = 0; c < TPreviewForm::ColumnCount; ++c) {
                            RECT cell{};
                            ListView_GetSubItemRect(p.List, row, c, LVIR_LABEL, &cell);
                            const POINT mid{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
                            EXPECT_EQ(p.CutCellTextAt(mid), L"") << row << "," << c;
                        }
                    }
                    // A reason cut by a narrow column shows whole as its tip; a short cell has none.
                    ListView_SetColumnWidth(p.List, TPreviewForm::WhyColumn, 40);
                    // With the why column at 40 pixels, the first row's reason is cut; the check
                    // that it is over 10 characters keeps a reason short enough to fit from
                    // passing.
                    RECT why{}, decision{};
                    ListView_GetSubItemRect(p.List, 0, TPreviewForm::WhyColumn, LVIR_LABEL, &why);
                    ListView_GetSubItemRect(p.List, 0, TPreviewForm::DecisionColumn, LVIR_LABEL, &decision);
                    wchar_t whole[512] = {};
                    ListView_GetItemText(p.List, 0, TPreviewForm::WhyColumn, whole, 512);
                    // A point 5 pixels inside the cut cell's left edge gives the cell's whole text
                    // as its tip.
                    EXPECT_EQ(p.CutCellTextAt({why.left + 5, (why.top + why.bottom) / 2}), whole);
                    EXPECT_GT(lstrlenW(whole), 10);
                    // The decision cell of the same row keeps its width and its text fits, so it
                    // gives no tip.
                    EXPECT_EQ(p.CutCellTextAt({decision.left + 5, (decision.top + decision.bottom) / 2}), L"");
                    PressKey(p.List, VK_ESCAPE);
                });
}

// Two items with one place in the removal folder: the preview names the other in each one's
// "why"; the clean-up moves one, and the other stays and is logged as an error, as it always was.
TEST_F(CleanupTools, ThePreviewMarksItemsThatWouldTakeOnePlace)
{
    // A second bundle with the same name as the top-level mono bundle, two folders deeper; both
    // map to one place in the removal folder.
    const fs::path nested = vst3_ / "Versions" / "Universal Audio" / "UAD Pultec EQP-1A(m).vst3";
    Bundle(nested);
    TVantorelForm& f = CreateReady();
    // Mono files go, so both mono bundles are to move.
    Press(f.MonoBtn.hwnd);  // mono files go
    std::vector<ShownPreviewRow> shown;
    WithPreview([&] { f.PreviewMenuClick(); },
                [&](TPreviewForm& p) {
                    shown = ShownPreview(p.List);
                    PressKey(p.List, VK_ESCAPE);
                });
    const std::string top = "UAD Pultec EQP-1A(m).vst3", below = "Versions\\Universal Audio\\UAD Pultec EQP-1A(m).vst3";
    int marked = 0;
    for (const auto& row : shown) {
        // Rows other than these two must not carry the same-place note.
        if (row.subPath != top && row.subPath != below) {
            EXPECT_FALSE(Contains(row.why, "same place")) << row.subPath << ": " << row.why;
            continue;
        }
        ++marked;
        // Both are to move, and each names the other's sub-path after "; ".
        EXPECT_EQ(row.decision, "move");
        EXPECT_TRUE(Contains(row.why, "; same place in the removal folder as " + (row.subPath == top ? below : top)))
            << row.why;
    }
    // Exactly the two rows are marked.
    EXPECT_EQ(marked, 2);

    prompts.yesNo = {true};
    Press(f.CleanBtn.hwnd);
    // Exactly one of the two stays in place: the two exists results must differ.
    EXPECT_NE(fs::exists(vst3_ / top), fs::exists(nested));
    const std::string log = ReadAll(VantorelUnit.LogFile);
    // The one that could not move is logged as an error under its key.
    EXPECT_TRUE(Contains(log, " - Error processing UAD Pultec EQP-1A(m). ")) << log;
}

TEST_F(CleanupTools, TheProgressDialogShowsOnlyAfterASecondAndItsCancelStopsTheTask)
{
    TVantorelForm& f = CreateForm();
    // A clock the progress reads instead of real time; the test moves it by hand, in units it
    // treats as milliseconds.
    unsigned long long now = 0;
    const auto clock = [&now] { return now; };
    const std::string title = "Progress under test";

    // A quick task: the window takes no input while it runs, and no dialog ever shows.
    {
        // While the returned object lives the main window takes no input; the end of the scope
        // destroys it and enables the window again.
        auto progress = StartWin32Progress(f.Handle(), title, clock);
        EXPECT_FALSE(IsWindowEnabled(f.Handle()));
        // Nine items 100 apart take 900 in all, never past the second, so no dialog is expected.
        for (std::size_t i = 0; i < 9; ++i) {
            EXPECT_FALSE(progress->CancelRequested());
            progress->Next(i, 9, "UAD Quick.vst3");
            now += 100;
        }
        // Pumping gives a dialog a chance to appear before the check that none did.
        PumpMessages();
        EXPECT_EQ(FindOwnWindow(title), nullptr);
    }
    EXPECT_TRUE(IsWindowEnabled(f.Handle()));

    // A long one: the dialog comes up between items once a second has passed, counts the items
    // and names the one in hand; after Cancel the task is told to stop before its next item.
    {
        auto progress = StartWin32Progress(f.Handle(), title, clock);
        // The first item at 0; by 900 no dialog has shown.
        progress->Next(0, 10, "UAD First.vst3");
        now += 900;
        EXPECT_FALSE(progress->CancelRequested());
        EXPECT_EQ(FindOwnWindow(title), nullptr);
        progress->Next(1, 10, "UAD Second.vst3");
        // Now 1100: past the second, before the next item starts.
        now += 200;  // a long move
        EXPECT_FALSE(progress->CancelRequested());
        // The dialog is made on another thread, so the test waits for it instead of looking once.
        HWND dialog = WaitForOwnWindow(title);
        ASSERT_NE(dialog, nullptr) << "no progress dialog after more than a second";
        progress->Next(2, 10, "UAD Third.vst3");
        const auto texts = ChildTexts(dialog);
        // Indexes are zero-based and shown from one: Next(2, 10, ...) shows "Item 3 of 10".
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Item 3 of 10"), texts.end()) << ::testing::PrintToString(texts);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "UAD Third.vst3"), texts.end()) << ::testing::PrintToString(texts);
        // A large bundle moving across drives: its copy's own progress joins the count, as the
        // move reports it between files, and goes with the next item.
        now += 100;
        // The copy progress of the item in hand is added to its count line, here 5 of 11 files and
        // folders.
        platform::ReportMoveProgress({platform::MoveProgress::Stage::Copying, 5, 11, 0, 0});
        const auto copying = ChildTexts(dialog);
        EXPECT_NE(std::find(copying.begin(), copying.end(), "Item 3 of 10 \xe2\x80\x93 copying 5 of 11 files and folders"),
                  copying.end())
            << ::testing::PrintToString(copying);
        now += 100;
        // The delete stage replaces the copy wording on the same line.
        platform::ReportMoveProgress({platform::MoveProgress::Stage::Deleting, 7, 11, 0, 0});
        const auto deleting = ChildTexts(dialog);
        EXPECT_NE(std::find(deleting.begin(), deleting.end(), "Item 3 of 10 \xe2\x80\x93 removing the original: 7 of 11"),
                  deleting.end())
            << ::testing::PrintToString(deleting);
        // An empty report ends the move's own progress; the next item's line shows no stage.
        platform::ReportMoveProgress({});
        progress->Next(3, 10, "UAD Fourth.vst3");
        const auto next = ChildTexts(dialog);
        EXPECT_NE(std::find(next.begin(), next.end(), "Item 4 of 10"), next.end()) << ::testing::PrintToString(next);
        // Cancel is found among the dialog's visible direct children by its text.
        HWND cancel = ChildWithText(dialog, "Cancel");
        ASSERT_NE(cancel, nullptr) << ::testing::PrintToString(texts);
        // SendMessageW to a window of another thread waits until that thread has handled the
        // click, so the cancel flag is set when it returns.
        SendMessageW(cancel, BM_CLICK, 0, 0);
        EXPECT_TRUE(progress->CancelRequested());
        // Cancel only asks the task to stop; the main window stays disabled until the progress
        // object goes.
        EXPECT_FALSE(IsWindowEnabled(f.Handle()));
    }
    EXPECT_TRUE(IsWindowEnabled(f.Handle()));
    // The dialog's thread may need a moment to take its window down, so the check waits up to 100
    // times 20 ms.
    for (int i = 0; i < 100 && FindOwnWindow(title); ++i) {
        PumpMessages();
        Sleep(20);
    }
    EXPECT_EQ(FindOwnWindow(title), nullptr) << "the dialog stays after the task";
}

TEST_F(CleanupTools, RestoreFromTheMenuSaysWhatStayedAndWhyAndASecondOneBringsBackTheTree)
{
    TVantorelForm& f = CreateReady();
    // The plug-in tree before the clean-up, to compare with after the restores.
    const auto before = Tree(plugins_);
    prompts.yesNo = {true};
    Press(f.CleanBtn.hwnd);
    ASSERT_EQ(RemovalFolders().size(), 1u);
    const fs::path removal = RemovalFolders()[0];
    // The clean-up did move something.
    ASSERT_NE(Tree(plugins_), before);

    // A plug-in installed again in the place of a removed one is never replaced.
    const fs::path again = vst3_ / "UAD Neve 1073.vst3";
    // A fresh bundle is made where a removed one was; the restore must leave it and keep the
    // removed copy.
    ASSERT_FALSE(fs::exists(again));
    Bundle(again);
    prompts.folders = {removal};
    // The removal folder answers the restore's folder prompt.
    SendMessageW(f.Handle(), WM_SYSCOMMAND, CommandOf(f.Handle(), "&Restore removed plug-ins..."), 0);
    EXPECT_TRUE(prompts.errors.empty()) << prompts.errors[0];
    EXPECT_TRUE(prompts.messages.empty());
    // Something stayed, so the summary comes as one warning and not as a message.
    ASSERT_EQ(prompts.warnings.size(), 1u);  // something stayed
    const std::string summary = prompts.warnings[0];
    // The clean-up moved four items; with one place taken, three come back.
    EXPECT_EQ(summary.substr(0, summary.find('\n')), "3 of 4 items restored.") << summary;
    // Both whole items stay, and the summary says where each one is.
    const fs::path kept = removal / "VST3" / "Universal Audio" / "UAD Neve 1073.vst3";
    // The stay line gives the format, the bundle name, the path that exists again and where the
    // item now is in the removal folder.
    EXPECT_TRUE(Contains(summary, "This stays in the removal folder:\nVST3 UAD Neve 1073.vst3: \"" +
                                      platform::PathToUtf8(again) +
                                      "\" exists again; the item stays in the removal folder at \"" +
                                      platform::PathToUtf8(kept) + "\"\n")) << summary;
    // The progress named each item by its place in the plug-in folder, as the clean-up does.
    ASSERT_FALSE(prompts.progress.steps.empty());
    for (const auto& step : prompts.progress.steps) {
        // Each step text is "FORMAT: path", the path being the item's place under the plug-in
        // root, not in the removal folder.
        const std::string format = step.current.substr(0, step.current.find(':'));
        EXPECT_TRUE(format == "VST3" || format == "VST2" || format == "AAX") << step.current;
        EXPECT_TRUE(Contains(step.current, ": " + platform::PathToUtf8(plugins_))) << step.current;
    }
    // The kept item is whole in the removal folder, its file included.
    EXPECT_TRUE(fs::exists(removal / "VST3" / "Universal Audio" / "UAD Neve 1073.vst3" / "Contents" / "binary"));
    EXPECT_EQ(prompts.progress.titles.back(), "Restoring removed plug-ins");

    // Once the place is free, the next restore carries on, and the plug-in folders are as they were.
    fs::remove_all(again);
    prompts.folders = {removal};
    f.RestoreMenuClick();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].substr(0, prompts.messages[0].find('\n')), "1 of 1 item restored.")
        << prompts.messages[0];
    // The plug-in tree now matches its state before the clean-up, byte for byte.
    EXPECT_EQ(Tree(plugins_), before);
    EXPECT_TRUE(prompts.errors.empty());

    // A third restore finds every item back in its place.
    prompts.folders = {removal};
    // With nothing left, the restore reports so as a message, not a warning; the warning count
    // stays at the one from before.
    f.RestoreMenuClick();
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].substr(0, prompts.messages[1].find('\n')),
              "Nothing to restore: every item of this folder is back in its place.")
        << prompts.messages[1];
    EXPECT_EQ(Tree(plugins_), before);
    EXPECT_EQ(prompts.warnings.size(), 1u);
}

TEST_F(CleanupTools, RestoreRefusesAFolderThatIsNoRemovalFolderAndChangesNothing)
{
    TVantorelForm& f = CreateReady();
    // A folder with unrelated content, including a subfolder whose name starts with "VST3".
    const fs::path notRemoval = desktop_ / "Holiday pictures";
    fs::create_directories(notRemoval / "VST3 notes");
    std::ofstream(notRemoval / "beach.txt") << "sand";
    // Snapshots of the desktop and of the plug-in tree; neither may change.
    const auto before = Tree(desktop_);
    const auto plugins = Tree(plugins_);
    // An existing folder that is not a removal folder, and a path that does not exist.
    for (const fs::path& chosen : {notRemoval, desktop_ / "gone"}) {
        SCOPED_TRACE(platform::PathToUtf8(chosen));
        // Errors are cleared per attempt, so each attempt must raise exactly one.
        prompts.errors.clear();
        prompts.folders = {chosen};
        SendMessageW(f.Handle(), WM_SYSCOMMAND, CommandOf(f.Handle(), "&Restore removed plug-ins..."), 0);
        ASSERT_EQ(prompts.errors.size(), 1u);
        // The error must start with this text, name the chosen path and say that nothing was
        // changed.
        EXPECT_EQ(prompts.errors[0].rfind("This folder cannot be restored: ", 0), 0u) << prompts.errors[0];
        EXPECT_TRUE(Contains(prompts.errors[0], platform::PathToUtf8(chosen))) << prompts.errors[0];
        EXPECT_TRUE(Contains(prompts.errors[0], "Nothing was changed.")) << prompts.errors[0];
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(Tree(desktop_), before);
        EXPECT_EQ(Tree(plugins_), plugins);
    }
}

TEST_F(CleanupTools, RestoreWithoutARecordIntoAFolderItCannotReadAdvisesNoCommandLine)
{
    TVantorelForm& f = CreateReady();
    // Named like a removal folder and holding a bundle, but with no run record.
    const fs::path removal = desktop_ / "UAD_Removed_Plugins_20200101_000000";
    Bundle(removal / "VST3" / "Universal Audio" / "UAD Neve 1073.vst3");
    // The VST3 folder is set to the root's VST3 folder, one level above vst3_; the error is
    // expected to name it.
    VantorelUnit.Folders.Of(Format::Vst3).folder = plugins_ / "VST3";
    // Paths appear in the error in double quotes; this builds that form for the checks.
    const auto Quote = [](const fs::path& p) {
        std::string quoted = "\"";
        quoted += platform::PathToUtf8(p);
        quoted += '"';
        return quoted;
    };
    const auto before = Tree(desktop_);
    prompts.folders = {removal};
    f.RestoreMenuClick();
    ASSERT_EQ(prompts.errors.size(), 1u);
    const std::string& shown = prompts.errors[0];
    // The error must start with the quoted folder and the missing run record.
    EXPECT_EQ(shown.rfind("This folder cannot be restored: " + Quote(removal) + " holds no run record", 0), 0u)
        << shown;
    EXPECT_TRUE(Contains(shown, Quote(plugins_ / "VST3") + " does not. Nothing was changed.")) << shown;
    // No "--" in the text: the error names no command-line option.
    EXPECT_FALSE(Contains(shown, "--")) << shown;
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(Tree(desktop_), before);
}

TEST_F(CleanupTools, CancelStopsTheCleanUpAfterTheItemInHandAndTheRecordSaysWhere)
{
    TVantorelForm& f = CreateReady();
    const auto before = Tree(plugins_);
    // The clean-up input built from what the form shows, and the plan made from it against a
    // planned folder.
    const CleanupInput input = f.CleanupInputAsShown();
    const fs::path planned = desktop_ / "planned";
    const auto plan = PlanRun(input, planned);
    ASSERT_GE(plan.size(), 4u);
    // The fourth item being VST3 puts the cancel inside the first pass.
    ASSERT_EQ(plan[3].format, Format::Vst3);  // the run stops inside its first pass

    // The scripted progress reports a cancel at step index 2, while the third item is in hand.
    prompts.progress.cancelAt = 2;  // pressed while the third item is in hand
    prompts.yesNo = {true};
    Press(f.CleanBtn.hwnd);

    // The progress came and went around the run, counting against the preview's items, before
    // a warning that says what the cancel left and where; "Clean up finished!" is not shown.
    EXPECT_EQ(prompts.progress.titles, std::vector<std::string>{"Cleaning up plug-ins"});
    // The progress was ended once.
    EXPECT_EQ(prompts.progress.ended, 1u);
    EXPECT_TRUE(prompts.confirmations.empty());
    EXPECT_TRUE(prompts.errors.empty());
    // Three steps, with done 0, 1 and 2, each counted against the whole plan.
    ASSERT_EQ(prompts.progress.steps.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(prompts.progress.steps[i].done, i);
        EXPECT_EQ(prompts.progress.steps[i].total, plan.size());
        // A step's text is "VST3: " followed by the item's full source path.
        EXPECT_EQ(prompts.progress.steps[i].current, "VST3: " + platform::PathToUtf8(plan[i].source));
    }
    // The removal folder the run actually used, not the planned one.
    const fs::path removal = VantorelUnit.RemovalDir;
    std::size_t moved = 0, toMove = 0;
    // moved counts Removing items among the first three; toMove counts them over the whole plan.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const bool moves = plan[i].decision.outcome == Outcome::Removing;
        toMove += moves;
        moved += moves && i < 3;
    }
    // At least two moved and at least one left unmoved, so the warning's numbers are worth
    // checking.
    ASSERT_GT(moved, 1u);
    ASSERT_GT(toMove, moved);
    ASSERT_EQ(prompts.warnings.size(), 1u);
    // With 2 of 5, the warning reads "Clean-up cancelled. 2 of 5 items were moved to" the folder,
    // followed by the restore advice.
    EXPECT_EQ(prompts.warnings[0], "Clean-up cancelled. " + std::to_string(moved) + " of " + std::to_string(toMove) +
                                       " items were moved to " + platform::PathToUtf8(removal) +
                                       ".\nTo put them back, choose \"Restore removed plug-ins...\" in the "
                                       "window's system menu (Alt+Space).");

    // The three items in hand were decided; nothing after them moved.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(plan[i].fileKey);
        // An item moved only if it was among the three handled and was Removing.
        const bool moved = i < 3 && plan[i].decision.outcome == Outcome::Removing;
        EXPECT_EQ(fs::exists(plan[i].source), !moved);
        // The planned destination, made relative to the planned folder, gives its place in the
        // real removal folder: planned\A\B becomes removal\A\B.
        EXPECT_EQ(fs::exists(removal / plan[i].destination.lexically_relative(planned)), moved);
    }

    // The log: the third item's lines, the cancel, the end.
    const std::string log = ReadAll(VantorelUnit.LogFile);
    // After the third item's Processing line there must be no further Processing, a cancel line,
    // and the finished line at the very end.
    const std::string third = " - Processing " + plan[2].fileKey + "\r\n";
    ASSERT_TRUE(Contains(log, third)) << log;
    const std::string after = log.substr(log.find(third) + third.size());
    EXPECT_FALSE(Contains(after, " - Processing ")) << log;
    EXPECT_TRUE(Contains(after, " - Cleanup cancelled\r\n")) << log;
    EXPECT_EQ(after.substr(after.size() - std::string(" - Cleanup finished\r\n").size()), " - Cleanup finished\r\n");

    // The run record: the cancel, before which item, and the run's end.
    EXPECT_TRUE(ReadRunRecord(removal / RunRecordName).cancelled);
    // The record is also read raw, one JSON object per line.
    std::ifstream record(removal / RunRecordName);
    std::string line;
    std::optional<nlohmann::json> cancelled;
    // value returns "" for a line without step; a later cancelled line replaces an earlier one.
    while (std::getline(record, line))
        if (auto j = nlohmann::json::parse(line); j.value("step", "") == "cancelled") cancelled = j;
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ((*cancelled)["format"], "VST3");
    EXPECT_EQ((*cancelled)["pass"], 1);
    // before names the fourth item, the first one not started.
    EXPECT_EQ((*cancelled)["before"], platform::PathToUtf8(plan[3].source));

    // Nothing is lost: the restore from the menu brings back every item moved so far.
    prompts.progress.cancelAt.reset();
    // The script must not cancel the restore.
    prompts.folders = {removal};
    f.RestoreMenuClick();
    EXPECT_EQ(Tree(plugins_), before);
    EXPECT_TRUE(prompts.errors.empty());
}

// --- The words after a clean-up or a restore ----------------------------------------------------

TEST(CleanupSummaries, CancelledCleanUpAgreesInNumberAndAdvisesRestoreOnlyWhenSomethingMoved)
{
    // A fixed path; only its UTF-8 text appears in the summaries.
    const fs::path removal = L"C:\\Users\\Ann\\Desktop\\UAD_Removed_Plugins_20260101_101010";
    const std::string where = platform::PathToUtf8(removal);
    const std::string advice = "\nTo put them back, choose \"Restore removed plug-ins...\" in the window's system menu "
                               "(Alt+Space).";
    // The noun follows the total and the verb the moved count: 1 of 1 item was, 1 of 93 items was,
    // 0 of 93 items were.
    EXPECT_EQ(CancelledSummary(1, 1, removal), "Clean-up cancelled. 1 of 1 item was moved to " + where + "." + advice);
    EXPECT_EQ(CancelledSummary(1, 93, removal), "Clean-up cancelled. 1 of 93 items was moved to " + where + "." + advice);
    // Nothing moved means no restore advice; below, 5 moved of 3 planned is shown as 5 of 5, the
    // total raised to the moved count.
    EXPECT_EQ(CancelledSummary(0, 93, removal), "Clean-up cancelled. 0 of 93 items were moved to " + where + ".");
    // Items that appeared after the plan was made: never more moved than to move.
    EXPECT_EQ(CancelledSummary(5, 3, removal), "Clean-up cancelled. 5 of 5 items were moved to " + where + "." + advice);
}

TEST(CleanupSummaries, RestoreSummaryNamesEachReasonOnceAndWarnsWhenSomethingStays)
{
    // Builds a RestoredItem from its four fields.
    auto item = [](Format format, const std::string& name, RestoreResult result, const std::string& error = {}) {
        RestoredItem i;
        i.format = format;
        i.name = name;
        i.result = result;
        i.error = error;
        return i;
    };
    // One reason shared by two items in a case below.
    const std::string gone = "the plug-in folder \"D:\\AAX\" does not exist";
    struct Case {
        const char* what;
        std::vector<RestoredItem> items;
        std::size_t total;
        bool cancelled;
        std::string log;
        RestoreSummaryBox expected;
    };
    // Each case gives the items, the total passed to RestoreSummary, the cancel flag, the log
    // path, the expected text and the warning flag; in the grouped case X and Z share the "gone"
    // reason and are listed once under it, indented four spaces, before Y's single line, though Y
    // is the second item.
    const std::vector<Case> cases = {
        {"all back", {item(Format::Vst3, "A.vst3", RestoreResult::Restored), item(Format::Vst2, "B.dll", RestoreResult::Restored)},
         2, false, "", {"2 of 2 items restored.", false}},
        {"one, back", {item(Format::Aax, "C.aaxplugin", RestoreResult::Restored)}, 1, false, "",
         {"1 of 1 item restored.", false}},
        {"nothing left to do", {}, 0, false, "", {"Nothing to restore: every item of this folder is back in its place.", false}},
        {"one place taken",
         {item(Format::Vst3, "A.vst3", RestoreResult::Restored),
          item(Format::Vst3, "N.vst3", RestoreResult::Exists, "\"C:\\VST3\\N.vst3\" exists again; the item stays in the removal folder")},
         2, false, "",
         {"1 of 2 items restored.\n\nThis stays in the removal folder:\nVST3 N.vst3: \"C:\\VST3\\N.vst3\" exists again", true}},
        {"one reason for two, another for one",
         {item(Format::Aax, "X.aaxplugin", RestoreResult::Failed, gone), item(Format::Vst2, "Y.dll", RestoreResult::Failed, "Access is denied."),
          item(Format::Aax, "Z.aaxplugin", RestoreResult::Failed, gone)},
         3, false, "",
         {"0 of 3 items restored.\n\nThese stay in the removal folder:\n" + gone +
              ":\n    AAX X.aaxplugin\n    AAX Z.aaxplugin\nVST2 Y.dll: Access is denied.",
          true}},
        {"cancelled after one", {item(Format::Vst3, "A.vst3", RestoreResult::Restored)}, 4, true, "C:\\R\\restore.log",
         {"1 of 4 items restored.\nCancelled after 1 item; restore the same folder again to bring back the rest.\n\n"
          "The restore's log: C:\\R\\restore.log",
          true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreReport report;
        report.items = c.items;
        report.cancelled = c.cancelled;
        // An empty log string gives an empty path, and those cases expect no log line.
        report.logFile = platform::PathFromUtf8(c.log);
        const RestoreSummaryBox box = RestoreSummary(report, c.total);
        EXPECT_EQ(box.text, c.expected.text);
        EXPECT_EQ(box.warning, c.expected.warning);
    }
}

// --- Re-clean after updates ---------------------------------------------------------------------

// The system's part of a re-clean, in the test's folders: the task is a state here.
class ScriptedScheduleHost final : public platform::ScheduleHost {
public:
    // The schedule host the Reclean tests install: every folder lies under root, the task is just
    // the task field, and RegisterTask fails on demand through refuse. The constructor puts a
    // command-line program beside RunningProgram; the tests expect it copied into ProgramFolder.
    explicit ScriptedScheduleHost(const fs::path& root) : root_(root)
    {
        fs::create_directories(root_ / "bin");
        std::ofstream(root_ / "bin" / "vantorel-cli.exe", std::ios::binary) << "the command-line program";
    }
    // Always reports elevated.
    bool Elevated() override { return true; }
    fs::path RunningProgram() override { return root_ / "bin" / "vantorel.exe"; }
    fs::path ProgramFolder() override { return root_ / "Program Files"; }
    fs::path DataFolder() override { return root_ / "ProgramData"; }
    std::string UserId() override { return "STUDIO\\mix"; }
    // A fixed time, so anything derived from Now is the same on every run.
    platform::LocalTime Now() override { return {2026, 12, 13, 9, 0, 0, 0}; }
    void MakeProtectedFolder(const fs::path& folder) override { fs::create_directories(folder); }
    void WriteProtectedFile(const fs::path& file, std::string_view bytes) override
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    void RemoveFile(const fs::path& file) override { fs::remove(file); }
    // True when the folder was removed or is already absent.
    bool RemoveFolderIfEmpty(const fs::path& folder) override { return fs::remove(folder) || !fs::exists(folder); }
    void RegisterTask(const std::string&, const std::string&, const std::string& xml) override
    {
        // With refuse set, registering throws before anything is recorded, so the task stays
        // absent.
        if (refuse) throw platform::SystemError("Cannot register the task: the scheduler said no", 5);
        task.exists = true;
        task.definition = xml;
    }
    platform::TaskState QueryTask(const std::string&, const std::string&) override { return task; }
    // std::exchange resets task to its default and returns whether one existed.
    bool DeleteTask(const std::string&, const std::string&) override { return std::exchange(task, {}).exists; }

    // The task as registered; tests set lastRun on it directly.
    platform::TaskState task;
    bool refuse = false;

private:
    fs::path root_;
};

class Reclean : public CleanupTools {
protected:
    // The scripted host is installed and the previous one kept, to be put back in TearDown before
    // the base tears down.
    void SetUp() override
    {
        CleanupTools::SetUp();
        previous_ = SetScheduleHost(&host);
    }
    void TearDown() override
    {
        SetScheduleHost(previous_);
        CleanupTools::TearDown();
        std::error_code ec;
        fs::remove_all(hostRoot_, ec);
    }

    // Opens the window from the system menu and runs step in it once it shows.
    void WithReclean(TVantorelForm& f, const std::function<void(TRecleanForm&)>& step)
    {
        // The same scheme as WithPreview: a thread timer runs step inside the window's modal loop
        // once it shows, and closes the window after 60 more ticks.
        struct Script {
            std::function<void(TRecleanForm&)> step;
            bool ran = false;
            int after = 0;
        } script{step};
        // Static so the capture-less lambda, which SetTimer needs as a plain function, can reach
        // the script.
        static Script* current = nullptr;
        current = &script;
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
            TRecleanForm* r = TRecleanForm::Showing();
            // Ticks do nothing until the re-clean window is showing and visible.
            if (!current || !r || !r->IsShowing() || !IsWindowVisible(r->Handle())) return;
            if (!current->ran) {
                current->ran = true;
                current->step(*r);
            } else if (++current->after > 60) {
                r->Close();
            }
        });
        SendMessageW(f.Handle(), WM_SYSCOMMAND, CommandOf(f.Handle(), "Re-clean after updates..."), 0);
        KillTimer(nullptr, timer);
        current = nullptr;
        EXPECT_TRUE(script.ran) << "the window never showed";
        // A forced close leaves after at 61, which fails this check.
        EXPECT_LE(script.after, 60) << "the window did not close";
    }

    // hostRoot_ is declared before host, so it is initialised first and host's constructor
    // receives the path.
    const fs::path hostRoot_ = desktop_.parent_path() / (desktop_.filename().native() + L"-schedule");
    ScriptedScheduleHost host{hostRoot_};

private:
    // The host active before SetUp, put back in TearDown.
    platform::ScheduleHost* previous_ = nullptr;
};

TEST_F(Reclean, TickingSavesTheListsAsShownAndRegistersTheTaskUntickingRemovesIt)
{
    TVantorelForm& f = CreateReady();
    // The third path box is the AAX one; unticking it makes the task pass --no-aax.
    Press(f.PathBoxes[2]);  // the AAX folder off: the task leaves it alone too
    WithReclean(f, [&](TRecleanForm& r) {
        EXPECT_EQ(WindowTextOf(r.Handle()), "Re-clean after updates");
        EXPECT_FALSE(IsWindowEnabled(f.Handle())) << "modal";
        EXPECT_FALSE(r.Ticked());
        EXPECT_TRUE(Contains(WindowTextOf(r.InfoLabel), "Not set up.")) << WindowTextOf(r.InfoLabel);
        // Tick the box, then OK.
        Press(r.RecleanBox);
        Press(r.OKBtn);
    });
    ASSERT_TRUE(host.task.exists) << (prompts.errors.empty() ? "" : prompts.errors.back());
    // The config saved for the task matches the lists as shown.
    EXPECT_EQ(ReadAll(host.DataFolder() / "Vantorel.conf"), ConfigText(f.DemoList.Model(), f.LicList.Model()));
    EXPECT_EQ(ReadAll(host.ProgramFolder() / "vantorel-cli.exe"), "the command-line program");
    // Quotes inside the task's XML appear as &quot;.
    EXPECT_TRUE(Contains(host.task.definition, "--vst3 &quot;" + platform::PathToUtf8(vst3_) + "&quot;"));
    EXPECT_TRUE(Contains(host.task.definition, "--no-aax"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.back(), "The plug-in folders are re-cleaned at every logon and once a day.");

    // Shown as set up; Cancel changes nothing, whatever the box says.
    const std::string saved = host.task.definition;
    // The definition saved now must survive an open that ends in Cancel.
    WithReclean(f, [&](TRecleanForm& r) {
        EXPECT_TRUE(r.Ticked());
        EXPECT_TRUE(Contains(WindowTextOf(r.InfoLabel), "it has not run yet")) << WindowTextOf(r.InfoLabel);
        Press(r.RecleanBox);
        Press(r.CancelBtn);
    });
    EXPECT_TRUE(host.task.exists);
    EXPECT_EQ(host.task.definition, saved);

    // Given a last run, the window reports its time and result.
    host.task.lastRun = platform::LocalTime{2026, 12, 13, 12, 0, 5, 0};
    WithReclean(f, [&](TRecleanForm& r) {
        EXPECT_TRUE(Contains(WindowTextOf(r.InfoLabel), "Last run: 2026-12-13 12:00:05, result 0 (done)."))
            << WindowTextOf(r.InfoLabel);
        Press(r.RecleanBox);
        // Enter, posted through the modal loop, acts as OK; unticking removes the task and both
        // folders.
        PressKey(r.RecleanBox, VK_RETURN);  // Enter is OK
    });
    EXPECT_FALSE(host.task.exists);
    EXPECT_FALSE(fs::exists(host.DataFolder()));
    EXPECT_FALSE(fs::exists(host.ProgramFolder()));
    EXPECT_EQ(prompts.messages.back(), "The plug-in folders are no longer re-cleaned after updates.");
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(Reclean, AFailureGoesToTheErrorBoxAndLeavesNothingInstalled)
{
    TVantorelForm& f = CreateReady();
    // Registration will throw.
    host.refuse = true;
    WithReclean(f, [&](TRecleanForm& r) {
        Press(r.RecleanBox);
        Press(r.OKBtn);
    });
    ASSERT_EQ(prompts.errors.size(), 1u);
    // The error box shows the exception's text.
    EXPECT_EQ(prompts.errors.back(), "Cannot register the task: the scheduler said no");
    EXPECT_FALSE(host.task.exists);
    // Neither the data folder nor the program folder is left behind.
    EXPECT_FALSE(fs::exists(host.DataFolder()));
    EXPECT_FALSE(fs::exists(host.ProgramFolder()));
    EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
}  // namespace vantorel::testing
