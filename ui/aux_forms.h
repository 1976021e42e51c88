// The About, Help and Donate windows: tool windows without title-bar buttons, on top, centred
// on the main window, shown modally and hidden again (never destroyed), so what they show and
// what was typed into them lasts until the program ends.
#pragma once

#include <windows.h>

#include <string>

#include "ui/base_window.h"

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
    void CreateForm(const wchar_t* caption, int clientW, int clientH);
    HWND AddControl(const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h, int id);
    virtual void OnCommand(int id, int code);
    virtual bool OnCtlColor(HDC dc, HWND control, HBRUSH& brush);
    virtual bool OnSetCursor(HWND) { return false; }

private:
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
    bool OnCtlColor(HDC dc, HWND control, HBRUSH& brush) override;
    bool OnSetCursor(HWND control) override;
};

class THelpForm : public TToolForm {
public:
    THelpForm();
    HWND CloseBtn = nullptr, HelpText = nullptr;

private:
    void OnCommand(int id, int code) override;
    bool OnCtlColor(HDC dc, HWND control, HBRUSH& brush) override;
};

class TDonateForm : public TToolForm {
public:
    TDonateForm();
    HWND DonateURL = nullptr, QRImage = nullptr, DonateLabel = nullptr, CloseBtn = nullptr;
    void FormCreate();
    void DonateURLClick();

private:
    void OnCommand(int id, int code) override;
    bool OnCtlColor(HDC dc, HWND control, HBRUSH& brush) override;
    bool OnSetCursor(HWND control) override;
};

extern TAboutForm* AboutForm;
extern THelpForm* HelpForm;
extern TDonateForm* DonateForm;

// The help text, one entry per line of the text box.
extern const wchar_t* const kHelpLines[19];

}  // namespace vantorel
