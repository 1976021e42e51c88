// The configuration loader on any bytes: the row counts never change, a keep cell only ever
// holds "True" or "False", a text that is not JSON changes nothing, and whatever the grids
// then hold saves and loads back cell for cell. Names cut from the input bytes go through the
// same save and load.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config.h"
#include "lists/grid.h"
#include "tests/fuzz/fuzz.h"

namespace {

using namespace vantorel;

const Grid kDemoBefore{{{kFalseText, "Demo A"}, {kTrueText, "Demo B"}, {kFalseText, "Demo C"}}};
const Grid kLicBefore{{{kTrueText, "Lic D"}, {kFalseText, ""}}};

// Saved, the text is the byte-order mark and JSON with every control character escaped; loaded
// into grids of the same size, it gives back every cell. A name that is not valid UTF-8 comes
// back as valid UTF-8.
void RoundTrip(const Grid& demo, const Grid& lic)
{
    const std::string text = ConfigText(demo, lic);
    FUZZ_CHECK(text.compare(0, 3, "\xEF\xBB\xBF") == 0);
    FUZZ_CHECK(IsConfigJson(text));
    for (const char c : text) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);

    Grid demoBack{std::vector<GridRow>(demo.RowCount(), GridRow{kFalseText, "old"})};
    Grid licBack{std::vector<GridRow>(lic.RowCount(), GridRow{kFalseText, "old"})};
    LoadConfigText(demoBack, licBack, text);
    for (const auto& [saved, loaded] : {std::pair{&demo, &demoBack}, std::pair{&lic, &licBack}}) {
        FUZZ_CHECK(loaded->RowCount() == saved->RowCount());
        for (std::size_t r = 0; r < saved->RowCount(); ++r) {
            FUZZ_CHECK(loaded->Cell(kKeepColumn, r) == KeepText(saved->Cell(kKeepColumn, r) == kTrueText));
            const std::string& name = saved->Cell(kNameColumn, r);
            if (fuzz::IsValidUtf8(name)) {
                FUZZ_CHECK(loaded->Cell(kNameColumn, r) == name);
            } else {
                FUZZ_CHECK(fuzz::IsValidUtf8(loaded->Cell(kNameColumn, r)));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Grid demo = kDemoBefore, lic = kLicBefore;
    bool failed = false;
    try {
        LoadConfigText(demo, lic, bytes);
    } catch (const std::runtime_error& e) {
        failed = true;
        FUZZ_CHECK(*e.what() != '\0');
    }
    FUZZ_CHECK(demo.RowCount() == kDemoBefore.RowCount());
    FUZZ_CHECK(lic.RowCount() == kLicBefore.RowCount());
    if (!IsConfigJson(bytes)) {
        FUZZ_CHECK(!failed);
        FUZZ_CHECK(demo.rows == kDemoBefore.rows);
        FUZZ_CHECK(lic.rows == kLicBefore.rows);
    }
    for (const Grid* grid : {&demo, &lic}) {
        for (const GridRow& row : grid->rows) {
            FUZZ_CHECK(row[kKeepColumn] == kTrueText || row[kKeepColumn] == kFalseText);
            FUZZ_CHECK(fuzz::IsValidUtf8(row[kNameColumn]));
        }
    }
    RoundTrip(demo, lic);

    // The input as names, one per line, with keep cells of every kind.
    Grid named;
    std::size_t start = 0;
    const char* const keeps[] = {kTrueText, kFalseText, "true", ""};
    for (std::size_t i = 0; i <= bytes.size() && named.RowCount() < 64; ++i) {
        if (i == bytes.size() || bytes[i] == '\n') {
            named.rows.push_back({keeps[named.RowCount() % 4], std::string(bytes.substr(start, i - start))});
            start = i + 1;
        }
    }
    RoundTrip(named, lic);
    return 0;
}
