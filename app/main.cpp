// The entry: the shared module, then the main window, then the About, Donate and Help windows,
// and the event loop until the main window closes.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "ui/aux_forms.h"
#include "ui/data_module.h"
#include "ui/vantorel_form.h"

using namespace vantorel;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int nCmdShow)
{
    // Per-monitor (v2) awareness comes from the manifest; older systems and Wine ignore it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);

    static TCentralDataModule dataModule;
    CentralDataModule = &dataModule;
    static TVantorelForm mainForm;
    VantorelForm = &mainForm;
    if (!mainForm.Create(nCmdShow)) return 1;
    static TAboutForm aboutForm;
    AboutForm = &aboutForm;
    static TDonateForm donateForm;
    DonateForm = &donateForm;
    static THelpForm helpForm;
    HelpForm = &helpForm;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(mainForm.Handle(), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CoUninitialize();
    return 0;
}
