// Log lines from any text: a line never holds a control character, whatever the text held,
// and undoing the escapes of a text without backslashes gives back the text byte for byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "cleanup/log.h"
#include "tests/fuzz/fuzz.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The documented escapes read back: \r \n \t, \xHH, \u00HH (a C1 control in UTF-8).
std::string Unescape(std::string_view shown)
{
    std::string out;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\\') {
            out += shown[i];
            continue;
        }
        FUZZ_CHECK(i + 1 < shown.size());
        const char kind = shown[++i];
        if (kind == 'r') {
            out += '\r';
        } else if (kind == 'n') {
            out += '\n';
        } else if (kind == 't') {
            out += '\t';
        } else if (kind == 'x') {
            FUZZ_CHECK(i + 2 < shown.size() && HexValue(shown[i + 1]) >= 0 && HexValue(shown[i + 2]) >= 0);
            out += static_cast<char>(HexValue(shown[i + 1]) * 16 + HexValue(shown[i + 2]));
            i += 2;
        } else {
            FUZZ_CHECK(kind == 'u' && shown.substr(i + 1, 2) == "00" && i + 4 < shown.size());
            out += '\xC2';
            out += static_cast<char>(HexValue(shown[i + 3]) * 16 + HexValue(shown[i + 4]));
            i += 4;
        }
    }
    return out;
}

bool IsControl(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    return c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(s[i + 1]) <= 0x9F;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantorel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string shown = EscapeControls(text);
    for (std::size_t i = 0; i < shown.size(); ++i) FUZZ_CHECK(!IsControl(shown, i));
    if (fuzz::IsValidUtf8(text)) FUZZ_CHECK(fuzz::IsValidUtf8(shown));
    if (text.find('\\') == std::string_view::npos) FUZZ_CHECK(Unescape(shown) == text);

    CleanupLog log([] { return platform::LocalTime{2024, 1, 31, 14, 23, 5, 0}; });
    log.AddLog(text);
    FUZZ_CHECK(log.Lines().size() == 1);
    FUZZ_CHECK(log.Lines()[0].find_first_of("\r\n") == std::string::npos);
    return 0;
}
