// The two plug-in lists on the test display: real clicks and keys on the list views, the
// Reverse buttons, the Filter, Legacy and Mono toggles, the column widths and the input box.
#include "tests/gui/gui_fixture.h"

#include <optional>

#include "ui/input_box.h"
#include "ui/theme.h"

namespace vantorel::testing {
namespace {

// Written to the Desktop as UADSystemProfile.txt; kLicensed and kDemo are the rows it loads to, in
// name order, with "Authorized for all devices" counted as licensed.
const std::string kProfile =
    "UAD System Profile\r\n"
    "UAD Pultec Passive EQ Collection: Authorized\r\n"
    "UAD Neve 1073 Legacy EQ: Authorized for all devices\r\n"
    "UAD Oxide Tape Recorder: Authorized\r\n"
    "UAD Neve 1073 Preamp and EQ Collection: Demo not started\r\n"
    "UAD 4K Buss Compressor: Demo expired\r\n"
    "UAD Pultec Legacy Thing: Demo expired\r\n";

// Every licensed row starts ticked.
const std::vector<ShownRow> kLicensed = {{true, "UAD Neve 1073 Legacy EQ"},
                                         {true, "UAD Oxide Tape Recorder"},
                                         {true, "UAD Pultec Passive EQ Collection"}};
// No demo row starts ticked.
const std::vector<ShownRow> kDemo = {{false, "UAD 4K Buss Compressor"},
                                     {false, "UAD Neve 1073 Preamp and EQ Collection"},
                                     {false, "UAD Pultec Legacy Thing"}};

// A list's rows as text, so a failure prints them: "[x] name" for a ticked row.
std::vector<std::string> Texts(const std::vector<ShownRow>& rows)
{
    std::vector<std::string> texts;
    for (const auto& r : rows) texts.push_back((r.checked ? "[x] " : "[ ] ") + r.name);
    return texts;
}

std::vector<std::string> Shown(HWND list) { return Texts(ShownRows(list)); }

// Works on a copy; at() throws std::out_of_range for a row past the end.
std::vector<ShownRow> Toggled(std::vector<ShownRow> rows, std::size_t row)
{
    rows.at(row).checked = !rows.at(row).checked;
    return rows;
}

// Flips every row, as each Reverse button is expected to.
std::vector<ShownRow> Reversed(std::vector<ShownRow> rows)
{
    for (auto& r : rows) r.checked = !r.checked;
    return rows;
}

// Where a click lands in a row: on the keep cell's check box, on the keep cell beside the
// check box, or on the name cell.
enum class Spot { CheckBox, KeepCell, NameCell };

// For column 0, LVIR_BOUNDS gives the whole row, so the keep cell's right edge comes from the
// column width: CheckBox lands 8 pixels in from the row's left, KeepCell 8 pixels short of column
// 0's right edge, NameCell in the middle of column 1, each at the row's vertical middle.
POINT SpotPoint(HWND list, int row, Spot spot)
{
    RECT r{};
    ListView_GetSubItemRect(list, row, spot == Spot::NameCell ? 1 : 0, LVIR_BOUNDS, &r);
    const int y = (r.top + r.bottom) / 2;
    switch (spot) {
    case Spot::CheckBox: return {r.left + 8, y};
    case Spot::KeepCell: return {r.left + ListView_GetColumnWidth(list, 0) - 8, y};
    case Spot::NameCell: break;
    }
    return {(r.left + r.right) / 2, y};
}

// row is -1 when the point is on no row; the flags tell whether it is on the state icon.
UINT HitFlags(HWND list, POINT pt, int& row, int& column)
{
    LVHITTESTINFO hit{};
    hit.pt = pt;
    ListView_SubItemHitTest(list, &hit);
    row = hit.iItem;
    column = hit.iSubItem;
    return hit.flags;
}

// A press and release of the left button at a point of the list view's client area, as the
// mouse sends them; double adds the second press of a quick pair.
void Click(HWND list, POINT pt, bool doubleClick = false)
{
    // MAKELPARAM packs x in the low word and y in the high word, the client coordinates that mouse
    // messages carry.
    const LPARAM lp = MAKELPARAM(pt.x, pt.y);
    // Posted rather than sent, so the list view takes them from the queue in order, as it does
    // real input.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, lp);
    PostMessageW(list, WM_LBUTTONUP, 0, lp);
    if (doubleClick) {
        // The second press of a quick pair arrives as WM_LBUTTONDBLCLK in place of a second
        // WM_LBUTTONDOWN.
        PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
        PostMessageW(list, WM_LBUTTONUP, 0, lp);
    }
    PumpMessages();
}

// A key press on target, handled as the program's own message loop handles it: the main
// window's dialog manager (Tab, arrows between controls) sees it first.
void Key(HWND target, UINT vk)
{
    // lParam 1 is a repeat count of one; on the release, bits 30 and 31 mark a key that was down
    // and is now up.
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    // GA_ROOT walks up to the top-level main window, whose dialog manager gets each message first.
    HWND main = GetAncestor(target, GA_ROOT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A message the dialog manager took has been handled already and must not be dispatched
        // again.
        if (IsDialogMessageW(main, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// -1 when no row has the focus.
int FocusedRow(HWND list) { return ListView_GetNextItem(list, -1, LVNI_FOCUSED); }

void Press(const TButton& b)
{
    // BM_CLICK is sent, so the button's click handling has run when this returns; the pump then
    // handles what it posted.
    SendMessageW(b.hwnd, BM_CLICK, 0, 0);
    PumpMessages();
}

// The colour the button's face is drawn in, read from the button's own painting.
COLORREF FaceColour(HWND button)
{
    RECT r;
    GetClientRect(button, &r);
    HDC screen = GetDC(button);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Drawing into a memory bitmap with PrintWindow reads the button's own painting, whatever
    // covers it on screen.
    PrintWindow(button, dc, PW_CLIENTONLY);
    // A pixel 4 in from the left and 4 up from the bottom, near the corner and away from the
    // caption.
    const COLORREF face = GetPixel(dc, 4, r.bottom - 4);
    // The bitmap is selected out before it is deleted, and each GDI object taken above is given
    // back.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(button, screen);
    return face;
}

int OuterWidth(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    // Includes the border, unlike the client width.
    return r.right - r.left;
}

class Lists : public GuiTest {
protected:
    // The profile is on the Desktop and one Yes answer is queued before the form is created; both
    // lists are then checked, so each test starts from kLicensed and kDemo.
    TVantorelForm& CreateLoaded()
    {
        WriteFile("UADSystemProfile.txt", kProfile);
        prompts.yesNo = {true};
        TVantorelForm& f = CreateForm();
        EXPECT_EQ(Shown(f.LicList.Handle()), Texts(kLicensed));
        EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(kDemo));
        return f;
    }
};

TEST_F(Lists, AClickOnAKeepCellTogglesItOnceAndAClickOnANameCellDoesNothing)
{
    TVantorelForm& f = CreateLoaded();
    struct Case {
        bool licensed;
        int row;
        Spot spot;
        bool doubleClick;
        bool toggles;  // an odd number of clicks on the keep cell
    };
    // Each case is measured against the rows just before it, so cases follow on from each other:
    // row 1's check box is clicked twice in all, and the double click on row 0's check box is two
    // clicks, which leaves it as it was.
    const Case cases[] = {
        {true, 1, Spot::CheckBox, false, true},  {true, 1, Spot::CheckBox, false, true},
        {true, 2, Spot::KeepCell, false, true},  {true, 0, Spot::NameCell, false, false},
        {true, 0, Spot::NameCell, true, false},  {true, 0, Spot::CheckBox, true, false},
        {false, 2, Spot::CheckBox, false, true}, {false, 0, Spot::KeepCell, false, true},
        {false, 1, Spot::NameCell, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.licensed ? "licensed" : "demo") << " row " << c.row << " spot "
                                          << static_cast<int>(c.spot) << (c.doubleClick ? " double" : ""));
        HWND list = c.licensed ? f.LicList.Handle() : f.DemoList.Handle();
        HWND other = c.licensed ? f.DemoList.Handle() : f.LicList.Handle();
        const KeepFlags& flags = c.licensed ? f.FCheckStatesLic : f.FCheckStatesDemo;
        const POINT pt = SpotPoint(list, c.row, c.spot);
        int hitRow = -1, hitColumn = -1;
        // Before clicking, the point is checked to fall on the case's row and column, and on the
        // state icon only for CheckBox, so KeepCell really lands beside the box.
        const UINT hit = HitFlags(list, pt, hitRow, hitColumn);
        ASSERT_EQ(hitRow, c.row);
        ASSERT_EQ(hitColumn, c.spot == Spot::NameCell ? 1 : 0);
        if (c.spot != Spot::NameCell) {
            ASSERT_EQ((hit & LVHT_ONITEMSTATEICON) != 0, c.spot == Spot::CheckBox);
        }

        const auto before = ShownRows(list);
        const auto otherBefore = ShownRows(other);
        // A copy, since flags is a reference that the click changes.
        const KeepFlags flagsBefore = flags;
        Click(list, pt, c.doubleClick);

        const auto after = ShownRows(list);
        // Compared as text so that a failure prints the rows.
        EXPECT_EQ(Texts(after), Texts(c.toggles ? Toggled(before, static_cast<std::size_t>(c.row)) : before));
        EXPECT_EQ(Shown(other), Texts(otherBefore));
        if (c.spot == Spot::NameCell) {
            EXPECT_EQ(flags, flagsBefore);  // nothing recorded
        } else {
            // The flag the row shows now is the one recorded under its name.
            const auto& shown = after[static_cast<std::size_t>(c.row)];
            // Even an even number of clicks leaves exactly one entry for the name, matching what
            // the row shows.
            ASSERT_EQ(flags.count(shown.name), 1u);
            EXPECT_EQ(flags.at(shown.name), shown.checked);
        }
    }

    // Below the last row there is no cell.
    HWND list = f.LicList.Handle();
    // 60 pixels below row 2's middle; the expected rows are what the cases left: rows 0 and 1,
    // clicked twice each, are ticked still, and row 2, clicked once, is not.
    POINT below = SpotPoint(list, 2, Spot::CheckBox);
    below.y += 60;
    Click(list, below);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"[x] UAD Neve 1073 Legacy EQ", "[x] UAD Oxide Tape Recorder",
                                                     "[ ] UAD Pultec Passive EQ Collection"}));
}

TEST_F(Lists, SpaceActsOnTheFocusedRowOnceAndArrowsMoveTheFocus)
{
    TVantorelForm& f = CreateLoaded();
    for (HWND list : {f.LicList.Handle(), f.DemoList.Handle()}) {
        const auto start = ShownRows(list);
        Click(list, SpotPoint(list, 0, Spot::NameCell));  // focuses row 0, changes nothing
        ASSERT_EQ(FocusedRow(list), 0);
        // The click also gives the list the keyboard focus.
        ASSERT_EQ(GetFocus(), list);
        Key(list, VK_DOWN);
        EXPECT_EQ(FocusedRow(list), 1);
        Key(list, VK_DOWN);
        EXPECT_EQ(FocusedRow(list), 2);
        // Space toggles only the focused row.
        Key(list, VK_SPACE);
        EXPECT_EQ(Shown(list), Texts(Toggled(start, 2)));
        Key(list, VK_UP);
        EXPECT_EQ(FocusedRow(list), 1);
        Key(list, VK_SPACE);
        EXPECT_EQ(Shown(list), Texts(Toggled(Toggled(start, 2), 1)));
        Key(list, VK_SPACE);
        EXPECT_EQ(Shown(list), Texts(Toggled(start, 2)));
    }
    // In each list row 2 was toggled once and row 1 twice, so licensed row 2 is recorded as false,
    // demo row 2 as true, and row 1 at its start value; row 0, clicked only on its name, has no
    // entry.
    EXPECT_EQ(f.FCheckStatesLic, (KeepFlags{{"UAD Oxide Tape Recorder", true},
                                            {"UAD Pultec Passive EQ Collection", false}}));
    EXPECT_EQ(f.FCheckStatesDemo, (KeepFlags{{"UAD Neve 1073 Preamp and EQ Collection", false},
                                             {"UAD Pultec Legacy Thing", true}}));
}

TEST_F(Lists, EachReverseButtonInvertsItsOwnListAndRecordsNothing)
{
    TVantorelForm& f = CreateLoaded();
    // This click is the only recorded change; the Reverse presses below must leave the flags as
    // they are.
    Click(f.LicList.Handle(), SpotPoint(f.LicList.Handle(), 1, Spot::CheckBox));
    const auto lic = Toggled(kLicensed, 1);
    const KeepFlags flags = f.FCheckStatesLic;

    Press(f.SelectAllLicsBtn);
    EXPECT_EQ(Shown(f.LicList.Handle()), Texts(Reversed(lic)));
    EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(kDemo));
    Press(f.SelectAllDemoBtn);
    EXPECT_EQ(Shown(f.LicList.Handle()), Texts(Reversed(lic)));
    EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(Reversed(kDemo)));
    // A second press of each button restores its list.
    Press(f.SelectAllLicsBtn);
    Press(f.SelectAllDemoBtn);
    EXPECT_EQ(Shown(f.LicList.Handle()), Texts(lic));
    EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(kDemo));
    EXPECT_EQ(f.FCheckStatesLic, flags);
    // The demo list was only reversed, so nothing was recorded for it.
    EXPECT_TRUE(f.FCheckStatesDemo.empty());
}

