/*
 * Builds small top-most windows (About, Help, Donate) on one base, TToolForm. CreateForm registers
 * the shared class and sizes the frame to a client area given in design units. Each Add call
 * creates a child scaled to the window's DPI and records its unscaled box, font, kind and picture
 * in placed_. ApplyLayout replays placed_ on a DPI change, and Find looks controls up in it for
 * drawing, colouring and cursors. ShowModal centres the form on its owner and hands it to
 * RunModal; derived forms override OnCommand for their links and TextColour for their colours.
 */
#include "ui/aux_forms.h"

#include <algorithm>
#include <string_view>

#include "platform/platform.h"
#include "ui/data_module.h"
#include "ui/gdi.h"
#include "ui/modal.h"
#include "ui/picture.h"

#ifndef VANTOREL_SITE_URL
// Fallback addresses when the build defines none; the static_asserts below check whatever values
// end up here.
#define VANTOREL_SITE_URL "https://vantorel.org"
#endif
#ifndef VANTOREL_SITE_HOST
#define VANTOREL_SITE_HOST "vantorel.org"
#endif
#ifndef VANTOREL_DONATE_URL
#define VANTOREL_DONATE_URL "https://vantorel.org/donate"
#endif

namespace vantorel {

namespace {

constexpr std::string_view kSecure = "https://";

// The About window shows the site's host and opens its secure address: they must name the same site.
constexpr bool SiteMatchesHost(std::string_view url, std::string_view host)
{
    // Only a secure address passes. After the scheme the host must follow, then either end the
    // address or be followed by '/'. So the host followed by a path passes, while a longer host
    // that starts with the same letters fails at its next character.
    if (!url.starts_with(kSecure)) return false;
    url.remove_prefix(kSecure.size());
    return url.starts_with(host) && (url.size() == host.size() || url[host.size()] == '/');
}
// Checked at compile time: a mismatched pair stops the build rather than showing one site and
// opening another.
static_assert(SiteMatchesHost(VANTOREL_SITE_URL, VANTOREL_SITE_HOST),
              "VANTOREL_SITE_URL must be the https:// address of VANTOREL_SITE_HOST");
static_assert(std::string_view(VANTOREL_DONATE_URL).starts_with(kSecure),
              "VANTOREL_DONATE_URL must be an https:// address");

}  // namespace

// Exported pointers to the checked addresses, which are string literals that live for the whole
// program.
const char* const kSiteUrl = VANTOREL_SITE_URL;
const char* const kSiteHost = VANTOREL_SITE_HOST;
const char* const kDonateUrl = VANTOREL_DONATE_URL;

// These start null; this file only defines them.
TAboutForm* AboutForm = nullptr;
THelpForm* HelpForm = nullptr;
TDonateForm* DonateForm = nullptr;

// Nineteen entries, joined with CRLF by THelpForm, whose loop count must match; the empty entries
// become blank lines between paragraphs.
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

// Registered once and shared by all three forms.
constexpr wchar_t kToolFormClass[] = L"TVantorelToolForm";

// A link reads as one on the dark window; the focus blue is too dark for text there.
constexpr COLORREF kLinkText = RGB(86, 156, 214);

// IdClose reuses IDCLOSE, and IDOK and IDCANCEL also close a form, so the other ids must stay
// clear of these three.
enum : int { IdClose = IDCLOSE, IdLink = 11, IdDonateUrl = 12, IdText = 13 };

// A tool-window frame with a caption but no system menu, so no title-bar buttons: the window
// closes through its own button. No WS_CLIPCHILDREN: the labels are transparent (the About
// window's by-line and notice line overlap), so the window paints the background under them.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION;
// WS_EX_CONTROLPARENT lets dialog-style Tab navigation reach the form's children. FrameFor sizes
// the frame with these same styles, so both constants must change together.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;

std::wstring WindowText(HWND hwnd)
{
    // The buffer has room for the terminator; the resize then keeps only the characters actually
    // copied, so a zero return leaves an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Sets a transparent label's text; the window repaints the background under the old text.
void SetLabelText(HWND label, const std::wstring& text)
{
    SetWindowTextW(label, text.c_str());
    RECT r;
    // GetWindowRect gives screen coordinates; the two corners are mapped into the form's client
    // area and erased there, because a transparent label does not paint over its old text.
    GetWindowRect(label, &r);
    HWND form = GetParent(label);
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(form, &r, TRUE);
}

RECT FrameFor(int clientW, int clientH, int dpi)
{
    RECT r{0, 0, clientW, clientH};
    // From Windows 10 1607 on the frame follows the window's DPI; before that, the system's.
    using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    // Looked up once per process; where the function does not exist the pointer is null and the
    // plain call below is used.
    static const auto adjust = reinterpret_cast<AdjustForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    // Also falls back when the call fails; the plain call takes no DPI.
    if (!adjust || !adjust(&r, kStyle, FALSE, kExStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    return r;
}

}  // namespace

// --- The shared frame -------------------------------------------------------------------------

void TToolForm::CreateForm(const wchar_t* caption, int clientW, int clientH)
{
    // The class background is the theme's window colour, which the transparent labels show
    // through.
    RegisterOnce(kToolFormClass, theme::Brush(theme::kWindow));
    clientW_ = clientW;
    clientH_ = clientH;
    // Created with no size: the client size can only be scaled once hwnd_ exists and has a DPI, so
    // FitClientArea comes after.
    CreateOf(kToolFormClass, kExStyle, kStyle, caption, 0, 0, 0, 0, nullptr);
    FitClientArea();
}

void TToolForm::FitClientArea()
{
    // The client size is scaled first, then the frame is added around it for that same DPI.
    const RECT r = FrameFor(theme::Scale(hwnd_, clientW_), theme::Scale(hwnd_, clientH_), theme::DpiOf(hwnd_));
    // Changes the size only; the position is left to CentreOn when the form is shown.
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TToolForm::Place(HWND control, Kind kind, int x, int y, int w, int h, theme::FontKind font,
                      const wchar_t* picture)
{
    // units holds x, y, width and height in design units, not edges: right and bottom are the
    // width and height, and ApplyLayout passes them to MoveWindow as such.
    placed_.push_back({control, kind, RECT{x, y, w, h}, font, picture});
    return control;
}

const TToolForm::Placed* TToolForm::Find(HWND control) const
{
    // Linear search that returns null for a window not placed here. The pointer is valid only
    // until the next Place, since push_back may move the vector's storage.
    auto it = std::find_if(placed_.begin(), placed_.end(), [control](const Placed& p) { return p.hwnd == control; });
    return it == placed_.end() ? nullptr : &*it;
}

HWND TToolForm::AddControl(const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h,
                           int id, theme::FontKind font)
{
    // Placed at its scaled position and size; the constructors pass id -1 for controls that no
    // OnCommand looks for.
    HWND c = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, theme::Scale(hwnd_, x),
                             theme::Scale(hwnd_, y), theme::Scale(hwnd_, w), theme::Scale(hwnd_, h), hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, font)), FALSE);
    // Recorded as Plain. AddButton, AddLink and AddPicture rely on this entry being placed_.back()
    // when they change its kind right after.
    return Place(c, Kind::Plain, x, y, w, h, font, nullptr);
}

HWND TToolForm::AddButton(const wchar_t* text, int x, int y, int w, int h, int id)
{
    // Owner-drawn, so DrawItem paints it with theme::DrawButton.
    HWND c = AddControl(L"BUTTON", text, WS_TABSTOP | BS_OWNERDRAW, x, y, w, h, id);
    placed_.back().kind = Kind::Button;
    return c;
}

HWND TToolForm::AddLink(const std::wstring& text, int x, int y, int w, int h, int id)
{
    // An owner-drawn button drawn as a label: it takes the focus and clicks on Space, which a
    // static control cannot.
    HWND c = AddControl(L"BUTTON", text, WS_TABSTOP | BS_OWNERDRAW, x, y, w, h, id, theme::FontKind::Bold);
    placed_.back().kind = Kind::Link;
    return c;
}

HWND TToolForm::AddPicture(const wchar_t* picture, int x, int y, int w, int h)
{
    HWND c = AddControl(L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE, x, y, w, h, -1);
    placed_.back().kind = Kind::Picture;
    // Remembered so ApplyLayout shows the picture again after rescaling, and WM_DESTROY calls
    // picture::Show with no picture for it.
    placed_.back().picture = picture;
    picture::Show(c, picture, theme::kWindow);
    return c;
}

void TToolForm::ApplyLayout()
{
    for (const Placed& p : placed_) {
        // The right and bottom of units are the width and height; FALSE leaves the painting to the
        // single invalidate at the end.
        MoveWindow(p.hwnd, theme::Scale(hwnd_, p.units.left), theme::Scale(hwnd_, p.units.top),
                   theme::Scale(hwnd_, p.units.right), theme::Scale(hwnd_, p.units.bottom), FALSE);
        SendMessageW(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, p.font)), FALSE);
        if (p.picture) picture::Show(p.hwnd, p.picture, theme::kWindow);
    }
    // One repaint of the whole form, with the background erased, after every child has moved.
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TToolForm::CentreOn(HWND owner)
{
    theme::CentreOn(hwnd_, owner);
}

