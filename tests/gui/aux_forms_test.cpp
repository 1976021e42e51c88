// The About, Help and Donate windows on the test display: frames, layout, fonts and texts read
// back from the real windows; the version in the About title; the web links; the help text;
// showing modally and closing through the button, Enter or Esc; the pictures and colours as drawn.
#include "tests/gui/gui_fixture.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace vantorel::testing {
namespace {

const std::vector<std::string> kExpectedHelp = {
    "Please note that Google Analytics\u00AE is used for tracking to determine the number and Location of "
    "Users.",
    "",
    "To use the Vantorel properly, you need to export the \"SystemProfile.txt\" from UAD-Control Panel.",
    "",
    "Just go to Control Panel's top-left corner and click on the menu icon, then choose \"System Info\" "
    "and then click on the button \"Save Detailed System Profile\" at the bottom of the window.",
    "",
    "Save the file to your desktop. When you open the \"Vantorel\", it will automatically prompt you to "
    "find the file and loads the file from your desktop. Otherwise, you can click on the \"Load "
    "SystemProfile.txt\" button to do this manually.",
    "",
    "Then click on the \"Clean up Plugins\" button to remove all unlicensed Plugins and put them in a "
    "folder called \"UAD Removed Plugins\" on your desktop.",
    "",
    "By clicking on the Plug-in folder paths, you can change the folders, where your UAD plugins are "
    "installed. Please don't forget to choose \"Universal Audio\" as the last folder in your path.",
    "",
    "Please note, that you have to \"Save Detailed System Profile\", every time you purchase a new Plugin "
    "or change your Licenses.",
    "",
    "You also have to run the application, every time you install an update of UAD Plugins. You can use "
    "the buit-in button to download the latest software version.",
    "",
    "Use \"Save Config\" and \"Load Config\" to save and reload your choosen chosen list of plugins to be "
    "kept or removed. Use \"Legacy\" to remove or keep legacy plugins.",
    "",
    "Use \"Filter\" to search for specific plugins.",
};

const std::string kDonateText =
    "Please use the QR-Code or the link below to donate.\r\n"
    "Your donation will help this project to survive and to be maintaned in the future.\r\n"
    "Many thanks for your donation.";

// --- Running a modal window -------------------------------------------------------------------

// A thread timer fires inside the modal window's own message loop. Once the window shows, it
// runs the test's steps there, one per tick: a timer message comes only when the queue holds no
// other, so what one step posted (keys, clicks) has gone through the loop before the next.
// If the steps did not close the window, it closes it and the test fails.
struct ModalScript {
    TToolForm* form;
    std::vector<std::function<void()>> steps;
    // Steps wait until this holds, for at most kSettleTicks ticks; then they run all the same.
    std::function<bool()> settled;
    std::size_t next = 0;
    int ticksWaited = 0;
    int ticksAfter = 0;
    bool forced = false;
};
constexpr int kSettleTicks = 100;
ModalScript* g_script = nullptr;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    ModalScript& s = *g_script;
    if (!s.form->IsShowing() || !IsWindowVisible(s.form->Handle())) return;
    if (s.next < s.steps.size()) {
        if (s.settled && !s.settled() && ++s.ticksWaited < kSettleTicks) return;
        s.steps[s.next++]();
    } else if (++s.ticksAfter > 60) {
        s.forced = true;
        s.form->Close();
    }
}

// Calls open(), which shows form modally, and runs the steps while it shows.
void RunModal(TToolForm& form, const std::function<void()>& open, std::vector<std::function<void()>> steps,
              std::function<bool()> settled = nullptr)
{
    ModalScript script{&form, std::move(steps), std::move(settled)};
    g_script = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, Tick);
    open();
    KillTimer(nullptr, timer);
    g_script = nullptr;
    EXPECT_EQ(script.next, script.steps.size()) << "the window closed before its last step, or never showed";
    EXPECT_FALSE(script.forced) << "the window did not close";
}

void RunModal(TToolForm& form, const std::function<void()>& open, std::function<void()> step,
              std::function<bool()> settled = nullptr)
{
    RunModal(form, open, std::vector<std::function<void()>>{std::move(step)}, std::move(settled));
}

// A key as the keyboard delivers it, through the modal loop's dialog navigation.
void PressKey(HWND target, UINT vk)
{
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
}

// --- Reading the windows back -----------------------------------------------------------------

SIZE ClientSize(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    return {r.right, r.bottom};
}

LOGFONTW FontOf(HWND control)
{
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(lf), &lf);
    return lf;
}