TEST_F(Lists, FilterNarrowsBothListsAndItsReleaseShowsAllWithTheFlagsClickedMeanwhile)
{
    TVantorelForm& f = CreateLoaded();
    // Upper case against names written "Pultec", so the filter ignores case.
    prompts.inputs = {std::string("PULTEC")};
    Press(f.FilterBtn);
    // The scripted prompts record each input box as caption, prompt and preset joined by '|'; the
    // preset here is empty.
    ASSERT_EQ(prompts.inputCaptions, std::vector<std::string>{"Search Plugins|Enter plugin name:|"});
    EXPECT_TRUE(f.FilterBtn.IsDown());
    EXPECT_EQ(Shown(f.LicList.Handle()), (std::vector<std::string>{"[x] UAD Pultec Passive EQ Collection"}));
    EXPECT_EQ(Shown(f.DemoList.Handle()), (std::vector<std::string>{"[ ] UAD Pultec Legacy Thing"}));

    // A click on the one row shown is recorded and outlives the filter.
    Click(f.LicList.Handle(), SpotPoint(f.LicList.Handle(), 0, Spot::CheckBox));
    EXPECT_EQ(Shown(f.LicList.Handle()), (std::vector<std::string>{"[ ] UAD Pultec Passive EQ Collection"}));
    Press(f.FilterBtn);
    EXPECT_FALSE(f.FilterBtn.IsDown());
    EXPECT_EQ(prompts.inputCaptions.size(), 1u);  // a release asks nothing
    // The row clicked under the filter is row 2 of the full licensed list, so its flag shows there
    // after the release.
    EXPECT_EQ(Shown(f.LicList.Handle()), Texts(Toggled(kLicensed, 2)));
    EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(kDemo));

    // Cancel, or OK on an empty box: all rows while the button stays down; the next click
    // releases it and shows all without asking.
    for (const std::optional<std::string>& answer : {std::optional<std::string>{}, std::optional<std::string>("")}) {
        SCOPED_TRACE(answer ? "OK on an empty box" : "Cancel");
        const std::size_t asked = prompts.inputCaptions.size();
        // An empty optional stands for Cancel, an empty string for OK on an empty box.
        prompts.inputs = {answer};
        Press(f.FilterBtn);
        EXPECT_EQ(prompts.inputCaptions.size(), asked + 1);
        EXPECT_TRUE(f.FilterBtn.IsDown());
        EXPECT_EQ(Shown(f.LicList.Handle()), Texts(Toggled(kLicensed, 2)));
        EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(kDemo));
        // The second press releases without a new question, so the count stays at asked + 1.
        Press(f.FilterBtn);
        EXPECT_EQ(prompts.inputCaptions.size(), asked + 1);
        EXPECT_FALSE(f.FilterBtn.IsDown());
        EXPECT_EQ(Shown(f.LicList.Handle()), Texts(Toggled(kLicensed, 2)));
    }
}