void TToolForm::ShowModal(HWND owner)
{
    // Guards against re-entry: a second call while the form is shown returns at once.
    if (showing_) return;
    // On a top-level window this sets the owner, which keeps the form above the owner window.
    SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    RECT before{};
    GetWindowRect(hwnd_, &before);
    CentreOn(owner);
    RECT after{};
    GetWindowRect(hwnd_, &after);
    // Moving onto a screen of another DPI resizes the window (WM_DPICHANGED): centre it again.
    if (after.right - after.left != before.right - before.left || after.bottom - after.top != before.bottom - before.top)
        CentreOn(owner);

    // closing_ is reset before each showing because it is handed to RunModal; showing_ blocks
    // re-entry and lets WM_ACTIVATE restore the focus.
    closing_ = false;
    showing_ = true;
    RunModal(hwnd_, owner, closing_, [this, owner] {
        // A window manager (openbox under Wine) may place a window anew when it first shows, over
        // the place given while it was hidden; a move of a shown window it carries out as asked.
        // On Windows this finds the window where it already is.
        CentreOn(owner);
        return firstFocus_;
    });
    // Cleared only after RunModal returns, so WM_ACTIVATE restores the focus only while the form
    // is up.
    showing_ = false;
}

void TToolForm::OnCommand(int id, int)
{
    // IDOK, IDCANCEL and the Close button's id all close the form; derived forms pass every id
    // they do not handle to this.
    if (id == IDOK || id == IDCANCEL || id == IdClose) Close();
}