// The size the control's text takes in its font, in one line or wrapped at the control's width.
SIZE TextExtent(HWND control, bool wrap)
{
    const std::wstring text = platform::Widen(WindowTextOf(control));
    RECT r;
    GetClientRect(control, &r);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {r.right - r.left, r.bottom - r.top};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

// The window's client area as it is drawn on the screen.
struct Shot {
    int w = 0, h = 0;
    std::vector<COLORREF> px;
    [[nodiscard]] COLORREF At(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    [[nodiscard]] int Count(const RECT& r, const std::function<bool(COLORREF)>& match) const
    {
        int n = 0;
        for (int y = std::max(0L, r.top); y < std::min<LONG>(h, r.bottom); ++y)
            for (int x = std::max(0L, r.left); x < std::min<LONG>(w, r.right); ++x) n += match(At(x, y)) ? 1 : 0;
        return n;
    }
    [[nodiscard]] int Count(const RECT& r, COLORREF c) const
    {
        return Count(r, [c](COLORREF p) { return p == c; });
    }
};

Shot Capture(HWND hwnd)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const SIZE size = ClientSize(hwnd);
    Shot shot{size.cx, size.cy, {}};
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(bi.bmiHeader), size.cx, -size.cy, 1, 32, BI_RGB};
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(window, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, size.cx, size.cy, window, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const BYTE*>(bits);
    for (int i = 0; i < size.cx * size.cy; ++i) shot.px.push_back(RGB(p[i * 4 + 2], p[i * 4 + 1], p[i * 4]));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return shot;
}

// --- The fixture ------------------------------------------------------------------------------

// The main window and the three small windows, created in the program's order.
class AuxForms : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        CreateForm();
        about = std::make_unique<TAboutForm>();
        donate = std::make_unique<TDonateForm>();
        help = std::make_unique<THelpForm>();
        AboutForm = about.get();
        DonateForm = donate.get();
        HelpForm = help.get();
    }
    void TearDown() override
    {
        AboutForm = nullptr;
        DonateForm = nullptr;
        HelpForm = nullptr;
        about.reset();
        donate.reset();
        help.reset();
        GuiTest::TearDown();
    }

    int S(int units) const { return theme::Scale(about->Handle(), units); }

    std::unique_ptr<TAboutForm> about;
    std::unique_ptr<TDonateForm> donate;
    std::unique_ptr<THelpForm> help;
};

// --- Frames and layout ------------------------------------------------------------------------

TEST_F(AuxForms, ToolWindowsOnTopWithoutTitleBarButtons)
{
    struct Row {
        HWND hwnd;
        const char* caption;
        int w, h;
    };
    for (const Row& r : {Row{about->Handle(), "About Vantorel", 300, 200}, Row{help->Handle(), "Help", 665, 516},
                         Row{donate->Handle(), "Donate", 480, 340}}) {
        SCOPED_TRACE(r.caption);
        EXPECT_EQ(WindowTextOf(r.hwnd), r.caption);
        const SIZE client = ClientSize(r.hwnd);
        EXPECT_EQ(client.cx, S(r.w));
        EXPECT_EQ(client.cy, S(r.h));
        const auto style = static_cast<DWORD>(GetWindowLongW(r.hwnd, GWL_STYLE));
        const auto ex = static_cast<DWORD>(GetWindowLongW(r.hwnd, GWL_EXSTYLE));
        EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
        EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
        EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
        EXPECT_TRUE(ex & WS_EX_TOPMOST);
        EXPECT_FALSE(IsWindowVisible(r.hwnd));  // created hidden, shown only modally
    }
}

