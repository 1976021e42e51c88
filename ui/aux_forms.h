// The About, Help and Donate windows: tool windows without title-bar buttons, on top, centred
// on the main window, shown modally and hidden again (never destroyed), so what they show and
// what was typed into them lasts until the program ends.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/base_window.h"
#include "ui/theme.h"

namespace vantorel {

// The product's own addresses, set when the program is built.
extern const char* const kSiteUrl;
extern const char* const kSiteHost;
extern const char* const kDonateUrl;

class TToolForm : public BaseWindow<TToolForm> {
public:
    // Shows the window over owner and returns when its button (or Esc) closed it.
    void ShowModal(HWND owner);
    void Close() { closing_ = true; }
    [[nodiscard]] bool IsShowing() const noexcept { return showing_; }
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

protected:
    enum class Kind { Plain, Button, Link, Picture };

    void CreateForm(const wchar_t* caption, int clientW, int clientH);
    // Positions and sizes are layout units (pixels at 96 DPI); the layout follows the window's DPI.
    // Creation order is the Tab order.
    HWND AddControl(const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h, int id,
                    theme::FontKind font = theme::FontKind::Normal);
    HWND AddButton(const wchar_t* text, int x, int y, int w, int h, int id);
    // A label that reacts to clicks, to Space and to Enter, and shows a hand over it.
    HWND AddLink(const std::wstring& text, int x, int y, int w, int h, int id);
    HWND AddPicture(const wchar_t* picture, int x, int y, int w, int h);
    // The control that has the focus when the window opens.
    void SetFirstFocus(HWND control) { firstFocus_ = control; }

    virtual void OnCommand(int id, int code);
    // The colour of a label's or link's text.
    [[nodiscard]] virtual COLORREF TextColour(HWND control) const;

private:
    struct Placed {
        HWND hwnd;
        Kind kind;
        RECT units;  // left, top, width, height
        theme::FontKind font;
        const wchar_t* picture;
    };
    HWND Place(HWND control, Kind kind, int x, int y, int w, int h, theme::FontKind font, const wchar_t* picture);
    [[nodiscard]] const Placed* Find(HWND control) const;
    void ApplyLayout();
    void FitClientArea();
    void CentreOn(HWND owner);
    void DrawItem(const DRAWITEMSTRUCT& item);

    std::vector<Placed> placed_;
    int clientW_ = 0, clientH_ = 0;
    HWND firstFocus_ = nullptr;
    HWND lastFocus_ = nullptr;
    bool closing_ = false;
    bool showing_ = false;
};

class TAboutForm : public TToolForm {
public:
    TAboutForm();
    HWND OKBtn = nullptr, MakerLogoImage = nullptr, VantorelImage = nullptr;
    HWND Label1 = nullptr, Label2 = nullptr, Label3 = nullptr, LinkLabel = nullptr;
    // Adds " " + version to Label1 unless it carries it already.
    void AddVersionOnce(const std::string& version);
    void LinkLabelClick();

private:
    void OnCommand(int id, int code) override;
    [[nodiscard]] COLORREF TextColour(HWND control) const override;
};

class THelpForm : public TToolForm {
public:
    THelpForm();
    HWND CloseBtn = nullptr, HelpText = nullptr;
};

class TDonateForm : public TToolForm {
public:
    TDonateForm();
    HWND DonateURL = nullptr, QRImage = nullptr, DonateLabel = nullptr, CloseBtn = nullptr;
    void FormCreate();
    void DonateURLClick();

private:
    void OnCommand(int id, int code) override;
    [[nodiscard]] COLORREF TextColour(HWND control) const override;
};

extern TAboutForm* AboutForm;
extern THelpForm* HelpForm;
extern TDonateForm* DonateForm;

// The help text, one entry per line of the text box.
extern const wchar_t* const kHelpLines[19];

}  // namespace vantorel
