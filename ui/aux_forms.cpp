#include "ui/aux_forms.h"

#include "app/data_module.h"
#include "platform/platform.h"
#include "ui/theme.h"

#ifndef VANTOREL_SITE_URL
#define VANTOREL_SITE_URL "https://vantorel.org"
#endif
#ifndef VANTOREL_SITE_HOST
#define VANTOREL_SITE_HOST "vantorel.org"
#endif
#ifndef VANTOREL_DONATE_URL
#define VANTOREL_DONATE_URL "https://vantorel.org/donate"
#endif

namespace vantorel {

const char* const kSiteUrl = VANTOREL_SITE_URL;
const char* const kSiteHost = VANTOREL_SITE_HOST;
const char* const kDonateUrl = VANTOREL_DONATE_URL;

TAboutForm* AboutForm = nullptr;
THelpForm* HelpForm = nullptr;
TDonateForm* DonateForm = nullptr;

const wchar_t* const kHelpLines[19] = {
    L"Please note that Google Analytics\u00AE is used for tracking to determine the number and Location of Users.",
    L"",
    L"To use the Vantorel properly, you need to export the \"SystemProfile.txt\" from UAD-Control Panel.",
    L"",
    L"Just go to Control Panel's top-left corner and click on the menu icon, then choose \"System Info\" and then "
    L"click on the button \"Save Detailed System Profile\" at the bottom of the window.",
    L"",
    L"Save the file to your desktop. When you open the \"Vantorel\", it will automatically prompt you to find the "
    L"file and loads the file from your desktop. Otherwise, you can click on the \"Load SystemProfile.txt\" button "
    L"to do this manually.",
    L"",
    L"Then click on the \"Clean up Plugins\" button to remove all unlicensed Plugins and put them in a folder called "
    L"\"UAD Removed Plugins\" on your desktop.",
    L"",
    L"By clicking on the Plug-in folder paths, you can change the folders, where your UAD plugins are installed. "
    L"Please don't forget to choose \"Universal Audio\" as the last folder in your path.",
    L"",
    L"Please note, that you have to \"Save Detailed System Profile\", every time you purchase a new Plugin or change "
    L"your Licenses.",
    L"",
    L"You also have to run the application, every time you install an update of UAD Plugins. You can use the "
    L"buit-in button to download the latest software version.",
    L"",
    L"Use \"Save Config\" and \"Load Config\" to save and reload your choosen chosen list of plugins to be kept or "
    L"removed. Use \"Legacy\" to remove or keep legacy plugins.",
    L"",
    L"Use \"Filter\" to search for specific plugins.",
};

namespace {

constexpr wchar_t kToolFormClass[] = L"TVantorelToolForm";

enum : int { IdOk = IDOK, IdClose = 10, IdLink = 11, IdDonateUrl = 12, IdText = 13 };

std::wstring WindowText(HWND hwnd)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

void SetFont(HWND control, HWND form, theme::FontKind kind)
{
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(form, kind)), FALSE);
}

}  // namespace

// --- The shared frame -------------------------------------------------------------------------

void TToolForm::CreateForm(const wchar_t* caption, int clientW, int clientH)
{
    RegisterOnce(kToolFormClass, theme::Brush(theme::kWindow));
    // A tool-window frame with a caption but no system menu, so no title-bar buttons: the window
    // closes through its own button.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
    const DWORD ex = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
    RECT r{0, 0, theme::Scale(nullptr, clientW), theme::Scale(nullptr, clientH)};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    CreateOf(kToolFormClass, ex, style, caption, 0, 0, r.right - r.left, r.bottom - r.top, nullptr);
}

HWND TToolForm::AddControl(const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h,
                           int id)
{
    HWND c = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, theme::Scale(hwnd_, x),
                             theme::Scale(hwnd_, y), theme::Scale(hwnd_, w), theme::Scale(hwnd_, h), hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SetFont(c, hwnd_, theme::FontKind::Normal);
    return c;
}

void TToolForm::ShowModal(HWND owner)
{
    // Centred on the main window.
    RECT o{}, me{};
    GetWindowRect(owner, &o);
    GetWindowRect(hwnd_, &me);
    const int w = me.right - me.left, h = me.bottom - me.top;
    SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    SetWindowPos(hwnd_, HWND_TOPMOST, o.left + ((o.right - o.left) - w) / 2, o.top + ((o.bottom - o.top) - h) / 2, 0,
                 0, SWP_NOSIZE);
    closing_ = false;
    showing_ = true;
    EnableWindow(owner, FALSE);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) SetFocus(first);
    MSG msg;
    while (!closing_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // let the outer loop end the program too
            break;
        }
        if (got < 0) break;
        if (!IsDialogMessageW(hwnd_, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    showing_ = false;
    SetActiveWindow(owner);
}

void TToolForm::OnCommand(int id, int)
{
    if (id == IDOK || id == IDCANCEL || id == IdClose) Close();
}

bool TToolForm::OnCtlColor(HDC dc, HWND, HBRUSH& brush)
{
    SetTextColor(dc, theme::kText);
    SetBkColor(dc, theme::kWindow);
    brush = theme::Brush(theme::kWindow);
    return true;
}

LRESULT TToolForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND: OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
        HBRUSH brush = nullptr;
        if (OnCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), brush))
            return reinterpret_cast<LRESULT>(brush);
        break;
    }
    case WM_SETCURSOR:
        if (OnSetCursor(reinterpret_cast<HWND>(wp))) return TRUE;
        break;
    case WM_CLOSE: Close(); return 0;  // Alt+F4 closes like the window's button
    default: break;
    }
    return Default(msg, wp, lp);
}