// The default for every control; the About and Donate forms override it for their link and label.
COLORREF TToolForm::TextColour(HWND) const { return theme::kText; }

void TToolForm::DrawItem(const DRAWITEMSTRUCT& item)
{
    // Controls not in placed_ are left unpainted.
    const Placed* p = Find(item.hwndItem);
    if (!p) return;
    if (p->kind == Kind::Button) {
        theme::DrawButton(item, theme::kButtonText, false);
        return;
    }
    // A link: bold text on the window's colour, the focus shown around the text.
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    // The whole item is filled with the window colour, then the text is drawn centred on one line.
    FillRect(dc, &r, theme::Brush(theme::kWindow));
    const std::wstring text = WindowText(item.hwndItem);
    const gdi::ControlFont font(dc, item.hwndItem);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TextColour(item.hwndItem));
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT t = r;
        // DT_CALCRECT only measures: t gets the text's size at r's top-left and is then moved to
        // the centre of r. E.g. with r 284 wide and text 100 wide, the offset is (284 - 100) / 2 =
        // 92.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, format | DT_CALCRECT);
        OffsetRect(&t, (r.right - r.left - (t.right - t.left)) / 2, (r.bottom - r.top - (t.bottom - t.top)) / 2);
        // Leaves two pixels of room left and right and one above and below, clipped to the item so
        // the dotted frame stays inside it.
        InflateRect(&t, 2, 1);
        IntersectRect(&t, &t, &r);
        SetTextColor(dc, theme::kText);
        SetBkColor(dc, theme::kWindow);
        DrawFocusRect(dc, &t);
    }
}

