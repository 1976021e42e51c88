// The main window on the test display: start-up, the Desktop prompt, loading a profile,
// the layout, its resize rule and its DPI, read back from the real controls.
#include "tests/gui/gui_fixture.h"

#include "ui/theme.h"

namespace vantorel::testing {
namespace {

// A profile with Windows line endings and four plugin lines, one for each status the tests expect:
// the two "Authorized" forms go to the licensed list, and "Demo not started" and "Demo expired" go
// to the demo list.
const std::string kProfile =
    "UAD System Profile\r\n"
    "UAD Pultec Passive EQ Collection: Authorized\r\n"
    "UAD Neve 1073 Legacy EQ: Authorized for all devices\r\n"
    "UAD Neve 1073 Preamp and EQ Collection: Demo not started\r\n"
    "UAD 4K Buss Compressor: Demo expired\r\n";

// The expected rows are in ascending name order, not the order of the profile's lines. The flag is
// true on every licensed row and false on every demo row.
const std::vector<ShownRow> kLicensedRows = {{true, "UAD Neve 1073 Legacy EQ"},
                                             {true, "UAD Pultec Passive EQ Collection"}};
const std::vector<ShownRow> kDemoRows = {{false, "UAD 4K Buss Compressor"},
                                         {false, "UAD Neve 1073 Preamp and EQ Collection"}};

using MainWindow = GuiTest;

// One scripted Yes answers the start-up question. A second question would find the queue empty and
// get No.
TEST_F(MainWindow, DesktopPromptYesFillsBothListsAndEnablesCleanUp)
{
    WriteFile("UADSystemProfile.txt", kProfile);
    prompts.yesNo = {true};
    TVantorelForm& f = CreateForm();

    // ASSERT rather than EXPECT, because the next line indexes the first question.
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], "UADSystemProfile.txt found on Desktop.\nDo you want it to be loaded?");
    EXPECT_EQ(ShownRows(f.LicList.Handle()), kLicensedRows);
    EXPECT_EQ(ShownRows(f.DemoList.Handle()), kDemoRows);
    EXPECT_TRUE(f.CleanEnabled());
    EXPECT_EQ(f.FOriginalLicData.size(), 2u);  // captured for the filter
    EXPECT_EQ(f.FOriginalDemoData.size(), 2u);
    EXPECT_TRUE(prompts.errors.empty());
}

// The question is still asked once, but No must leave both lists and the clean-up button as they
// were before loading.
TEST_F(MainWindow, DesktopPromptNoLeavesListsEmpty)
{
    WriteFile("UADSystemProfile.txt", kProfile);
    prompts.yesNo = {false};
    TVantorelForm& f = CreateForm();
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(ListView_GetItemCount(f.LicList.Handle()), 0);
    EXPECT_EQ(ListView_GetItemCount(f.DemoList.Handle()), 0);
    EXPECT_FALSE(f.CleanEnabled());
}

// A directory carrying the profile's file name must not count as the profile at start-up.
TEST_F(MainWindow, FolderNamedLikeTheProfileRaisesNoPrompt)
{
    std::filesystem::create_directory(desktop_ / "UADSystemProfile.txt");
    CreateForm();
    EXPECT_TRUE(prompts.questions.empty());
}