TEST_F(Lists, LegacySetsOnlyLicensedLegacyRowsAndMonoSetsKeepMono)
{
    TVantorelForm& f = CreateLoaded();
    // A ticked demo row with "Legacy" in its name, to show the button never touches it.
    Click(f.DemoList.Handle(), SpotPoint(f.DemoList.Handle(), 2, Spot::CheckBox));
    // Licensed row 1 is unticked by hand so the Legacy presses can be seen to leave it alone.
    Click(f.LicList.Handle(), SpotPoint(f.LicList.Handle(), 1, Spot::CheckBox));
    const auto lic = Toggled(kLicensed, 1);
    const auto demo = Toggled(kDemo, 2);

    // Legacy starts down; releasing it unticks the licensed rows with "Legacy" in their name, here
    // row 0, and pressing it again ticks them.
    Press(f.LegacyBtn);
    EXPECT_FALSE(f.LegacyBtn.IsDown());
    EXPECT_EQ(Shown(f.LicList.Handle()), Texts(Toggled(lic, 0)));
    EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(demo));
    Press(f.LegacyBtn);
    EXPECT_TRUE(f.LegacyBtn.IsDown());
    EXPECT_EQ(Shown(f.LicList.Handle()), Texts(lic));
    EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(demo));
    EXPECT_EQ(f.FCheckStatesLic.count("UAD Neve 1073 Legacy EQ"), 0u);  // nothing recorded

    // Mono starts down with KeepMono set; each press flips both and leaves the lists alone.
    EXPECT_TRUE(VantorelUnit.KeepMono);
    Press(f.MonoBtn);
    EXPECT_FALSE(f.MonoBtn.IsDown());
    EXPECT_FALSE(VantorelUnit.KeepMono);
    Press(f.MonoBtn);
    EXPECT_TRUE(f.MonoBtn.IsDown());
    EXPECT_TRUE(VantorelUnit.KeepMono);
    EXPECT_EQ(Shown(f.LicList.Handle()), Texts(lic));
    EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(demo));
}