LRESULT TToolForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        // Enter on a focused link follows it, as Space does.
        if (LOWORD(wp) == IDOK) {
            HWND focus = GetFocus();
            if (const Placed* p = Find(focus); p && p->kind == Kind::Link) {
                OnCommand(GetDlgCtrlID(focus), BN_CLICKED);
                return 0;
            }
        }
        OnCommand(LOWORD(wp), HIWORD(wp));
        return 0;
    // TRUE reports the item as drawn.
    case WM_DRAWITEM: DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp)); return TRUE;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        HWND control = reinterpret_cast<HWND>(lp);
        SetTextColor(dc, TextColour(control));
        SetBkColor(dc, theme::kWindow);
        const Placed* p = Find(control);
        // Plain labels get the null brush and a transparent background so the form's colour shows
        // under them; other statics, the pictures, get the window brush.
        if (p && p->kind == Kind::Plain) {
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        }
        return reinterpret_cast<LRESULT>(theme::Brush(theme::kWindow));
    }
    case WM_CTLCOLOREDIT: {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, theme::kText);
        SetBkColor(dc, theme::kListBack);
        // The Help text box uses the list background with the theme's text colour.
        return reinterpret_cast<LRESULT>(theme::Brush(theme::kListBack));
    }
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(theme::Brush(theme::kWindow));
    case WM_SETCURSOR: {
        const Placed* p = Find(reinterpret_cast<HWND>(wp));
        // wp is the window under the cursor. The hand shows only over a link's client area; every
        // other case falls through to Default.
        if (p && p->kind == Kind::Link && LOWORD(lp) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    }
    case WM_ACTIVATE:
        // Keep the focused control across a switch to another program and back, as a dialog does.
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = GetFocus();
            // Remembered only when the focus is on one of this form's own children.
            if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        } else if (lastFocus_ && IsWindow(lastFocus_) && showing_) {
            SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        // lp points to the size and place the system suggests for the new DPI. FitClientArea then
        // resizes to this form's exact frame, and ApplyLayout rescales the children and fonts.
        const auto* r = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        FitClientArea();
        ApplyLayout();
        return 0;
    }
    case WM_CLOSE: Close(); return 0;  // Alt+F4 closes like the window's button
    case WM_DESTROY:
        // Each picture control is given no picture before the window goes.
        for (const Placed& p : placed_)
            if (p.picture) picture::Show(p.hwnd, nullptr, theme::kWindow);
        break;
    default: break;
    }
    return Default(msg, wp, lp);
}

// --- About ------------------------------------------------------------------------------------

TAboutForm::TAboutForm()
{
    // The client area is 300 by 200 design units, and every position below is in units too.
    CreateForm(L"About Vantorel", 300, 200);
    // The toolkit's default button size.
    OKBtn = AddButton(L"OK", 112, 170, 80, 22, IDOK);
    MakerLogoImage = AddPicture(picture::kMakerLogo, 8, 8, 89, 65);
    VantorelImage = AddPicture(picture::kAppLogo, 219, 8, 73, 65);
    // Single lines, centred both ways, never wrapped or cut with an ellipsis.
    const DWORD label = SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX;
    Label1 = AddControl(L"STATIC", L"Vantorel", label, 8, 70, 284, 32, -1, theme::FontKind::AboutTitle);
    // The by-line (102 to 122) and the notice (118 to 138) overlap by 4 units, so both must stay
    // transparent.
    Label2 = AddControl(L"STATIC", L"Written by the Vantorel project", label, 8, 102, 284, 20, -1,
                        theme::FontKind::Bold);
    Label3 = AddControl(L"STATIC", L"Copyright \u00A9 2026 the Vantorel project", label, 8, 118, 284, 20, -1,
                        theme::FontKind::Bold);
    // Shows only the host; a click opens kSiteUrl, which the static_assert ties to this host.
    LinkLabel = AddLink(platform::Widen(kSiteHost), 8, 140, 284, 20, IdLink);
    SetFirstFocus(OKBtn);
}

