/*
 * Holds the shared look of the windows: DPI lookup and scaling, fonts, solid brushes, owner-drawn
 * buttons and centring a window on its owner. Fonts and brushes are made on first request and kept
 * in static maps, so callers get the same handle again and never delete it themselves. Font sizes
 * are given at 96 DPI and scaled to the DPI asked for.
 */
#include "ui/theme.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "ui/gdi.h"

namespace vantorel::theme {

int DpiOf(HWND hwnd)
{
    // GetDpiForWindow exists from Windows 10 1607 on; fall back to the screen's DPI before that.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up once per process; null on systems without the function.
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi && hwnd) {
        // A result of 0 also falls back to the screen's DPI.
        if (UINT dpi = getDpi(hwnd)) return static_cast<int>(dpi);
    }
    const gdi::WindowDc screen(nullptr);
    const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSX);
    // 96 is used if the screen reports no DPI.
    return dpi > 0 ? dpi : 96;
}

// For example, 10 units at 144 DPI give MulDiv(10, 144, 96) = 15 pixels.
int Scale(HWND hwnd, int units) { return MulDiv(units, DpiOf(hwnd), 96); }

namespace {

int CALLBACK FontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 stops the enumeration at the first match; one match is enough.
    return 0;
}

// Segoe UI where the system has it; Tahoma (present on every Windows and in Wine) otherwise,
// since a substituted face measures text differently from how it draws it.
const wchar_t* FaceName()
{
    // Decided once on the first call and then kept for the rest of the run.
    static const wchar_t* face = [] {
        LOGFONTW lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        wcscpy_s(lf.lfFaceName, L"Segoe UI");
        bool found = false;
        const gdi::WindowDc screen(nullptr);
        EnumFontFamiliesExW(screen.Get(), &lf, FontFound, reinterpret_cast<LPARAM>(&found), 0);
        return found ? L"Segoe UI" : L"Tahoma";
    }();
    return face;
}

}  // namespace

HFONT Font(HWND hwnd, FontKind kind) { return FontAt(DpiOf(hwnd), kind); }

HFONT FontAt(int dpi, FontKind kind)
{
    static std::map<std::pair<int, FontKind>, HFONT> fonts;
    // One font per pair of DPI and kind: asking again for the same pair returns the cached handle.
    auto& slot = fonts[{dpi, kind}];
    if (slot) return slot;
    int px = 12;
    int weight = FW_NORMAL;
    switch (kind) {
    case FontKind::Normal: break;
    case FontKind::Bold: weight = FW_BOLD; break;
    case FontKind::Header: px = 16; weight = FW_BOLD; break;
    case FontKind::AboutTitle: px = 20; weight = FW_BOLD; break;
    }
    LOGFONTW lf{};
    // A negative height asks for that character height in pixels; Normal at 144 DPI gives -18.
    lf.lfHeight = -MulDiv(px, dpi, 96);
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcscpy_s(lf.lfFaceName, FaceName());
    slot = CreateFontIndirectW(&lf);
    return slot;
}

HBRUSH Brush(COLORREF colour)
{
    static std::map<COLORREF, HBRUSH> brushes;
    auto& slot = brushes[colour];
    // Each colour gets one brush, made the first time it is asked for.
    if (!slot) slot = CreateSolidBrush(colour);
    return slot;
}

void DrawButton(const DRAWITEMSTRUCT& item, COLORREF textColour, bool down)
{
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pressed = down || (item.itemState & ODS_SELECTED);
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;

    // Disabled beats pressed, so a disabled button never draws as pressed.
    FillRect(dc, &r, Brush(disabled ? kDisabledFace : pressed ? kButtonDown : kButtonFace));
    {
        const gdi::Pen pen = gdi::SolidPen(focused ? kFocus : kButtonBorder);
        const gdi::Selection selectedPen(dc, pen.Get());
        const gdi::Selection noBrush(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        if (focused) {
            // A second ring, so keyboard focus shows on every face colour.
            Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        }
    }

    wchar_t text[256];
    // Captions are cut to 255 characters; n is the length that is drawn.
    int n = GetWindowTextW(item.hwndItem, text, 256);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? kDisabledText : textColour);
    const gdi::ControlFont font(dc, item.hwndItem);
    // Moves the caption one pixel down and to the right so the press can be seen.
    if (pressed) OffsetRect(&r, 1, 1);
    // Buttons with BS_TOP keep their caption at the top; all others centre it vertically.
    const bool top = (GetWindowLongW(item.hwndItem, GWL_STYLE) & BS_TOP) != 0;
    DrawTextW(dc, text, n, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | (top ? DT_TOP : DT_VCENTER));
}

void CentreOn(HWND window, HWND owner)
{
    RECT me{}, area{};
    GetWindowRect(window, &me);
    MONITORINFO mi{sizeof(mi)};
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : window, MONITOR_DEFAULTTOPRIMARY), &mi);
    // With no owner, or when its rectangle cannot be read, the window is centred on the work area
    // of its monitor.
    if (!owner || !GetWindowRect(owner, &area)) area = mi.rcWork;
    const int w = me.right - me.left, h = me.bottom - me.top;
    // The upper bound never drops below the left edge: a window wider than the work area lands at
    // its left edge instead of off screen.
    const int x = std::clamp(static_cast<int>(area.left + (area.right - area.left - w) / 2),
                             static_cast<int>(mi.rcWork.left), std::max<int>(mi.rcWork.left, mi.rcWork.right - w));
    const int y = std::clamp(static_cast<int>(area.top + (area.bottom - area.top - h) / 2),
                             static_cast<int>(mi.rcWork.top), std::max<int>(mi.rcWork.top, mi.rcWork.bottom - h));
    // Placed on top without taking focus; its size stays as it is.
    SetWindowPos(window, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace vantorel::theme