TEST_F(MainWindow, LoadButtonCancelChangesNothingAndAMissingFileShowsTheError)
{
    TVantorelForm& f = CreateForm();
    // With `prompts.files` empty, the scripted open dialog returns nullopt, which the handler must
    // treat as Cancel. The dialog's settings are still recorded.
    f.LoadProfileBtnClick();  // cancelled: no answer scripted
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].title, "Open UADSystemProfile.txt");
    EXPECT_EQ(prompts.fileDialogs[0].initialFolder, desktop_);
    EXPECT_TRUE(prompts.errors.empty());

    // Through the button, so the error travels the application's error report.
    const auto missing = desktop_ / "gone.txt";
    // A path that was never written, so opening it fails after the dialog returns it.
    prompts.files = {missing};
    SendMessageW(f.LoadProfileBtn.hwnd, BM_CLICK, 0, 0);
    ASSERT_EQ(prompts.errors.size(), 1u);
    // `rfind` with a start position of 0 matches only at the front, so this checks the message
    // begins with the quoted path.
    EXPECT_EQ(prompts.errors[0].rfind("Cannot open file \"" + platform::PathToUtf8(missing) + "\". ", 0), 0u)
        << prompts.errors[0];
    // Strictly longer than the prefix, so some reason text must follow the path.
    EXPECT_GT(prompts.errors[0].size(), ("Cannot open file \"" + platform::PathToUtf8(missing) + "\". ").size());
    EXPECT_EQ(ListView_GetItemCount(f.LicList.Handle()), 0);
    EXPECT_FALSE(f.CleanEnabled());
}

TEST_F(MainWindow, LoadingASecondProfileReplacesTheFirst)
{
    TVantorelForm& f = CreateForm();
    // Both paths are queued; each click takes the front one. The second profile has one licensed
    // line with a plain newline ending.
    prompts.files = {WriteFile("first.txt", kProfile),
                     WriteFile("second.txt", "UAD Oxide Tape Recorder: Authorized\n")};
    f.LoadProfileBtnClick();
    f.LoadProfileBtnClick();
    EXPECT_EQ(ShownRows(f.LicList.Handle()), (std::vector<ShownRow>{{true, "UAD Oxide Tape Recorder"}}));
    // The demo list empties, so the second load replaces the first rather than merging into it.
    EXPECT_EQ(ListView_GetItemCount(f.DemoList.Handle()), 0);
    EXPECT_TRUE(f.CleanEnabled());
}

TEST_F(MainWindow, HeaderFooterAndColumnsAtStart)
{
    TVantorelForm& f = CreateForm();
    EXPECT_EQ(WindowTextOf(f.Handle()), "Vantorel");
    EXPECT_EQ(WindowTextOf(f.HeaderLabel), "V " VANTOREL_VERSION);
    RECT client;
    GetClientRect(f.Handle(), &client);
    // The client area starts at 1000 by 800, which the footer arithmetic below relies on.
    EXPECT_EQ(client.right, 1000);
    EXPECT_EQ(client.bottom, 800);

    const char* captions[3] = {
        "Search for VST3 plugins in: C:\\Program Files\\Common Files\\VST3\\Universal Audio",
        "Search for VST2 plugins in: C:\\Program Files\\Steinberg\\VSTPlugins\\Universal Audio",
        "Search for AAX plugins in: C:\\Program Files\\Common Files\\Avid\\Audio\\Plug-Ins\\Universal Audio"};
    // All five boxes start ticked, including the two hidden ones. Only the first three are
    // visible, and only those have their captions checked.
    for (int i = 0; i < 5; ++i) {
        const bool shown = i < 3;
        EXPECT_EQ(IsWindowVisible(f.PathBoxes[i]) != FALSE, shown) << i;
        EXPECT_EQ(IsWindowVisible(f.EditPathBtns[i].hwnd) != FALSE, shown) << i;
        EXPECT_EQ(SendMessageW(f.PathBoxes[i], BM_GETCHECK, 0, 0), BST_CHECKED) << i;
        if (shown) {
            EXPECT_EQ(WindowTextOf(f.PathBoxes[i]), captions[i]);
        }
    }
    EXPECT_EQ(f.FooterHeight(), 80);
    // Three rows of 22 below the footer's top margin of 8, the "..." button beside each box.
    const int footerTop = 800 - 80;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ChildRect(f.PathBoxes[i]).top, footerTop + 8 + 22 * i);
        EXPECT_EQ(ChildRect(f.EditPathBtns[i].hwnd).top, footerTop + 8 + 22 * i);
    }

    HWND header = ListView_GetHeader(f.LicList.Handle());
    wchar_t text[64] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    // Column 1 holds the plugin name; column 0 is the narrow 45-pixel column checked below.
    Header_GetItem(header, 1, &item);
    EXPECT_EQ(platform::Narrow(text), "Licensed Plugins to be kept");
    Header_GetItem(ListView_GetHeader(f.DemoList.Handle()), 1, &item);
    EXPECT_EQ(platform::Narrow(text), "Demo Plugins to be removed");
    EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 0), 45);
    EXPECT_EQ(ListView_GetColumnWidth(f.DemoList.Handle(), 0), 45);

    EXPECT_FALSE(f.CleanEnabled());
    // At start, Mono and Legacy are pressed and Filter is not.
    EXPECT_TRUE(f.MonoBtn.IsDown());
    EXPECT_TRUE(f.LegacyBtn.IsDown());
    EXPECT_FALSE(f.FilterBtn.IsDown());
}

