// Prompts that answer from a script and record what was asked, so the window's handlers run
// without a person. An unscripted question is recorded and answered No / Cancel.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/prompts.h"

namespace vantorel::testing {

// What a task reported through its progress, and when Cancel is pressed.
struct ProgressScript {
    struct Step {
        std::size_t done, total;
        std::string current;
    };
    std::vector<std::string> titles;      // one per task started
    std::vector<Step> steps;              // over all tasks, in order
    std::size_t ended = 0;                // tasks whose report was closed
    std::optional<std::size_t> cancelAt;  // Cancel is pressed while steps[cancelAt] is in hand
};

class ScriptedProgress final : public ProgressReport {
public:
    explicit ScriptedProgress(ProgressScript& script) : script_(script) {}
    ~ScriptedProgress() override { ++script_.ended; }
    void Next(std::size_t done, std::size_t total, const std::string& current) override
    {
        script_.steps.push_back({done, total, current});
    }
    bool CancelRequested() override { return script_.cancelAt && script_.steps.size() > *script_.cancelAt; }

private:
    ProgressScript& script_;
};

struct ScriptedPrompts final : Prompts {
    // Answers, used front first.
    std::deque<bool> yesNo;
    std::deque<std::optional<std::filesystem::path>> files;    // open and save dialogs
    std::deque<std::optional<std::filesystem::path>> folders;  // folder chooser
    std::deque<std::optional<std::string>> inputs;             // nullopt = Cancel

    // What was asked.
    std::vector<std::string> messages, questions, confirmations, errors, urls;
    std::vector<FileDialogSettings> fileDialogs;
    std::vector<std::pair<std::string, std::filesystem::path>> folderRequests;
    std::vector<std::string> inputCaptions;

    void ShowMessage(HWND, const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(HWND, const std::string& text) override
    {
        questions.push_back(text);
        if (yesNo.empty()) return false;
        bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    void ConfirmOk(HWND, const std::string& text) override { confirmations.push_back(text); }
    void ShowError(HWND, const std::string& text) override { errors.push_back(text); }
    std::optional<std::filesystem::path> OpenFile(HWND, const FileDialogSettings& s) override { return NextFile(s); }
    std::optional<std::filesystem::path> SaveFile(HWND, const FileDialogSettings& s) override { return NextFile(s); }
    std::optional<std::filesystem::path> ChooseFolder(HWND, const std::string& title,
                                                      const std::filesystem::path& initial) override
    {
        folderRequests.emplace_back(title, initial);
        if (folders.empty()) return std::nullopt;
        auto answer = folders.front();
        folders.pop_front();
        return answer;
    }
    std::string InputBox(HWND, const std::string& caption, const std::string& prompt,
                         const std::string& preset) override
    {
        inputCaptions.push_back(caption + "|" + prompt + "|" + preset);
        if (inputs.empty()) return preset;
        auto answer = inputs.front();
        inputs.pop_front();
        return answer ? *answer : preset;
    }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }

    ProgressScript progress;
    // When set, tasks report through this instead of the script (the real dialog, say).
    std::function<std::unique_ptr<ProgressReport>(HWND, const std::string&)> progressFactory;
    std::unique_ptr<ProgressReport> StartProgress(HWND owner, const std::string& title) override
    {
        progress.titles.push_back(title);
        if (progressFactory) return progressFactory(owner, title);
        return std::make_unique<ScriptedProgress>(progress);
    }

private:
    std::optional<std::filesystem::path> NextFile(const FileDialogSettings& s)
    {
        fileDialogs.push_back(s);
        if (files.empty()) return std::nullopt;
        auto answer = files.front();
        files.pop_front();
        return answer;
    }
};

}  // namespace vantorel::testing
