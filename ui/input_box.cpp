/*
 * Shows a modal single-line text prompt built from a dialog template in memory. RunInputBox lays
 * out a prompt label, an edit box and OK and Cancel in dialog units, then hands a BoxState to
 * BoxProc through the creation parameter; BoxProc keeps it in DWLP_USER, puts the preset in the
 * edit box and copies the typed text back on OK. Cancel, Esc or a failure to create the box
 * returns the preset unchanged, while OK returns whatever was typed, even an empty line.
 */
#include "ui/input_box.h"

#include <vector>

#include "platform/platform.h"
#include "ui/theme.h"

namespace vantorel {
namespace {

// Builds a dialog template in memory, so the box needs no resource script and gets the
// system's dialog manager: Tab, Enter and Esc work as in every Windows dialog.
class DialogTemplate {
public:
    DialogTemplate(const std::wstring& title, short cx, short cy, WORD items)
    {
        // DS_SETFONT makes the template carry the point size and face name that follow the title.
        Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
        Dword(0);
        // items must match the number of Item calls that follow, four in RunInputBox.
        Word(items);
        Word(0); Word(0); Word(static_cast<WORD>(cx)); Word(static_cast<WORD>(cy));
        Word(0);  // no menu
        Word(0);  // the standard dialog class
        Text(title);
        Word(9);
        Text(L"Segoe UI");
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const std::wstring& text)
    {
        // The header and each text are runs of WORDs, so one padding WORD is added when the count
        // is odd.
        if (words_.size() % 2) Word(0);  // items start on a DWORD boundary
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(static_cast<WORD>(x)); Word(static_cast<WORD>(y)); Word(static_cast<WORD>(cx)); Word(static_cast<WORD>(cy));
        Word(id);
        // 0xFFFF followed by an atom names a predefined class: 0x0080 button, 0x0081 edit, 0x0082
        // static.
        Word(0xFFFF); Word(atom);
        Text(text);
        // The item carries no creation data.
        Word(0);
    }
    // The pointer holds only while the template lives and no further item is added, since adding
    // may move the vector's storage.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d) { Word(LOWORD(d)); Word(HIWORD(d)); }
    void Text(const std::wstring& s)
    {
        for (wchar_t c : s) Word(static_cast<WORD>(c));
        Word(0);
    }
    std::vector<WORD> words_;
};

struct BoxState {
    std::wstring text;
    std::wstring result;
};

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    // DWLP_USER is 0 until WM_INITDIALOG stores the state, so state is null for any message before
    // it.
    auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        state = reinterpret_cast<BoxState*>(lp);
        SetDlgItemTextW(dlg, kInputBoxEditId, state->text.c_str());
        SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return TRUE;  // focus goes to the edit box, the first tab stop
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wp), theme::kText);
        SetBkColor(reinterpret_cast<HDC>(wp), theme::kWindow);
        // The dialog's background and the prompt label both take the theme's colours.
        return reinterpret_cast<INT_PTR>(theme::Brush(theme::kWindow));
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            // The length comes first so that the buffer fits; resizing to n drops the terminator.
            int n = GetWindowTextLengthW(GetDlgItem(dlg, kInputBoxEditId));
            std::wstring typed(static_cast<std::size_t>(n) + 1, L'\0');
            GetDlgItemTextW(dlg, kInputBoxEditId, typed.data(), n + 1);
            typed.resize(static_cast<std::size_t>(n));
            state->result = typed;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

std::string RunInputBox(HWND owner, const std::string& caption, const std::string& prompt, const std::string& preset)
{
    DialogTemplate t(platform::Widen(caption), 220, 66, 4);
    t.Item(SS_LEFT | SS_NOPREFIX, 8, 8, 204, 10, kInputBoxPromptId, 0x0082, platform::Widen(prompt));
    t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 22, 204, 13, kInputBoxEditId, 0x0081, L"");
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 106, 44, 50, 14, IDOK, 0x0080, L"OK");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, 162, 44, 50, 14, IDCANCEL, 0x0080, L"Cancel");
    // The edit box starts with the preset, and result holds the preset too until OK overwrites it.
    BoxState state{platform::Widen(preset), platform::Widen(preset)};
    INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), owner, BoxProc,
                                        reinterpret_cast<LPARAM>(&state));
    // DialogBoxIndirectParamW returns -1 when the box cannot be created, which like Cancel gives
    // back the preset.
    return r == IDOK ? platform::Narrow(state.result) : preset;
}

}  // namespace vantorel