void TAboutForm::AddVersionOnce(const std::string& version)
{
    // Appends a space and the version unless the title already ends with them, so repeated calls
    // with one version add it once; a different version is appended after the first.
    const std::wstring text = WindowText(Label1);
    const std::wstring suffix = L" " + platform::Widen(version);
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) return;
    // Goes through SetLabelText so the transparent label's old text is erased.
    SetLabelText(Label1, text + suffix);
}

// The fixed secure address of the site, not the label's text (which shows only the host).
void TAboutForm::LinkLabelClick() { CurrentPrompts().OpenUrl(kSiteUrl); }

void TAboutForm::OnCommand(int id, int code)
{
    // Only a click on the link opens the site; every other id goes to the base, which closes on
    // IDOK, IDCANCEL and IdClose.
    if (id == IdLink && code == BN_CLICKED) LinkLabelClick();
    else TToolForm::OnCommand(id, code);
}

// Link blue for the link only.
COLORREF TAboutForm::TextColour(HWND control) const { return control == LinkLabel ? kLinkText : theme::kText; }

// --- Help -------------------------------------------------------------------------------------

THelpForm::THelpForm()
{
    // The client area is 665 by 516 design units.
    CreateForm(L"Help", 665, 516);
    CloseBtn = AddButton(L"Close", 248, 478, 161, 30, IdClose);
    std::wstring text;
    // A multi-line edit control breaks lines only at CRLF, so the lines are joined with it, with
    // no separator before the first.
    for (int i = 0; i < 19; ++i) {
        if (i) text += L"\r\n";
        text += kHelpLines[i];
    }
    // Wrapped at the box's width (no horizontal scrolling), scrolled vertically; the reader may
    // type into it, and the typing stays while the program runs.
    HelpText = AddControl(L"EDIT", text, WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                             ES_WANTRETURN, 24, 25, 633, 445, IdText);
    // The focus starts on Close, not in the text.
    SetFirstFocus(CloseBtn);
}

// --- Donate -----------------------------------------------------------------------------------

TDonateForm::TDonateForm()
{
    CreateForm(L"Donate", 480, 340);
    // The link shows the whole donation address, and DonateURLClick opens exactly what it shows.
    DonateURL = AddLink(platform::Widen(kDonateUrl), 10, 269, 462, 25, IdDonateUrl);
    QRImage = AddPicture(picture::kDonateQR, 160, 104, 161, 157);
    // Created empty; FormCreate sets its text through SetLabelText once the form exists.
    DonateLabel = AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 24, 16, 433, 64, -1, theme::FontKind::Bold);
    CloseBtn = AddButton(L"Close", 160, 302, 161, 30, IdClose);
    SetFirstFocus(CloseBtn);
    FormCreate();
}

void TDonateForm::FormCreate()
{
    SetLabelText(DonateLabel, L"Please use the QR-Code or the link below to donate.\r\n"
                              L"Your donation will help this project to survive and to be maintaned in the future.\r\n"
                              L"Many thanks for your donation.");
}

// Opens whatever the link's text is, narrowed by platform::Narrow.
void TDonateForm::DonateURLClick()
{
    // What the label shows is exactly what opens.
    CentralDataModule->OpenURL(platform::Narrow(WindowText(DonateURL)));
}

void TDonateForm::OnCommand(int id, int code)
{
    // Only a click on the donation link opens it; other ids go to the base.
    if (id == IdDonateUrl && code == BN_CLICKED) DonateURLClick();
    else TToolForm::OnCommand(id, code);
}

COLORREF TDonateForm::TextColour(HWND control) const
{
    // The donation link and text use the antique-white colour, not the About link's blue.
    return control == DonateURL || control == DonateLabel ? theme::kAntiqueWhite : theme::kText;
}

}  // namespace vantorel
