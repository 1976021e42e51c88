/*
 * Builds the run's log in memory: AddLog stamps each line with the clock, escapes it through
 * EscapeControls and appends it with CR LF to one text, which Lines splits apart again and Save
 * writes out whole. The stamp is cached and reformatted only when the clock's second changes, so
 * most lines cost no formatting. AppendName joins a folder and a name without doubling a
 * separator, and LogFileName uses it for the log's own file.
 */
#include "cleanup/log.h"

namespace vantorel {

std::string EscapeControls(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Escapes only ever lengthen the text, so the input's size is the least the result needs.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            // U+0080 to U+009F in UTF-8; some terminals act on these as they do on ESC.
            const auto low = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[low >> 4];
            out += kHex[low & 0xF];
        } else {
            // Printable ASCII, every byte from 0x80 up, and a C2 not followed by 80 to 9F all pass
            // unchanged.
            out += static_cast<char>(c);
        }
    }
    return out;
}

CleanupLog::CleanupLog(Clock clock) : clock_(std::move(clock)) {}

void CleanupLog::AddLog(std::string_view text)
{
    const platform::LocalTime now = clock_();
    const auto& last = stampedAt_;
    // At exact midnight the stamp depends on the milliseconds too: no reuse then.
    const bool midnight = now.hour == 0 && now.minute == 0 && now.second == 0;
    // Comparing the fields is cheaper than formatting; any one that differs from the cached moment
    // forces a new stamp.
    if (midnight || now.second != last.second || now.minute != last.minute || now.hour != last.hour ||
        now.day != last.day || now.month != last.month || now.year != last.year) {
        stamp_ = platform::RegionalStamp(now);
        // After midnight the member's initial value is stored instead, so the next line's stamp is
        // never taken from a midnight moment.
        stampedAt_ = midnight ? platform::LocalTime{-1} : now;
    }
    text_ += stamp_;
    text_ += " - ";
    text_ += EscapeControls(text);
    text_ += "\r\n";
    ++count_;
}

std::vector<std::string> CleanupLog::Lines() const
{
    // An escaped line holds no CR LF of its own.
    std::vector<std::string> lines;
    // count_ is the number of AddLog calls since the last Clear, which is exactly the number of
    // lines.
    lines.reserve(count_);
    for (std::size_t start = 0; start < text_.size();) {
        // Every line AddLog writes ends in CR LF, so a separator is always found and start lands
        // exactly on text_.size() after the last one.
        const std::size_t end = text_.find("\r\n", start);
        lines.push_back(text_.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void CleanupLog::Save(const std::filesystem::path& file) const
{
    // The text is kept as UTF-8 and converted to the ANSI code page only here.
    platform::WriteWholeFileAtomically(file, platform::Utf8ToAnsi(text_));
}

std::filesystem::path AppendName(const std::filesystem::path& dir, std::string_view name)
{
    // A trailing '/' counts as a separator as well, so "C:/R/" plus "a.log" gives "C:/R/a.log"
    // rather than a doubled separator.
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
    // The compact stamp of the given time, not of the moment of the call, names the file.
    return AppendName(removalDir, "Vantorel_" + platform::CompactStamp(time) + ".log");
}

}  // namespace vantorel