TEST_F(MainWindow, ResizeKeepsTheListsHalvedAndTheLabelOnTheDemoEdge)
{
    TVantorelForm& f = CreateForm();
    RECT outer;
    GetWindowRect(f.Handle(), &outer);
    // An odd width leaves the licensed list as it was and widens the demo list by one pixel.
    for (const int width : {1400, 1401}) {
        SCOPED_TRACE(width);
        SetWindowPos(f.Handle(), nullptr, 0, 0, width, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
        PumpMessages();

        EXPECT_EQ(f.LicGridPanelWidth(), 700);
        const RECT lic = ChildRect(f.LicList.Handle());
        const RECT demo = ChildRect(f.DemoList.Handle());
        EXPECT_EQ(lic.right - lic.left, 700);
        EXPECT_EQ(demo.left, 706);  // the 6-wide splitter between them
        // The label sits 40 to the left of the demo list, at 666 when the list starts at 706.
        EXPECT_EQ(ChildRect(f.HeaderLabel).left, demo.left - 40);
        EXPECT_EQ(ChildRect(f.SelectAllDemoBtn.hwnd).left, demo.left);
        // Right-anchored buttons keep their distance from the right edge.
        RECT client;
        GetClientRect(f.Handle(), &client);
        EXPECT_EQ(demo.right, client.right);
        // In the 1000-wide client, Exit starts at 932, so 68 pixels separate it from the right
        // edge after any resize.
        EXPECT_EQ(client.right - ChildRect(f.ExitBtn.hwnd).left, 1000 - 932);
        // The name columns follow their lists, each 20 narrower.
        EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 1), 700 - 20);
        EXPECT_EQ(ListView_GetColumnWidth(f.DemoList.Handle(), 1), (demo.right - demo.left) - 20);
        EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 0), 45);
    }

    // A splitter drag moves the border, not the label; the next resize halves again.
    const int labelX = ChildRect(f.HeaderLabel).left;
    f.DragSplitterTo(400);
    EXPECT_EQ(ChildRect(f.LicList.Handle()).right, 400);
    // The name column follows the dragged width: 400 less the 20 inset.
    EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 1), 380);
    EXPECT_EQ(ChildRect(f.HeaderLabel).left, labelX);
    f.DragSplitterTo(5);
    EXPECT_EQ(ChildRect(f.LicList.Handle()).right, 20);  // the splitter's minimum size
    // Resizing to 1200 halves again to 600, discarding the dragged position.
    SetWindowPos(f.Handle(), nullptr, 0, 0, 1200, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    EXPECT_EQ(f.LicGridPanelWidth(), 600);
}