TEST_F(AuxForms, ControlsStandWhereTheLayoutPutsThemInTheirFonts)
{
    struct Row {
        HWND hwnd;
        const char* name;
        int x, y, w, h;
        int fontPx;  // 0: the normal 12; -1: a picture, no text
        bool bold;
        bool oneLine;  // must show its whole text on one line
    };
    const Row rows[] = {
        {about->OKBtn, "OKBtn", 112, 170, 80, 22, 0, false, true},
        {about->MakerLogoImage, "MakerLogoImage", 8, 8, 89, 65, -1, false, false},
        {about->VantorelImage, "VantorelImage", 219, 8, 73, 65, -1, false, false},
        {about->Label1, "Label1", 8, 70, 284, 32, 20, true, true},
        {about->Label2, "Label2", 8, 102, 284, 20, 0, true, true},
        {about->Label3, "Label3", 8, 118, 284, 20, 0, true, true},
        {about->LinkLabel, "LinkLabel", 8, 140, 284, 20, 0, true, true},
        {help->CloseBtn, "Help CloseBtn", 248, 478, 161, 30, 0, false, true},
        {help->HelpText, "HelpText", 24, 25, 633, 445, 0, false, false},
        {donate->DonateURL, "DonateURL", 10, 269, 462, 25, 0, true, true},
        {donate->QRImage, "QRImage", 160, 104, 161, 157, -1, false, false},
        {donate->DonateLabel, "DonateLabel", 24, 16, 433, 64, 0, true, false},
        {donate->CloseBtn, "Donate CloseBtn", 160, 302, 161, 30, 0, false, true},
    };
    about->AddVersionOnce(TVantorelUnit::AppVersion);  // the longest the title gets
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const RECT rc = ChildRect(r.hwnd);
        EXPECT_EQ(rc.left, S(r.x));
        EXPECT_EQ(rc.top, S(r.y));
        EXPECT_EQ(rc.right - rc.left, S(r.w));
        EXPECT_EQ(rc.bottom - rc.top, S(r.h));
        if (r.fontPx >= 0) {
            const LOGFONTW lf = FontOf(r.hwnd);
            EXPECT_EQ(lf.lfHeight, -S(r.fontPx ? r.fontPx : 12));
            EXPECT_EQ(lf.lfWeight >= FW_BOLD, r.bold);
        }
        if (r.oneLine) {
            EXPECT_LE(TextExtent(r.hwnd, false).cx, rc.right - rc.left) << WindowTextOf(r.hwnd);
        }
        const auto style = static_cast<DWORD>(GetWindowLongW(r.hwnd, GWL_STYLE));
        if (r.hwnd == about->Label1 || r.hwnd == about->Label2 || r.hwnd == about->Label3) {
            EXPECT_EQ(style & (SS_TYPEMASK | SS_ELLIPSISMASK), static_cast<DWORD>(SS_CENTER));
        }
    }
    // The Donate label's three lines, wrapped at its width, all within its height.
    EXPECT_LE(TextExtent(donate->DonateLabel, true).cy, S(64));

    // The Tab order: from the button that has the focus at opening to the link and back.
    EXPECT_EQ(GetNextDlgTabItem(about->Handle(), about->OKBtn, FALSE), about->LinkLabel);
    EXPECT_EQ(GetNextDlgTabItem(about->Handle(), about->LinkLabel, FALSE), about->OKBtn);
    EXPECT_EQ(GetNextDlgTabItem(help->Handle(), help->CloseBtn, FALSE), help->HelpText);
    EXPECT_EQ(GetNextDlgTabItem(help->Handle(), help->HelpText, FALSE), help->CloseBtn);
    EXPECT_EQ(GetNextDlgTabItem(donate->Handle(), donate->CloseBtn, FALSE), donate->DonateURL);
    EXPECT_EQ(GetNextDlgTabItem(donate->Handle(), donate->DonateURL, FALSE), donate->CloseBtn);
}

// --- Texts and links --------------------------------------------------------------------------

TEST_F(AuxForms, AboutOpenedTwiceShowsTheVersionOnce)
{
    EXPECT_EQ(WindowTextOf(about->Label1), "Vantorel");
    std::vector<std::string> shown;
    auto readAndClose = [&] {
        shown.push_back(WindowTextOf(about->Label1));
        SendMessageW(about->OKBtn, BM_CLICK, 0, 0);
    };
    RunModal(*about, [&] { form->AboutBtnClick(); }, readAndClose);
    RunModal(*about, [&] { form->AboutBtnClick(); }, readAndClose);
    const std::string caption = std::string("Vantorel ") + VANTOREL_VERSION;
    EXPECT_EQ(shown, (std::vector<std::string>{caption, caption}));
    EXPECT_EQ(WindowTextOf(about->Label1), caption);
}

TEST_F(AuxForms, LinksOpenTheFixedSiteAndTheDonateLabelsOwnText)
{
    // The About link shows the host, and opens the fixed secure address of that site.
    EXPECT_EQ(WindowTextOf(about->LinkLabel), kSiteHost);
    const std::string site = kSiteUrl;
    EXPECT_EQ(site.rfind("https://" + std::string(kSiteHost), 0), 0u) << site;
    SendMessageW(about->LinkLabel, BM_CLICK, 0, 0);
    EXPECT_EQ(prompts.urls, std::vector<std::string>{site});

    // The Donate link opens exactly what it shows, also after its text changed.
    EXPECT_EQ(WindowTextOf(donate->DonateLabel), kDonateText);
    EXPECT_EQ(WindowTextOf(donate->DonateURL), kDonateUrl);
    SendMessageW(donate->DonateURL, BM_CLICK, 0, 0);
    SetWindowTextW(donate->DonateURL, L"https://example.org/give?to=vantorel&amount=5");
    SendMessageW(donate->DonateURL, BM_CLICK, 0, 0);
    EXPECT_EQ(prompts.urls, (std::vector<std::string>{site, kDonateUrl, "https://example.org/give?to=vantorel&amount=5"}));
}

