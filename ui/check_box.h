// A check box whose caption is drawn exactly as written. Its captions show folder paths, and a
// path may hold "&": the system's drawing would take that for a shortcut marker, hide it and
// underline the next letter, and the dialog keys would toggle the box on that letter. The box
// keeps the exact caption as its window text, where assistive technology reads it.
#pragma once

#include <windows.h>

namespace vantorel {

// Takes over the drawing of a BS_AUTOCHECKBOX button at the given DPI (call again when the DPI
// changes); ticking, keys and BM_GETCHECK stay the button's own. The colours come from the
// parent's WM_CTLCOLORSTATIC, as for a plain check box.
void DrawCaptionLiterally(HWND box, int dpi);

}  // namespace vantorel
