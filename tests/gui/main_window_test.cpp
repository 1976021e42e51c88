// The main window on the test display: start-up, the Desktop prompt, loading a profile,
// the layout and its resize rule, read back from the real controls.
#include "tests/gui/gui_fixture.h"

namespace vantorel::testing {
namespace {

const std::string kProfile =
    "UAD System Profile\r\n"
    "UAD Pultec Passive EQ Collection: Authorized\r\n"
    "UAD Neve 1073 Legacy EQ: Authorized for all devices\r\n"
    "UAD Neve 1073 Preamp and EQ Collection: Demo not started\r\n"
    "UAD 4K Buss Compressor: Demo expired\r\n";

const std::vector<ShownRow> kLicensedRows = {{true, "UAD Neve 1073 Legacy EQ"},
                                             {true, "UAD Pultec Passive EQ Collection"}};
const std::vector<ShownRow> kDemoRows = {{false, "UAD 4K Buss Compressor"},
                                         {false, "UAD Neve 1073 Preamp and EQ Collection"}};

using MainWindow = GuiTest;

TEST_F(MainWindow, DesktopPromptYesFillsBothListsAndEnablesCleanUp)
{
    WriteFile("UADSystemProfile.txt", kProfile);
    prompts.yesNo = {true};
    TVantorelForm& f = CreateForm();

    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], "UADSystemProfile.txt found on Desktop.\nDo you want it to be loaded?");
    EXPECT_EQ(ShownRows(f.LicList.Handle()), kLicensedRows);
    EXPECT_EQ(ShownRows(f.DemoList.Handle()), kDemoRows);
    EXPECT_TRUE(f.CleanEnabled());
    EXPECT_EQ(f.FOriginalLicData.size(), 2u);  // captured for the filter
    EXPECT_EQ(f.FOriginalDemoData.size(), 2u);
    EXPECT_TRUE(prompts.errors.empty());
}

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

TEST_F(MainWindow, FolderNamedLikeTheProfileRaisesNoPrompt)
{
    std::filesystem::create_directory(desktop_ / "UADSystemProfile.txt");
    CreateForm();
    EXPECT_TRUE(prompts.questions.empty());
}

TEST_F(MainWindow, LoadButtonCancelChangesNothingAndAMissingFileShowsTheError)
{
    TVantorelForm& f = CreateForm();
    f.LoadProfileBtnClick();  // cancelled: no answer scripted
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].title, "Open UADSystemProfile.txt");
    EXPECT_EQ(prompts.fileDialogs[0].initialFolder, desktop_);
    EXPECT_TRUE(prompts.errors.empty());

    // Through the button, so the error travels the application's error report.
    const auto missing = desktop_ / "gone.txt";
    prompts.files = {missing};
    SendMessageW(f.LoadProfileBtn.hwnd, BM_CLICK, 0, 0);
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0].rfind("Cannot open file \"" + platform::PathToUtf8(missing) + "\". ", 0), 0u)
        << prompts.errors[0];
    EXPECT_GT(prompts.errors[0].size(), ("Cannot open file \"" + platform::PathToUtf8(missing) + "\". ").size());
    EXPECT_EQ(ListView_GetItemCount(f.LicList.Handle()), 0);
    EXPECT_FALSE(f.CleanEnabled());
}

TEST_F(MainWindow, LoadingASecondProfileReplacesTheFirst)
{
    TVantorelForm& f = CreateForm();
    prompts.files = {WriteFile("first.txt", kProfile),
                     WriteFile("second.txt", "UAD Oxide Tape Recorder: Authorized\n")};
    f.LoadProfileBtnClick();
    f.LoadProfileBtnClick();
    EXPECT_EQ(ShownRows(f.LicList.Handle()), (std::vector<ShownRow>{{true, "UAD Oxide Tape Recorder"}}));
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
    EXPECT_EQ(client.right, 1000);
    EXPECT_EQ(client.bottom, 800);

    const char* captions[3] = {
        "Search for VST3 plugins in: C:\\Program Files\\Common Files\\VST3\\Universal Audio",
        "Search for VST2 plugins in: C:\\Program Files\\Steinberg\\VSTPlugins\\Universal Audio",
        "Search for AAX plugins in: C:\\Program Files\\Common Files\\Avid\\Audio\\Plug-Ins\\Universal Audio"};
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
    Header_GetItem(header, 1, &item);
    EXPECT_EQ(platform::Narrow(text), "Licensed Plugins to be kept");
    Header_GetItem(ListView_GetHeader(f.DemoList.Handle()), 1, &item);
    EXPECT_EQ(platform::Narrow(text), "Demo Plugins to be removed");
    EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 0), 45);
    EXPECT_EQ(ListView_GetColumnWidth(f.DemoList.Handle(), 0), 45);

    EXPECT_FALSE(f.CleanEnabled());
    EXPECT_TRUE(f.MonoBtn.IsDown());
    EXPECT_TRUE(f.LegacyBtn.IsDown());
    EXPECT_FALSE(f.FilterBtn.IsDown());
}

TEST_F(MainWindow, ResizeKeepsTheListsHalvedAndTheLabelOnTheDemoEdge)
{
    TVantorelForm& f = CreateForm();
    RECT outer;
    GetWindowRect(f.Handle(), &outer);
    SetWindowPos(f.Handle(), nullptr, 0, 0, 1400, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();

    EXPECT_EQ(f.LicGridPanelWidth(), 700);
    const RECT lic = ChildRect(f.LicList.Handle());
    const RECT demo = ChildRect(f.DemoList.Handle());
    EXPECT_EQ(lic.right - lic.left, 700);
    EXPECT_EQ(demo.left, 706);  // the 6-wide splitter between them
    EXPECT_EQ(ChildRect(f.HeaderLabel).left, demo.left - 40);
    EXPECT_EQ(ChildRect(f.SelectAllDemoBtn.hwnd).left, demo.left);
    // Right-anchored buttons keep their distance from the right edge.
    RECT client;
    GetClientRect(f.Handle(), &client);
    EXPECT_EQ(client.right - ChildRect(f.ExitBtn.hwnd).left, 1000 - 932);
    // The name columns follow their lists.
    EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 1), 700 - 20);
    EXPECT_EQ(ListView_GetColumnWidth(f.DemoList.Handle(), 1), (demo.right - demo.left) - 20);
    EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 0), 45);

    // A splitter drag moves the border, not the label; the next resize halves again.
    const int labelX = ChildRect(f.HeaderLabel).left;
    f.DragSplitterTo(400);
    EXPECT_EQ(ChildRect(f.LicList.Handle()).right, 400);
    EXPECT_EQ(ListView_GetColumnWidth(f.LicList.Handle(), 1), 380);
    EXPECT_EQ(ChildRect(f.HeaderLabel).left, labelX);
    f.DragSplitterTo(5);
    EXPECT_EQ(ChildRect(f.LicList.Handle()).right, 20);  // the splitter's minimum size
    SetWindowPos(f.Handle(), nullptr, 0, 0, 1200, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    EXPECT_EQ(f.LicGridPanelWidth(), 600);
}

TEST_F(MainWindow, ExitClosesTheWindowWithoutAQuestion)
{
    TVantorelForm& f = CreateForm();
    SendMessageW(f.ExitBtn.hwnd, BM_CLICK, 0, 0);
    EXPECT_EQ(f.Handle(), nullptr);
    EXPECT_TRUE(prompts.questions.empty());
    // The event loop is asked to end, with exit code 0.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
}  // namespace vantorel::testing