TEST_F(Lists, ToggleButtonsStayDownUntilTheNextClickAndLookPressedWhileDown)
{
    TVantorelForm& f = CreateForm();
    struct Case {
        const char* name;
        TButton& button;
        bool downAtStart;
    };
    // Filter starts up, Mono and Legacy down, as the form creates them.
    const Case cases[] = {{"Filter", f.FilterBtn, false}, {"Mono", f.MonoBtn, true}, {"Legacy", f.LegacyBtn, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool down = c.downAtStart;
        // Checks before each of three presses, so each button is seen in both states after 0, 1
        // and 2 presses.
        for (int click = 0; click <= 2; ++click) {
            EXPECT_EQ(c.button.IsDown(), down) << "after " << click << " clicks";
            // The face colour comes from the button's own painting, so a button that is down must
            // also look down.
            EXPECT_EQ(FaceColour(c.button.hwnd), down ? theme::kButtonDown : theme::kButtonFace)
                << "after " << click << " clicks";
            Press(c.button);
            down = !down;
        }
    }
    // A plain button never stays down.
    Press(f.SelectAllLicsBtn);
    EXPECT_EQ(FaceColour(f.SelectAllLicsBtn.hwnd), theme::kButtonFace);
}

TEST_F(Lists, TwoQuickClicksOnAButtonAreTwoClicks)
{
    TVantorelForm& f = CreateLoaded();
    // The second press of a quick pair reaches an owner-drawn button as a double click.
    auto doubleClick = [](const TButton& b) {
        const LPARAM lp = MAKELPARAM(5, 5);
        PostMessageW(b.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, lp);
        PostMessageW(b.hwnd, WM_LBUTTONUP, 0, lp);
        PostMessageW(b.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
        PostMessageW(b.hwnd, WM_LBUTTONUP, 0, lp);
        PumpMessages();
    };
    // Mono starts down; two quick clicks take it up and down again, so it ends down with KeepMono
    // set, as Legacy does below.
    doubleClick(f.MonoBtn);
    EXPECT_TRUE(f.MonoBtn.IsDown());
    EXPECT_TRUE(VantorelUnit.KeepMono);
    doubleClick(f.LegacyBtn);
    EXPECT_TRUE(f.LegacyBtn.IsDown());
    // Two reversals leave the demo rows as loaded.
    doubleClick(f.SelectAllDemoBtn);
    EXPECT_EQ(Shown(f.DemoList.Handle()), Texts(kDemo));
    prompts.inputs = {std::string("pultec")};
    doubleClick(f.FilterBtn);  // asks, filters, then releases and shows all
    // The first click asks and filters, the second releases without asking, so one question in all
    // and every row shown.
    EXPECT_EQ(prompts.inputCaptions.size(), 1u);
    EXPECT_FALSE(f.FilterBtn.IsDown());
    EXPECT_EQ(Shown(f.LicList.Handle()), Texts(kLicensed));
}

TEST_F(Lists, NameColumnsFollowTheirListsThroughResizesAndSplitterDrags)
{
    TVantorelForm& f = CreateLoaded();
    RECT outer;
    GetWindowRect(f.Handle(), &outer);
    const int height = outer.bottom - outer.top;
    auto resize = [&](int width) {
        // Only the width changes; the height stays as it was.
        SetWindowPos(f.Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpMessages();
    };
    // A drag of the real splitter with the mouse, to client x of the main window.
    auto drag = [&](int x) {
        // ChildRect gives the splitter's left in the main window's client coordinates.
        const RECT s = ChildRect(f.Splitter.Handle());
        PostMessageW(f.Splitter.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 10));
        // Subtracting it turns a main-window x into splitter coordinates; the cast keeps a
        // negative offset, for a drag to the left, correct in the low word.
        PostMessageW(f.Splitter.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<short>(x - s.left), 10));
        PostMessageW(f.Splitter.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<short>(x - s.left), 10));
        PumpMessages();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int licWidth;  // expected outer width of the licensed list
    };
    // By construction 1000 + frame is the window's outer width at start, so "smallest" expects
    // half of it, that is, the window not shrinking below its starting width.
    const int frame = OuterWidth(f.Handle()) - 1000;
    const Step steps[] = {
        {"wider", [&] { resize(1400); }, 700},
        {"splitter left", [&] { drag(300); }, 300},
        {"splitter right", [&] { drag(650); }, 650},
        {"splitter method", [&] { f.DragSplitterTo(420); }, 420},
        {"narrower", [&] { resize(1213); }, 1213 / 2},
        {"smallest", [&] { resize(0); }, (1000 + frame) / 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const int lic = OuterWidth(f.LicList.Handle());
        const int demo = OuterWidth(f.DemoList.Handle());
        // After a resize the licensed list is half the window's outer width (1400 gives 700, 1213
        // gives 606); after a drag it ends at the splitter's x.
        EXPECT_EQ(lic, s.licWidth);
        // The name column fills the list but for 20 pixels, while the keep column stays 45 wide.
        EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 1), lic - 20);
        EXPECT_EQ(ListView_GetColumnWidth(f.DemoList.Handle(), 1), demo - 20);
        EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 0), 45);
        EXPECT_EQ(ListView_GetColumnWidth(f.DemoList.Handle(), 0), 45);
        RECT client;
        GetClientRect(f.Handle(), &client);
        EXPECT_EQ(lic + 6 + demo, client.right);  // the lists and the splitter fill the width
    }
}