// --- About ------------------------------------------------------------------------------------

TAboutForm::TAboutForm()
{
    CreateForm(L"About Vantorel", 300, 200);
    OKBtn = AddControl(L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 112, 170, 75, 25, IdOk);
    MakerLogoImage = AddControl(L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE, 8, 8, 89, 65, 0);
    VantorelImage = AddControl(L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE, 219, 8, 73, 65, 0);
    Label1 = AddControl(L"STATIC", L"Vantorel", SS_CENTER | SS_NOPREFIX, 8, 70, 284, 32, 0);
    SetFont(Label1, hwnd_, theme::FontKind::AboutTitle);
    Label2 = AddControl(L"STATIC", L"Written by the Vantorel project", SS_CENTER | SS_NOPREFIX, 8, 102, 284, 20, 0);
    Label3 = AddControl(L"STATIC", L"\u00A9 2026 The Vantorel project", SS_CENTER | SS_NOPREFIX, 8, 118, 284, 20, 0);
    LinkLabel = AddControl(L"STATIC", platform::Widen(kSiteHost), SS_CENTER | SS_NOPREFIX | SS_NOTIFY, 8, 140, 284,
                           20, IdLink);
    for (HWND label : {Label2, Label3, LinkLabel}) SetFont(label, hwnd_, theme::FontKind::Bold);
}

void TAboutForm::AddVersionOnce(const std::string& version)
{
    const std::wstring text = WindowText(Label1);
    const std::wstring suffix = L" " + platform::Widen(version);
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) return;
    SetWindowTextW(Label1, (text + suffix).c_str());
}

void TAboutForm::LinkLabelClick() { CurrentPrompts().OpenUrl(kSiteUrl); }

void TAboutForm::OnCommand(int id, int code)
{
    if (id == IdLink && code == STN_CLICKED) LinkLabelClick();
    else TToolForm::OnCommand(id, code);
}

bool TAboutForm::OnCtlColor(HDC dc, HWND control, HBRUSH& brush)
{
    TToolForm::OnCtlColor(dc, control, brush);
    if (control == LinkLabel) SetTextColor(dc, theme::kFocus);
    return true;
}

bool TAboutForm::OnSetCursor(HWND control)
{
    if (control != LinkLabel) return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return true;
}

// --- Help -------------------------------------------------------------------------------------

THelpForm::THelpForm()
{
    CreateForm(L"Help", 665, 516);
    std::wstring text;
    for (int i = 0; i < 19; ++i) {
        if (i) text += L"\r\n";
        text += kHelpLines[i];
    }
    HelpText = AddControl(L"EDIT", text, WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                             ES_WANTRETURN, 24, 25, 633, 445, IdText);
    CloseBtn = AddControl(L"BUTTON", L"Close", WS_TABSTOP | BS_DEFPUSHBUTTON, 248, 478, 161, 30, IdClose);
}

void THelpForm::OnCommand(int id, int code) { TToolForm::OnCommand(id, code); }

bool THelpForm::OnCtlColor(HDC dc, HWND control, HBRUSH& brush)
{
    TToolForm::OnCtlColor(dc, control, brush);
    if (control == HelpText) {
        SetBkColor(dc, theme::kListBack);
        brush = theme::Brush(theme::kListBack);
    }
    return true;
}

// --- Donate -----------------------------------------------------------------------------------

TDonateForm::TDonateForm()
{
    CreateForm(L"Donate", 480, 340);
    DonateURL = AddControl(L"STATIC", platform::Widen(kDonateUrl), SS_CENTER | SS_NOPREFIX | SS_NOTIFY, 10, 269, 462,
                           25, IdDonateUrl);
    QRImage = AddControl(L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE, 160, 104, 161, 157, 0);
    DonateLabel = AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 24, 16, 433, 64, 0);
    CloseBtn = AddControl(L"BUTTON", L"Close", WS_TABSTOP | BS_DEFPUSHBUTTON, 160, 302, 161, 30, IdClose);
    for (HWND label : {DonateURL, DonateLabel}) SetFont(label, hwnd_, theme::FontKind::Bold);
    FormCreate();
}

void TDonateForm::FormCreate()
{
    SetWindowTextW(DonateLabel, L"Please use the QR-Code or the link below to donate.\r\n"
                                L"Your donation will help this project to survive and to be maintaned in the future.\r\n"
                                L"Many thanks for your donation.");
}

void TDonateForm::DonateURLClick()
{
    // What the label shows is exactly what opens.
    CentralDataModule->OpenURL(platform::Narrow(WindowText(DonateURL)));
}

void TDonateForm::OnCommand(int id, int code)
{
    if (id == IdDonateUrl && code == STN_CLICKED) DonateURLClick();
    else TToolForm::OnCommand(id, code);
}

bool TDonateForm::OnCtlColor(HDC dc, HWND control, HBRUSH& brush)
{
    TToolForm::OnCtlColor(dc, control, brush);
    if (control == DonateURL || control == DonateLabel) SetTextColor(dc, theme::kAntiqueWhite);
    return true;
}

bool TDonateForm::OnSetCursor(HWND control)
{
    if (control != DonateURL) return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return true;
}

}  // namespace vantorel
