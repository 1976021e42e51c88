// Pictures kept as PNG resources (type RCDATA) and shown by static controls.
#pragma once

#include <windows.h>

#include "ui/gdi.h"

namespace vantorel::picture {

// The names under which the pictures are linked in (ui/pictures.rc.in).
inline constexpr const wchar_t* kAppLogo = L"APPLOGO";      // 512 x 512, with transparency
inline constexpr const wchar_t* kMakerLogo = L"MAKERLOGO";  // 1000 x 600, with transparency
inline constexpr const wchar_t* kDonateQR = L"DONATEQR";    // 128 x 128, made by the build

// The picture `name` of this program, scaled to fit a box of width x height keeping its
// proportions, centred in the box, its transparent parts laid over `background`. A 24-bit
// bitmap of exactly the box's size; empty if the picture is missing or cannot be read.
gdi::Bitmap LoadFitted(const wchar_t* name, int width, int height, COLORREF background);

// Puts a fitted copy of the picture into a SS_BITMAP static control, sized to the control, and
// frees the control's previous bitmap; a null name only frees it.
void Show(HWND control, const wchar_t* name, COLORREF background);

}  // namespace vantorel::picture