// Pixels of exactly this colour in what the window paints of its client area.
int PixelsOf(HWND hwnd, COLORREF colour)
{
    RECT r;
    GetClientRect(hwnd, &r);
    HDC screen = GetDC(hwnd);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PrintWindow(hwnd, dc, PW_CLIENTONLY);
    // Only exact matches count, so blended edge pixels of text are left out.
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) n += GetPixel(dc, x, y) == colour;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(hwnd, screen);
    return n;
}

TEST_F(Lists, LicensedNamesAreDrawnMediumSeaGreenAndDemoNamesRed)
{
    TVantorelForm& f = CreateLoaded();
    // More than 50 pixels asks only for visible text in the colour, and none in the other list's
    // colour.
    EXPECT_GT(PixelsOf(f.LicList.Handle(), theme::kMediumSeaGreen), 50);
    EXPECT_EQ(PixelsOf(f.LicList.Handle(), theme::kRed), 0);
    EXPECT_GT(PixelsOf(f.DemoList.Handle(), theme::kRed), 50);
    EXPECT_EQ(PixelsOf(f.DemoList.Handle(), theme::kMediumSeaGreen), 0);
}

// --- The input box ------------------------------------------------------------------------

enum class Answer { Ok, Cancel, Enter, Escape };

// Drives the input box the moment it is activated: notes what it shows, types into its edit
// box and answers, all through posted input that its own modal loop handles.
struct BoxRobot {
    std::wstring typed;
    Answer answer = Answer::Ok;
    // The window expected to own the box and to be disabled while it is up.
    HWND owner = nullptr;
    // What the box showed.
    int seen = 0;
    std::string caption, prompt, preset;
    bool ownerDisabled = false;

