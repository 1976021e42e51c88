// The program's one look: a dark band style with light text, in which the colours that the
// windows name (medium sea green and red lists, green and red Reverse captions, white header
// label, antique white donation texts) keep their exact values.
#pragma once

#include <windows.h>

namespace vantorel::theme {

inline constexpr COLORREF kWindow = RGB(45, 45, 48);
inline constexpr COLORREF kBand = RGB(30, 30, 32);
inline constexpr COLORREF kListBack = RGB(24, 24, 26);
inline constexpr COLORREF kButtonFace = RGB(214, 214, 218);
inline constexpr COLORREF kButtonDown = RGB(150, 178, 206);
inline constexpr COLORREF kButtonBorder = RGB(120, 120, 128);
inline constexpr COLORREF kButtonText = RGB(24, 24, 26);
inline constexpr COLORREF kText = RGB(241, 241, 241);
inline constexpr COLORREF kDisabledText = RGB(196, 196, 200);
inline constexpr COLORREF kDisabledFace = RGB(120, 120, 126);
inline constexpr COLORREF kFocus = RGB(0, 122, 204);
inline constexpr COLORREF kFocusRow = RGB(50, 64, 84);  // a list's focused row, under every text colour

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kGreen = RGB(0, 128, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kMediumSeaGreen = RGB(60, 179, 113);
inline constexpr COLORREF kAntiqueWhite = RGB(250, 235, 215);

// Layout units are pixels at 96 DPI; Scale turns them into pixels at the window's DPI, Scaled
// into pixels at a given DPI.
int Scale(HWND hwnd, int units);
int DpiOf(HWND hwnd);
inline int Scaled(int units, int dpi) { return MulDiv(units, dpi, 96); }

enum class FontKind { Normal, Bold, Header, AboutTitle };
// Fonts for the DPI of hwnd, or for a given DPI; created once per DPI and kept until the
// program ends.
HFONT Font(HWND hwnd, FontKind kind);
HFONT FontAt(int dpi, FontKind kind);

HBRUSH Brush(COLORREF colour);

// Centres a window on its owner (on the work area without one), yet whole on the owner's screen
// when the owner hangs over an edge; on top of every window unless onTop is false, not activated.
void CentreOn(HWND window, HWND owner, bool onTop = true);

// Draws an owner-drawn push or toggle button in the program's look.
void DrawButton(const DRAWITEMSTRUCT& item, COLORREF textColour, bool down);

}  // namespace vantorel::theme
