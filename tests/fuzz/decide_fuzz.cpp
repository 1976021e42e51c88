// The decision and the place in the removal folder, from fuzzed bytes: a file key, its
// catalogue names, grid rows with keep texts, the mono option, a scanned folder and an item
// below it. The outcome must follow the rules, as worked out again here from the rows; every
// matched row must really match; and every destination must lie inside the removal folder's
// vendor folder, or the item has none and says why.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "cleanup/cleanup.h"
#include "lists/grid.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz.h"

namespace {

using namespace vantorel;
namespace fs = std::filesystem;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool Flag() { return (Byte() & 1) != 0; }
    // Up to max bytes, ended early by a zero byte.
    std::string Text(std::size_t max)
    {
        std::string s;
        while (s.size() < max && at_ < size_) {
            const char c = static_cast<char>(data_[at_++]);
            if (c == '\0')
                break;
            s += c;
        }
        return s;
    }
    template <std::size_t N>
    const char* Pick(const char* const (&pool)[N])
    {
        return pool[Byte() % N];
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Names drawn from a pool that makes matches likely, or raw bytes.
const char* const kNames[] = {"", "Lic A", "lic a", "LIC A", "Demo B", "demo b", "Lic A ", "Lic\xC3\x84", "B"};
// Keep texts with the reading the rules give them (nothing: each grid's own default).
struct KeepCase {
    const char* text;
    std::optional<bool> reads;
};
const KeepCase kKeeps[] = {{"True", true},   {"false", false}, {"TRUE", true},     {"1", true},
                           {"0", false},     {"0.0", false},   {"2e3", true},      {"", std::nullopt},
                           {"yes", std::nullopt}, {"Truee", std::nullopt}, {"-0", false}, {"1.", true}};
const char* const kKeyStems[] = {"UAD Neve", "UAD Neve (m)", "UAD", "uad Neve", "UADx(m)", "Neve UAD", "UAD (m"};
const char* const kParts[] = {"Universal Audio", "Universal Audiophile", "universal audio", "..", ".", "VST3",
                              "Common", "Universal Audio ", "x"};

std::string Name(Bytes& in)
{
    return in.Byte() % 4 == 0 ? in.Text(6) : in.Pick(kNames);
}

char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

struct Built {
    Grid grid;
    std::vector<std::optional<bool>> reads;
};

Built MakeGrid(Bytes& in)
{
    Built b;
    const int rows = in.Byte() % 5;
    for (int r = 0; r < rows; ++r) {
        const KeepCase& keep = kKeeps[in.Byte() % std::size(kKeeps)];
        b.grid.rows.push_back({keep.text, Name(in)});
        b.reads.push_back(keep.reads);
    }
    return b;
}

// The verdict of one grid on the names, worked out row by row.
CheckResult Verdict(const Built& b, const std::vector<std::string>& names, bool licensed)
{
    CheckResult r{licensed, false};
    for (const auto& name : names) {
        if (name.empty())
            continue;
        for (std::size_t row = 0; row < b.grid.RowCount(); ++row) {
            if (!SameName(name, b.grid.Cell(kNameColumn, row)))
                continue;
            r.found = true;
            const bool keep = b.reads[row].value_or(licensed);
            if (licensed && !keep)
                r.keep = false;
            if (!licensed && keep)
                r.keep = true;
        }
    }
    return r;
}

fs::path Root()
{
#ifdef _WIN32
    return fs::path(L"C:\\base");
#else
    return fs::path("/base");
#endif
}

bool Inside(const fs::path& p, const fs::path& dir)
{
    auto d = dir.begin();
    auto q = p.begin();
    for (; d != dir.end(); ++d, ++q) {
        if (q == p.end() || *q != *d)
            return false;
    }
    return q != p.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    std::string key = in.Byte() % 3 == 0 ? in.Text(12) : in.Pick(kKeyStems);
    if (in.Flag())
        key += " (m)";
    // A file name: one component, printable, nothing a Windows name may not hold.
    for (char& c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    PluginCatalogue catalogue;
    std::vector<std::string> names;
    const bool inCatalogue = in.Flag();
    if (inCatalogue) {
        const int count = in.Byte() % 4;
        for (int n = 0; n < count; ++n)
            names.push_back(Name(in));
        catalogue.Add(key, names);
    }
    const Built lic = MakeGrid(in);
    const Built demo = MakeGrid(in);
    const bool keepMono = in.Flag();

    const Decision d = Decide(catalogue, lic.grid, demo.grid, keepMono, key);
    const CheckResult licensed = Verdict(lic, names, true), demoed = Verdict(demo, names, false);
    FUZZ_CHECK(d.inCatalogue == inCatalogue);
    FUZZ_CHECK(d.licensed.found == licensed.found && d.licensed.keep == licensed.keep);
    FUZZ_CHECK(d.demo.found == demoed.found && d.demo.keep == demoed.keep);
    const bool mono = key.find("(m)") != std::string::npos;
    FUZZ_CHECK(d.mono == mono);
    if (licensed.found && licensed.keep && !mono) {
        FUZZ_CHECK(d.outcome == Outcome::Stays);
    } else if ((demoed.found && !demoed.keep) || (licensed.found && !licensed.keep) || (mono && !keepMono)) {
        FUZZ_CHECK(d.outcome == Outcome::Removing);
    } else {
        FUZZ_CHECK(d.outcome == Outcome::Keeping);
    }
    if (!keepMono && mono && key.rfind("UAD", 0) == 0)
        FUZZ_CHECK(d.outcome == Outcome::Removing);
    for (const MatchedRow& m : d.matches) {
        const Built& b = m.list == ListId::LicList ? lic : demo;
        FUZZ_CHECK(m.row < b.grid.RowCount());
        FUZZ_CHECK(!m.name.empty());
        FUZZ_CHECK(SameName(m.name, b.grid.Cell(kNameColumn, m.row)));
        FUZZ_CHECK(m.keepText == b.grid.Cell(kKeepColumn, m.row));
        FUZZ_CHECK(m.keep == b.reads[m.row].value_or(m.list == ListId::LicList));
    }
    FUZZ_CHECK(d.NotFound() == d.matches.empty());

    // The scanned folder may hold "." and ".."; the listing below it never does.
    const fs::path removal = Root() / "Desktop" / "UAD_Removed_Plugins_20240131_142305";
    fs::path folder = Root();
    for (int n = in.Byte() % 6; n > 0; --n)
        folder /= in.Byte() % 5 == 0 ? platform::PathFromUtf8(in.Text(5)) : fs::path(in.Pick(kParts));
    std::vector<fs::path> below;
    for (int n = in.Byte() % 4; n > 0; --n) {
        const std::string part = in.Pick(kParts);
        if (part != "." && part != "..")
            below.push_back(platform::PathFromUtf8(part));
    }
    const Format format = Formats[in.Byte() % Formats.size()].format;
    const FormatInfo& info = InfoOf(format);
    fs::path source = folder;
    for (const auto& part : below)
        source /= part;
    source /= platform::PathFromUtf8(key + std::string(info.extension));

    const std::optional<PlannedItem> item = PlaceItem(folder, source, format, removal);
    FUZZ_CHECK(item.has_value() == (key.rfind("UAD", 0) == 0));
    if (!item)
        return 0;
    FUZZ_CHECK(item->fileKey == key && item->source == source && item->format == format);
    if (item->destination.empty()) {
        FUZZ_CHECK(!item->destinationError.empty());
        return 0;
    }
    const fs::path vendor = removal / platform::PathFromUtf8(info.tag) / "Universal Audio";
    const fs::path destination = item->destination.lexically_normal();
    FUZZ_CHECK(Inside(destination, vendor));
    FUZZ_CHECK(destination.filename() == platform::PathFromUtf8(key + std::string(info.extension)));
    // With "Universal Audio" below the scanned folder, the place is what follows the last one.
    for (std::size_t i = below.size(); i-- > 0;) {
        if (below[i] == "Universal Audio") {
            fs::path expected = vendor;
            for (std::size_t j = i + 1; j < below.size(); ++j)
                expected /= below[j];
            FUZZ_CHECK(destination == (expected / destination.filename()).lexically_normal());
            break;
        }
    }
    return 0;
}