    // Static because the hook procedure is a plain function; it points at the one installed robot,
    // or is null.
    static inline BoxRobot* current = nullptr;

    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        // HCBT_ACTIVATE comes with the window about to be activated in wp; only dialog-class
        // windows ("#32770") are driven.
        if (code == HCBT_ACTIVATE && current) {
            HWND dlg = reinterpret_cast<HWND>(wp);
            wchar_t cls[32] = {};
            GetClassNameW(dlg, cls, 32);
            if (std::wstring_view(cls) == L"#32770") current->Drive(dlg);
        }
        // Passed on in every case so that other hooks on the thread still run.
        return CallNextHookEx(nullptr, code, wp, lp);
    }

    // Runs before the box is active and only reads and posts, so the box's modal loop handles the
    // posted input afterwards, in posting order.
    void Drive(HWND dlg)
    {
        // Counts activations; the tests expect exactly one.
        ++seen;
        caption = WindowTextOf(dlg);
        prompt = WindowTextOf(GetDlgItem(dlg, kInputBoxPromptId));
        HWND edit = GetDlgItem(dlg, kInputBoxEditId);
        preset = WindowTextOf(edit);
        // True only if the box is owned by owner and owner is disabled while it is up.
        ownerDisabled = GetWindow(dlg, GW_OWNER) == owner && !IsWindowEnabled(owner);
        // One WM_CHAR per UTF-16 unit, posted before the answer so the text is in the box when the
        // answer arrives.
        for (wchar_t c : typed) PostMessageW(edit, WM_CHAR, c, 1);
        switch (answer) {
        case Answer::Ok: PostMessageW(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0); break;
        case Answer::Cancel: PostMessageW(GetDlgItem(dlg, IDCANCEL), BM_CLICK, 0, 0); break;
        // Enter and Escape go to the edit box as key presses, left to the box's own loop to act
        // on.
        case Answer::Enter: PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1); break;
        case Answer::Escape: PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1); break;
        }
    }

    struct Installed {
        HHOOK hook;
        explicit Installed(BoxRobot& robot)
            : hook(SetWindowsHookExW(WH_CBT, &BoxRobot::Hook, nullptr, GetCurrentThreadId()))
        {
            current = &robot;
        }
        ~Installed()
        {
            // Unhooked and cleared when the scope ends, so no later dialog is driven.
            UnhookWindowsHookEx(hook);
            current = nullptr;
        }
    };
};

