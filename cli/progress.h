// vantorel-cli's progress: one line on standard error that a clean-up or a restore rewrites in
// place as it goes, for instance "VST3, pass 1: 12 of 93  UAD 4K Buss Compressor". Only on a
// terminal: when standard error is a pipe or a file nothing is written, so scripts and their
// logs see exactly what they saw before. Both observers stop the run on an interrupt.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "cleanup/cleanup.h"
#include "cleanup/restore.h"
#include "cli/interrupt.h"

namespace vantorel::cli {

// True when standard error is an interactive terminal (a console on Windows).
bool ErrorIsTerminal();

// The line itself: each Show replaces the text before it, blanking what the new text does not
// cover; Clear leaves an empty line for what follows. Control characters show escaped, as in the
// log (EscapeControls). Nothing is written when disabled.
class ProgressLine {
public:
    using Writer = std::function<void(std::string_view)>;
    ProgressLine(bool enabled, Writer write);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(std::string_view text);
    void Clear();

    static constexpr std::size_t kWidth = 79;  // one line of the narrowest usual terminal

private:
    bool enabled_;
    Writer write_;
    std::size_t shown_ = 0;  // characters on the line now
};

class CleanProgress final : public RunObserver {
public:
    explicit CleanProgress(ProgressLine& line) : line_(line) {}
    void PassStarted(Format format, int pass, std::size_t items) override;
    void ItemStarted(const PlannedItem& item, std::size_t index) override;
    bool StopRequested() override { return InterruptRequested(); }

private:
    ProgressLine& line_;
    std::string pass_;
    std::size_t items_ = 0;
};

class RestoreProgress final : public RestoreObserver {
public:
    explicit RestoreProgress(ProgressLine& line) : line_(line) {}
    void ItemStarted(const RestoredItem& item, std::size_t index, std::size_t count) override;
    bool StopRequested() override { return InterruptRequested(); }

private:
    ProgressLine& line_;
};

}  // namespace vantorel::cli
