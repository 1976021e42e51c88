// The profile reader on any bytes: the text it decodes is valid UTF-8, every marked line
// gives exactly one row in its own list, and each list is in one consistent order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "profile/profile.h"
#include "tests/fuzz/fuzz.h"

namespace {

using vantorel::platform::CompareIgnoreCase;

int Sign(int n) { return (n > 0) - (n < 0); }

// The names as a multiset: what the sort may reorder but never add or lose.
std::vector<std::string> Bytewise(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

void CheckOrder(const std::vector<std::string>& names)
{
    for (std::size_t i = 1; i < names.size(); ++i) {
        FUZZ_CHECK(CompareIgnoreCase(names[i - 1], names[i]) <= 0);
    }
    // A sort needs a strict weak order: antisymmetric, and transitive. All pairs and triples of
    // the first names, so that an inconsistent comparison shows on small inputs; each pair is
    // compared once.
    const std::size_t n = std::min<std::size_t>(names.size(), 10);
    std::vector<int> sign(n * n);
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) sign[a * n + b] = Sign(CompareIgnoreCase(names[a], names[b]));
    }
    for (std::size_t a = 0; a < n; ++a) {
        FUZZ_CHECK(sign[a * n + a] == 0);
        for (std::size_t b = 0; b < n; ++b) {
            FUZZ_CHECK(sign[a * n + b] == -sign[b * n + a]);
            for (std::size_t c = 0; c < n; ++c) {
                if (sign[a * n + b] <= 0 && sign[b * n + c] <= 0) FUZZ_CHECK(sign[a * n + c] <= 0);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantorel;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string text = DecodeProfileText(bytes);
    FUZZ_CHECK(fuzz::IsValidUtf8(text));

    // What the lists must hold, found line by line from the decoded text.
    std::vector<std::string> licensed, demo;
    std::size_t lineBytes = 0;
    for (const std::string& line : SplitProfileLines(text)) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        lineBytes += line.size();
        const std::size_t colon = line.find(':');
        const std::string name = colon == std::string::npos ? std::string() : line.substr(0, colon);
        FUZZ_CHECK(CutPluginName(line) == name);
        if (line.find("Authorized") != std::string::npos) {
            licensed.push_back(name);
        } else if (line.find("Demo") != std::string::npos) {
            demo.push_back(name);
        }
    }
    FUZZ_CHECK(lineBytes <= text.size());

    const ProfileNames names = ParseProfile(bytes);
    FUZZ_CHECK(Bytewise(names.licensed) == Bytewise(licensed));
    FUZZ_CHECK(Bytewise(names.demo) == Bytewise(demo));
    for (const auto* list : {&names.licensed, &names.demo}) {
        for (const std::string& name : *list) {
            FUZZ_CHECK(fuzz::IsValidUtf8(name));
            FUZZ_CHECK(name.find_first_of(":\r\n") == std::string::npos);
        }
        CheckOrder(*list);
    }
    return 0;
}