TEST_F(Lists, InputBoxReturnsTheTypedTextAfterOkAndThePresetAfterCancel)
{
    TVantorelForm& f = CreateForm();
    struct Case {
        std::string preset;
        std::wstring typed;
        Answer answer;
        std::string expected;
    };
    // Cancel returns the preset, not what was typed; the last case gives a UTF-8 preset and types
    // UTF-16, which comes back as UTF-8.
    const Case cases[] = {
        {"", L"Pultec EQ", Answer::Ok, "Pultec EQ"},
        {"old", L"new", Answer::Ok, "new"},  // the preset is selected: typing replaces it
        {"", L" legacy ", Answer::Enter, " legacy "},
        {"", L"", Answer::Ok, ""},
        {"kept", L"typed", Answer::Cancel, "kept"},
        {"", L"typed", Answer::Escape, ""},
        {"N\xC3\xA9ve", L"\x00C4pfel", Answer::Ok, "\xC3\x84pfel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected + " after " + std::to_string(static_cast<int>(c.answer)));
        // Aggregate initialisation fills typed, answer and owner in that order; the fields it
        // shows start empty.
        BoxRobot robot{c.typed, c.answer, f.Handle()};
        std::string result;
        {
            // The hook lives only around RunInputBox, so it is gone before the checks.
            BoxRobot::Installed hook(robot);
            result = RunInputBox(f.Handle(), "Search Plugins", "Enter plugin name:", c.preset);
        }
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(robot.seen, 1);
        EXPECT_EQ(robot.caption, "Search Plugins");
        EXPECT_EQ(robot.prompt, "Enter plugin name:");
        EXPECT_EQ(robot.preset, c.preset);
        EXPECT_TRUE(robot.ownerDisabled);
        // The owner is enabled again once the box has closed.
        EXPECT_TRUE(IsWindowEnabled(f.Handle()));
    }
}

TEST_F(Lists, FilterButtonWithTheRealInputBox)
{
    TVantorelForm& f = CreateLoaded();
    // SetPrompts hands back the scripted prompts so they can be put back afterwards.
    Prompts* scripted = SetPrompts(nullptr);  // the Win32 prompts, so the real box comes up
    BoxRobot robot{L"legacy", Answer::Enter, f.Handle()};
    {
        BoxRobot::Installed hook(robot);
        // Press sends BM_CLICK, so the real box comes up and is answered inside this call.
        Press(f.FilterBtn);
    }
    SetPrompts(scripted);
    EXPECT_EQ(robot.seen, 1);
    EXPECT_EQ(robot.caption, "Search Plugins");
    EXPECT_EQ(robot.prompt, "Enter plugin name:");
    EXPECT_EQ(robot.preset, "");
    EXPECT_TRUE(f.FilterBtn.IsDown());
    // "legacy" matches "Legacy" in one row of each list, ignoring case; the ticks stay as loaded.
    EXPECT_EQ(Shown(f.LicList.Handle()), (std::vector<std::string>{"[x] UAD Neve 1073 Legacy EQ"}));
    EXPECT_EQ(Shown(f.DemoList.Handle()), (std::vector<std::string>{"[ ] UAD Pultec Legacy Thing"}));
}

}  // namespace
}  // namespace vantorel::testing
