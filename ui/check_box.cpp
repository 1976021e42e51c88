/*
 * Subclasses a check box and paints it itself, so the caption is drawn with DT_NOPREFIX and any
 * "&" shows as written, while the tick square comes from DrawFrameControl at a size taken from the
 * DPI kept as subclass data. Painting happens on WM_PAINT and WM_PRINTCLIENT, and again straight
 * after each message on which the button paints itself, so that its own drawing never stays on
 * screen. The subclass removes itself on WM_NCDESTROY.
 */
#include "ui/check_box.h"

#include <commctrl.h>

#include <string>

#include "ui/gdi.h"
#include "ui/theme.h"

namespace vantorel {
namespace {

void Draw(HWND box, HDC dc, int dpi)
{
    RECT client;
    GetClientRect(box, &client);
    HWND parent = GetParent(box);
    const gdi::ControlFont font(dc, box);
    // The parent's WM_CTLCOLORSTATIC answer sets the DC's colours and gives the background brush;
    // a parent that answers 0 gets the button face.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box)));
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));

    const LRESULT state = SendMessageW(box, BM_GETSTATE, 0, 0);
    const bool enabled = IsWindowEnabled(box) != FALSE;
    // The square is theme::Scaled(12) plus one pixel, centred vertically: a 13-pixel square in a
    // 20-pixel-high client gets top (20 - 13) / 2 = 3.
    const int side = theme::Scaled(12, dpi) + 1;
    const int top = client.top + (client.bottom - client.top - side) / 2;
    RECT mark{client.left, top, client.left + side, top + side};
    UINT look = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (state & BST_CHECKED) look |= DFCS_CHECKED;
    if (state & BST_PUSHED) look |= DFCS_PUSHED;
    if (!enabled) look |= DFCS_INACTIVE;
    DrawFrameControl(dc, &mark, DFC_BUTTON, look);

    const int length = GetWindowTextLengthW(box);
    // The buffer has room for the terminator; the resize keeps only what GetWindowTextW copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(box, text.data(), length + 1)));
    // Half the width of a digit between the box and its caption, as the system's check boxes have.
    int digit = 0;
    GetCharWidth32W(dc, L'0', L'0', &digit);
    RECT caption = client;
    caption.left = mark.right + digit / 2 + 1;
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption, format);

    // DT_CALCRECT only measures and keeps the rectangle's top, so the ring is moved down to the
    // centred text, widened by a pixel on each side and clipped to the client area.
    if ((state & BST_FOCUS) && !text.empty()) {
        RECT ring = caption;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &ring, format | DT_CALCRECT);
        OffsetRect(&ring, 0, (caption.bottom - caption.top - (ring.bottom - ring.top)) / 2);
        InflateRect(&ring, 1, 0);
        IntersectRect(&ring, &ring, &client);
        DrawFocusRect(dc, &ring);
    }
}

void Redraw(HWND box, int dpi)
{
    // Draws at once through the window's DC rather than invalidating, because the button has
    // already painted over the client area by the time this runs.
    if (!IsWindowVisible(box)) return;
    const gdi::WindowDc dc(box);
    Draw(box, dc.Get(), dpi);
}

LRESULT CALLBACK LiteralCheckBox(HWND box, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR dpiData)
{
    const int dpi = static_cast<int>(dpiData);
    switch (msg) {
    case WM_PAINT: {
        const gdi::PaintDc dc(box);
        Draw(box, dc.Get(), dpi);
        return 0;
    }
    case WM_PRINTCLIENT: Draw(box, reinterpret_cast<HDC>(wp), dpi); return 0;
    // Draw fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    // The caption is a path, not a label with a shortcut: the dialog keys find no mnemonic in it.
    case WM_GETDLGCODE: return DefSubclassProc(box, msg, wp, lp) & ~static_cast<LRESULT>(DLGC_BUTTON);
    // The button paints itself at once on these, bypassing WM_PAINT; paint over it straight away.
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
    case BM_SETCHECK:
    case BM_SETSTATE: {
        // The button changes its state (and paints) first; the repaint follows, and the button's
        // result is passed back.
        const LRESULT result = DefSubclassProc(box, msg, wp, lp);
        Redraw(box, dpi);
        return result;
    }
    // Only breaks, so WM_NCDESTROY still reaches DefSubclassProc.
    case WM_NCDESTROY: RemoveWindowSubclass(box, LiteralCheckBox, 0); break;
    default: break;
    }
    return DefSubclassProc(box, msg, wp, lp);
}

}  // namespace

void DrawCaptionLiterally(HWND box, int dpi)
{
    // Calling again with the same procedure and id replaces the reference data, which is how a new
    // DPI takes effect; the invalidation repaints with it.
    SetWindowSubclass(box, LiteralCheckBox, 0, static_cast<DWORD_PTR>(dpi));
    InvalidateRect(box, nullptr, TRUE);
}

}  // namespace vantorel