TEST_F(AuxForms, KeyboardFollowsALinkWithEnterOrSpaceAndEnterOnTheButtonCloses)
{
    const std::vector<std::string> once{kDonateUrl}, twice{kDonateUrl, kDonateUrl};
    RunModal(*donate, [&] { form->DonateBtnClick(); },
             {[&] {
                  EXPECT_EQ(GetFocus(), donate->CloseBtn);
                  PressKey(donate->CloseBtn, VK_TAB);
              },
              [&] {
                  EXPECT_EQ(GetFocus(), donate->DonateURL);
                  PressKey(donate->DonateURL, VK_RETURN);
              },
              [&] {
                  EXPECT_EQ(prompts.urls, once);
                  PressKey(donate->DonateURL, VK_SPACE);
              },
              [&] {
                  EXPECT_EQ(prompts.urls, twice);
                  PressKey(donate->DonateURL, VK_TAB);
              },
              [&] {
                  EXPECT_EQ(GetFocus(), donate->CloseBtn);
                  PressKey(donate->CloseBtn, VK_RETURN);
              }});
    EXPECT_EQ(prompts.urls, twice);
}

TEST_F(AuxForms, HelpTextHasItsNineteenLinesWrappedAndEditable)
{
    EXPECT_EQ(Lines(WindowTextOf(help->HelpText)), kExpectedHelp);
    const auto style = static_cast<DWORD>(GetWindowLongW(help->HelpText, GWL_STYLE));
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & ES_READONLY);
    EXPECT_FALSE(style & (ES_AUTOHSCROLL | WS_HSCROLL));  // wrapped at the box's width
    // Wrapping made more rows than lines.
    EXPECT_GT(SendMessageW(help->HelpText, EM_GETLINECOUNT, 0, 0), 19);
}

// --- Showing and closing ----------------------------------------------------------------------

TEST_F(AuxForms, ShownModallyCentredAndHiddenNotDestroyedByButtonEnterOrEsc)
{
    enum class Closer { Button, Enter, Esc, EscInText };
    struct Row {
        TToolForm* form;
        std::function<void()> open;
        HWND button;
        Closer closer;
        const char* name;
    };
    const Row rows[] = {
        {about.get(), [&] { form->AboutBtnClick(); }, about->OKBtn, Closer::Button, "About, OK"},
        {about.get(), [&] { form->AboutBtnClick(); }, about->OKBtn, Closer::Esc, "About, Esc"},
        {help.get(), [&] { form->HelpBtnClick(); }, help->CloseBtn, Closer::Button, "Help, Close"},
        {help.get(), [&] { form->HelpBtnClick(); }, help->CloseBtn, Closer::Enter, "Help, Enter"},
        {help.get(), [&] { form->HelpBtnClick(); }, help->CloseBtn, Closer::EscInText, "Help, Esc in the text"},
        {donate.get(), [&] { form->DonateBtnClick(); }, donate->CloseBtn, Closer::Button, "Donate, Close"},
        {donate.get(), [&] { form->DonateBtnClick(); }, donate->CloseBtn, Closer::Esc, "Donate, Esc"},
    };
    const HWND main = form->Handle();
    // Twice the distance between the two windows' centres, across and down.
    const auto offCentre = [main](HWND hwnd) {
        RECT m, f;
        GetWindowRect(main, &m);
        GetWindowRect(hwnd, &f);
        return std::make_pair(std::abs((m.left + m.right) - (f.left + f.right)),
                              std::abs((m.top + m.bottom) - (f.top + f.bottom)));
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const HWND hwnd = r.form->Handle();
        // Under Wine the window manager places and focuses a window the first time it shows and
        // reports that some time later, after the window centred itself again; with other
        // windows on the display the first tick can come before those reports have arrived.
        const auto settled = [&] {
            const auto [across, down] = offCentre(hwnd);
            return across <= 2 && down <= 2 && GetFocus() == r.button;
        };
        RunModal(*r.form, r.open, [&] {
            EXPECT_TRUE(IsWindowVisible(hwnd));
            EXPECT_FALSE(IsWindowEnabled(main));  // modal
            EXPECT_EQ(GetWindow(hwnd, GW_OWNER), main);
            EXPECT_EQ(GetFocus(), r.button);
            const auto [across, down] = offCentre(hwnd);
            EXPECT_LE(across, 2);
            EXPECT_LE(down, 2);
            switch (r.closer) {
            case Closer::Button: SendMessageW(r.button, BM_CLICK, 0, 0); break;
            case Closer::Enter: PressKey(r.button, VK_RETURN); break;
            case Closer::Esc: PressKey(r.button, VK_ESCAPE); break;
            case Closer::EscInText:
                SetFocus(help->HelpText);
                PressKey(help->HelpText, VK_ESCAPE);
                break;
            }
        }, settled);
        EXPECT_TRUE(IsWindow(hwnd));
        EXPECT_FALSE(IsWindowVisible(hwnd));
        EXPECT_FALSE(r.form->IsShowing());
        EXPECT_TRUE(IsWindowEnabled(main));
    }
    EXPECT_TRUE(prompts.urls.empty());
}