// The right-most column of a control, as shown on the screen, that differs from the band colour.
int RightmostInk(HWND control)
{
    RECT r;
    GetClientRect(control, &r);
    // The control's own DC reads the pixels as they are shown, not as the control would paint
    // them.
    HDC screen = GetDC(control);
    HDC copy = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(copy, bitmap);
    // The visible pixels are copied once into a memory bitmap, so the per-pixel reads below come
    // from the copy.
    BitBlt(copy, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    int found = -1;
    // Columns are scanned from the right. The inner `break` ends only the column, and the outer
    // condition stops once a column differs from `theme::kBand`. The result is -1 if every pixel
    // matches.
    for (int x = r.right - 1; x >= 0 && found < 0; --x)
        for (int y = 0; y < r.bottom; ++y)
            if (GetPixel(copy, x, y) != theme::kBand) {
                found = x;
                break;
            }
    // The old bitmap is selected back before the bitmap and DCs are freed.
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(control, screen);
    return found;
}

int TextWidth(HWND control, const wchar_t* text)
{
    HDC dc = GetDC(control);
    // The control's own font is selected, so the measured width matches how the control draws its
    // text.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

TEST_F(MainWindow, AnAmpersandInAFolderIsDrawnAsWrittenAndIsNoShortcut)
{
    TVantorelForm& f = CreateForm();
    HWND box = f.PathBoxes[0];
    // The two folders differ only by the "&". Each click on the "..." button takes the next one.
    prompts.folders = {std::filesystem::path(L"D:\\BassDrums\\Universal Audio"),
                       std::filesystem::path(L"D:\\Bass&Drums\\Universal Audio")};
    SendMessageW(f.EditPathBtns[0].hwnd, BM_CLICK, 0, 0);
    PumpMessages();
    const int without = RightmostInk(box);
    SendMessageW(f.EditPathBtns[0].hwnd, BM_CLICK, 0, 0);
    PumpMessages();
    const int with = RightmostInk(box);

    // The box's own text is the exact caption; on the screen the "&" takes its own room
    // instead of vanishing into an underlined "D".
    EXPECT_EQ(WindowTextOf(box), "Search for VST3 plugins in: D:\\Bass&Drums\\Universal Audio");
    ASSERT_GT(without, 0);
    // If "&" were read as a shortcut prefix, both captions would draw the same width and the
    // difference would be about 0. Here it must match the width of an "&" within 2 pixels.
    EXPECT_NEAR(with - without, TextWidth(box, L"&"), 2);

    // Neither Alt+D nor D toggles the box.
    for (const UINT key : {WM_SYSCHAR, WM_CHAR}) {
        // The message carries 'd' as its character. `IsDialogMessageW` handles shortcut keys for
        // the window, and the box, which starts ticked, must stay ticked.
        MSG msg{box, key, 'd', 0, 0, {}};
        IsDialogMessageW(f.Handle(), &msg);
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED) << key;
    }
    // The box still ticks and unticks by a click.
    SendMessageW(box, BM_CLICK, 0, 0);
    // A click still toggles the box, from ticked to unticked.
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// A plain test with no window: `LayOutMainWindow` is computed from a placement alone.
TEST(MainWindowLayout, EveryNumberFollowsTheDpi)
{
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        auto px = [dpi](int units) { return MulDiv(units, dpi, 96); };
        // The extra 101 pixels are not scaled, so right-anchored positions must move by exactly
        // 101 at any DPI.
        for (const int extra : {0, 101}) {  // the least window, and one a little wider
            MainWindowPlacement p;
            p.dpi = dpi;
            p.clientWidth = px(1000) + extra;
            p.clientHeight = px(800);
            // These three positions stand for what the last resize left. They are expected back
            // unscaled, as 510, 476 and 516, at both DPIs.
            p.licPanelWidth = 510;
            p.headerLabelX = 476;
            p.selectAllDemoX = 516;
            // Rows 3 and 4 are hidden, and their rectangles must come out empty.
            p.rowShown = {true, true, true, false, false};
            const MainWindowLayout l = LayOutMainWindow(p);

            EXPECT_EQ(l.header.bottom, px(60));
            // At 144 DPI with no extra, the footer top is 1200 - 120 = 1080, and the path rows
            // fall at 1092, 1125 and 1158.
            EXPECT_EQ(l.footer.top, p.clientHeight - px(80));
            // Three rows of 22 below the footer's top margin of 8; the AAX row stays inside.
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(l.pathBoxes[i].top, l.footer.top + px(8) + i * px(22)) << i;
                EXPECT_EQ(l.editPathButtons[i].top, l.pathBoxes[i].top) << i;
                EXPECT_EQ(l.editPathButtons[i].right, px(33)) << i;
                EXPECT_EQ(l.pathBoxes[i].left, px(33) + px(4)) << i;
            }
            EXPECT_LE(l.pathBoxes[2].bottom, p.clientHeight);
            EXPECT_TRUE(l.pathBoxes[3].Empty() && l.editPathButtons[4].Empty());

            // The lists fill the room between the bands, the splitter between them.
            EXPECT_EQ(l.licList.top, l.header.bottom);
            EXPECT_EQ(l.licList.bottom, l.footer.top);
            EXPECT_EQ(l.licList.right, 510);
            // The demo list begins one scaled splitter width past the licensed list: 519 at 144
            // DPI.
            EXPECT_EQ(l.demoList.left, 510 + px(6));
            EXPECT_EQ(l.demoList.right, p.clientWidth);
            EXPECT_EQ(l.keepColumnWidth, px(45));
            EXPECT_EQ(l.nameColumnInset, px(20));

            // Buttons: left-anchored at their place, right-anchored at their distance from the
            // right edge, the demo list's Reverse where the last resize put it.
            const RECT donate = l.Button(&TVantorelForm::DonateBtn);
            EXPECT_EQ(donate.left, px(4));
            EXPECT_EQ(donate.right - donate.left, px(75));
            const RECT filter = l.Button(&TVantorelForm::FilterBtn);
            // The scaled position plus the unscaled extra gives a constant distance from the right
            // edge.
            EXPECT_EQ(filter.left, px(806) + extra);
            EXPECT_EQ(filter.bottom - filter.top, px(51));
            const RECT exit = l.Button(&TVantorelForm::ExitBtn);
            EXPECT_EQ(exit.left, px(932) + extra);
            EXPECT_EQ(exit.top, px(30));
            EXPECT_EQ(l.Button(&TVantorelForm::SelectAllDemoBtn).left, 516);
            EXPECT_EQ(l.headerLabel.left, 476);
            EXPECT_EQ(l.headerLabel.right - l.headerLabel.left, px(80));
            EXPECT_EQ(l.headerLabel.bottom, px(26));
        }
    }

    // Before the first resize the layout's own positions hold.
    MainWindowPlacement first;
    // The DPI and the three resize positions are left at their defaults, so the layout supplies
    // 497, 362 and 457 itself.
    first.clientWidth = 1000;
    first.clientHeight = 800;
    const MainWindowLayout l = LayOutMainWindow(first);
    EXPECT_EQ(l.licList.right, 497);
    EXPECT_EQ(l.headerLabel.left, 362);
    EXPECT_EQ(l.Button(&TVantorelForm::SelectAllDemoBtn).left, 457);
}

