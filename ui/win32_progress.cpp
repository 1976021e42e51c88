#include <shlobj.h>
#include <shlguid.h>

#include "platform/platform.h"
#include "ui/com_ref.h"
#include "ui/prompts.h"

namespace vantorel {
namespace {

// A run that is over within about a second shows no dialog at all.
constexpr unsigned long long kShowAfterMs = 1000;
// How often a long copy lets the window answer.
constexpr unsigned long long kBeatEveryMs = 50;

bool IsInputFor(const MSG& msg, HWND owner)
{
    const bool input = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                       (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                       (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCXBUTTONDBLCLK);
    return input && owner && msg.hwnd && (msg.hwnd == owner || IsChild(owner, msg.hwnd));
}

class Win32Progress final : public ProgressReport {
public:
    Win32Progress(HWND owner, std::string title, std::function<unsigned long long()> milliseconds)
        : owner_(owner), title_(std::move(title)), clock_(std::move(milliseconds))
    {
        if (!clock_) clock_ = [] { return static_cast<unsigned long long>(GetTickCount64()); };
        start_ = clock_();
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        comInitialised_ = SUCCEEDED(hr);
        // The owner takes no input while the task runs; the task's own pumping below must not
        // start a second task or close the window under it.
        focus_ = GetFocus();
        if (owner_ && IsWindowEnabled(owner_)) {
            EnableWindow(owner_, FALSE);
            disabledOwner_ = true;
        }
        // One large item copied across volumes takes a while on this thread: the copy's
        // heartbeat lets the window answer meanwhile, and brings the dialog up when it is due.
        platform::SetCopyHeartbeat([this] {
            const unsigned long long now = clock_();
            if (now - lastBeat_ < kBeatEveryMs) return;
            lastBeat_ = now;
            Poll();
        });
    }

    ~Win32Progress() override
    {
        platform::SetCopyHeartbeat({});
        if (dialog_.p) dialog_->StopProgressDialog();
        Release();  // before COM goes
        if (disabledOwner_) {
            EnableWindow(owner_, TRUE);
            SetActiveWindow(owner_);
            if (focus_ && IsWindow(focus_)) SetFocus(focus_);
        }
        if (comInitialised_) CoUninitialize();
        // A quit that arrived during the task ends the program once the task is over.
        if (quit_) PostQuitMessage(quitCode_);
    }

    void Next(std::size_t done, std::size_t total, const std::string& current) override
    {
        done_ = done;
        total_ = total;
        current_ = platform::Widen(current);
        Poll();
        ShowItem();
    }

    bool CancelRequested() override
    {
        Poll();
        return cancelled_;
    }

private:
    void Show()
    {
        if (FAILED(CoCreateInstance(CLSID_ProgressDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IProgressDialog,
                                    reinterpret_cast<void**>(&dialog_.p)))) {
            failed_ = true;  // the task goes on without a dialog
            return;
        }
        dialog_->SetTitle(platform::Widen(title_).c_str());
        dialog_->SetCancelMsg(L"Stopping after the item in hand...", nullptr);
        if (FAILED(dialog_->StartProgressDialog(owner_, nullptr, PROGDLG_NORMAL | PROGDLG_NOMINIMIZE, nullptr))) {
            Release();
            failed_ = true;
            return;
        }
        ShowItem();  // the item in hand, also when the dialog comes up in the middle of it
    }

    void ShowItem()
    {
        if (!dialog_.p || current_.empty()) return;  // no item yet
        const std::wstring count = L"Item " + std::to_wstring(done_ + 1) + L" of " + std::to_wstring(total_);
        dialog_->SetLine(1, count.c_str(), FALSE, nullptr);
        dialog_->SetLine(2, current_.c_str(), TRUE, nullptr);
        dialog_->SetProgress64(done_, total_ ? total_ : 1);
    }

    void Release()
    {
        if (dialog_.p) dialog_.p->Release();
        dialog_.p = nullptr;
    }

    // Lets the screen answer, shows the dialog once the task has run for long enough, and
    // notes a Cancel.
    void Poll()
    {
        Pump();
        if (!dialog_.p && !failed_ && clock_() - start_ >= kShowAfterMs) Show();
        if (dialog_.p && dialog_->HasUserCancelled()) cancelled_ = true;
    }

    // Paints and answers the thread's windows; input meant for the owner is dropped.
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit_ = true;
                quitCode_ = static_cast<int>(msg.wParam);
                continue;
            }
            if (IsInputFor(msg, owner_)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    HWND owner_;
    std::string title_;
    std::function<unsigned long long()> clock_;
    unsigned long long start_ = 0;
    unsigned long long lastBeat_ = 0;
    std::size_t done_ = 0, total_ = 0;
    std::wstring current_;
    ComRef<IProgressDialog> dialog_;
    HWND focus_ = nullptr;
    bool comInitialised_ = false;
    bool disabledOwner_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
    bool quit_ = false;
    int quitCode_ = 0;
};

}  // namespace

std::unique_ptr<ProgressReport> StartWin32Progress(HWND owner, const std::string& title,
                                                   std::function<unsigned long long()> milliseconds)
{
    return std::make_unique<Win32Progress>(owner, title, std::move(milliseconds));
}

}  // namespace vantorel