TEST_F(AuxForms, TypedHelpTextLastsAcrossOpenings)
{
    const std::string original = WindowTextOf(help->HelpText);
    RunModal(*help, [&] { form->HelpBtnClick(); }, [&] {
        SetFocus(help->HelpText);
        const auto end = static_cast<WPARAM>(GetWindowTextLengthW(help->HelpText));
        SendMessageW(help->HelpText, EM_SETSEL, end, end);
        for (wchar_t c : std::wstring(L"\rMy note")) SendMessageW(help->HelpText, WM_CHAR, c, 1);
        PressKey(help->HelpText, VK_ESCAPE);
    });
    std::string second;
    RunModal(*help, [&] { form->HelpBtnClick(); }, [&] {
        second = WindowTextOf(help->HelpText);
        SendMessageW(help->CloseBtn, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(second, original + "\r\nMy note");
    EXPECT_EQ(WindowTextOf(help->HelpText), original + "\r\nMy note");
}

// --- Pictures and colours as drawn ------------------------------------------------------------

TEST_F(AuxForms, PicturesFitTheirBoxesOverTheWindowColourAndTextsHaveTheirColours)
{
    const COLORREF green = RGB(60, 179, 113);  // both logos use the licensed list's green
    RunModal(*about, [&] { form->AboutBtnClick(); }, [&] {
        const Shot shot = Capture(about->Handle());
        const RECT app = ChildRect(about->VantorelImage), maker = ChildRect(about->MakerLogoImage);
        // The application logo is square: it fills the box's height, centred, with its
        // transparent corners and the margins beside it in the window's colour.
        EXPECT_GT(shot.Count(app, green), 100);
        EXPECT_EQ(shot.At(app.left, app.top), theme::kWindow);
        EXPECT_EQ(shot.At(app.left + 2, app.top + 2 + 1), theme::kWindow);  // left margin
        EXPECT_NE(shot.At((app.left + app.right) / 2, app.top + S(1)), theme::kWindow);  // top edge of the logo
        // The maker's logo is wide: it fills the box's width, with window colour above and below.
        EXPECT_GT(shot.Count(maker, green), 50);
        EXPECT_EQ(shot.Count({maker.left, maker.top, maker.right, maker.top + S(5)}, theme::kWindow), S(89) * S(5));
        EXPECT_EQ(shot.Count({maker.left, maker.bottom - S(5), maker.right, maker.bottom}, theme::kWindow),
                  S(89) * S(5));
        // The title in the text colour.
        EXPECT_GT(shot.Count(ChildRect(about->Label1), theme::kText), 50);
        SendMessageW(about->OKBtn, BM_CLICK, 0, 0);
    });
    RunModal(*donate, [&] { form->DonateBtnClick(); }, [&] {
        const Shot shot = Capture(donate->Handle());
        const RECT qr = ChildRect(donate->QRImage);
        // The QR code: black modules on white, square, filling the box's height.
        EXPECT_GT(shot.Count(qr, RGB(0, 0, 0)), 2000);
        EXPECT_GT(shot.Count(qr, RGB(255, 255, 255)), 2000);
        EXPECT_EQ(shot.At(qr.left + (qr.right - qr.left) / 2, qr.top), RGB(255, 255, 255));
        EXPECT_EQ(shot.At(qr.left, qr.top), theme::kWindow);
        // Both Donate texts in antique white.
        EXPECT_GT(shot.Count(ChildRect(donate->DonateLabel), theme::kAntiqueWhite), 200);
        EXPECT_GT(shot.Count(ChildRect(donate->DonateURL), theme::kAntiqueWhite), 50);
        SendMessageW(donate->CloseBtn, BM_CLICK, 0, 0);
    });
}

}  // namespace
}  // namespace vantorel::testing