// The layout's own scaling is portable; the window's fonts and frames scale with the system's
// MulDiv. The two must agree to the pixel, or controls drift against their text.
TEST(MainWindowLayout, ScalesAsTheSystemDoes)
{
    // Every unit value from -100 to 1200, negatives included, is compared at each DPI, so rounding
    // must agree everywhere. For example, 7 units at 120 DPI is 8.75 and must give 9.
    for (const int dpi : {72, 96, 120, 144, 168, 192, 240, 288})
        for (int units = -100; units <= 1200; ++units)
            ASSERT_EQ(main_window::Scaled(units, dpi), MulDiv(units, dpi, 96)) << units << " at " << dpi;
}

TEST_F(MainWindow, FollowsAChangeOfDpi)
{
    TVantorelForm& f = CreateForm();
    auto changeTo = [&f](int dpi) {
        RECT outer;
        GetWindowRect(f.Handle(), &outer);
        // The suggested client size is scaled, then `AdjustWindowRectEx` turns it into an outer
        // rectangle, which is moved so the window's top-left corner stays put.
        RECT suggested{0, 0, MulDiv(1000, dpi, 96), MulDiv(800, dpi, 96)};
        AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongW(f.Handle(), GWL_STYLE)), FALSE,
                           WS_EX_CONTROLPARENT);
        OffsetRect(&suggested, outer.left - suggested.left, outer.top - suggested.top);
        // The window receives the same DPI on both axes, with the suggested rectangle passed by
        // pointer.
        SendMessageW(f.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        PumpMessages();
    };
    auto font = [](HWND control) { return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)); };
    // The window goes to 144 DPI and back to 96, so the return must restore every size and font.
    for (const int dpi : {144, 96}) {
        SCOPED_TRACE(dpi);
        auto px = [dpi](int units) { return MulDiv(units, dpi, 96); };
        changeTo(dpi);
        EXPECT_EQ(f.Dpi(), dpi);
        RECT client;
        GetClientRect(f.Handle(), &client);

        EXPECT_EQ(f.FooterHeight(), px(80));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ChildRect(f.PathBoxes[i]).top, client.bottom - px(80) + px(8) + i * px(22)) << i;
        EXPECT_LE(ChildRect(f.PathBoxes[2]).bottom, client.bottom);
        EXPECT_EQ(ChildRect(f.LicList.Handle()).top, px(60));
        EXPECT_EQ(ChildRect(f.DonateBtn.hwnd).right, px(4) + px(75));
        // At 144 DPI, the distance from Exit to the right edge is 1500 - 1398 = 102.
        EXPECT_EQ(client.right - ChildRect(f.ExitBtn.hwnd).left, px(1000) - px(932));
        for (const TStringGrid* grid : {&f.LicList, &f.DemoList}) {
            const RECT r = ChildRect(grid->Handle());
            EXPECT_EQ(ListView_GetColumnWidth(grid->Handle(), 0), px(45));
            EXPECT_EQ(ListView_GetColumnWidth(grid->Handle(), 1), (r.right - r.left) - px(20));
            // Fonts are compared by handle, so `theme::FontAt` must return the same handle for the
            // same DPI and kind.
            EXPECT_EQ(font(grid->Handle()), theme::FontAt(dpi, theme::FontKind::Normal));
        }
        EXPECT_EQ(font(f.AboutBtn.hwnd), theme::FontAt(dpi, theme::FontKind::Normal));
        EXPECT_EQ(font(f.SelectAllDemoBtn.hwnd), theme::FontAt(dpi, theme::FontKind::Bold));
        EXPECT_EQ(font(f.HeaderLabel), theme::FontAt(dpi, theme::FontKind::Header));
        EXPECT_EQ(font(f.PathBoxes[0]), theme::FontAt(dpi, theme::FontKind::Normal));
        EXPECT_EQ(font(f.EditPathBtns[0].hwnd), theme::FontAt(dpi, theme::FontKind::Normal));
    }
}

TEST_F(MainWindow, ExitClosesTheWindowWithoutAQuestion)
{
    TVantorelForm& f = CreateForm();
    SendMessageW(f.ExitBtn.hwnd, BM_CLICK, 0, 0);
    // After Exit, the form's handle must read null, since the window is gone.
    EXPECT_EQ(f.Handle(), nullptr);
    EXPECT_TRUE(prompts.questions.empty());
    // The event loop is asked to end, with exit code 0.
    MSG msg;
    // The filter admits only `WM_QUIT`, and `PM_REMOVE` takes it off the thread's queue.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
}  // namespace vantorel::testing
