#include "cleanup/log.h"

namespace vantorel {

CleanupLog::CleanupLog(Clock clock) : clock_(std::move(clock)) {}

void CleanupLog::AddLog(std::string_view text)
{
    std::string line = platform::RegionalStamp(clock_());
    line += " - ";
    line += text;
    lines_.push_back(std::move(line));
}

void CleanupLog::Save(const std::filesystem::path& file) const
{
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    platform::WriteWholeFileAtomically(file, platform::Utf8ToAnsi(text));
}

std::filesystem::path AppendName(const std::filesystem::path& dir, std::string_view name)
{
    auto text = dir.native();
    const bool endsInSeparator = !text.empty() && (text.back() == std::filesystem::path::preferred_separator ||
                                                   text.back() == static_cast<decltype(text)::value_type>('/'));
    if (!endsInSeparator)
        text += std::filesystem::path::preferred_separator;
    text += platform::PathFromUtf8(name).native();
    return text;
}

std::filesystem::path LogFileName(const std::filesystem::path& removalDir, const platform::LocalTime& time)
{
    return AppendName(removalDir, "Vantorel_" + platform::CompactStamp(time) + ".log");
}

}  // namespace vantorel
