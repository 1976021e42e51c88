#include "config/config.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/platform.h"

namespace vantorel {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr const char* kDemoMember = "DemoList";
constexpr const char* kLicMember = "LicList";
constexpr const char* kChecked = "Checked";
constexpr const char* kText = "Text";

void SaveGrid(Json& root, const Grid& grid, const char* member)
{
    Json rows = Json::array();
    for (const auto& row : grid.rows) {
        Json element = Json::object();
        element[kChecked] = row[kKeepColumn] == kTrueText;
        element[kText] = row[kNameColumn];
        rows.push_back(std::move(element));
    }
    root[member] = std::move(rows);
}

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

std::string RowOf(const char* member, std::size_t row)
{
    return std::string("'") + member + "' row " + std::to_string(row);
}

// Reading is strict about kinds, because only a file this program saved is expected:
// - the member must be an array ("Value 'DemoList' is not an array");
// - each element that reaches a row must be an object ("Value 'DemoList' row 3 is not an
//   object"); rows count from 0, as the grid counts them;
// - "Checked" must be a JSON boolean and "Text" a JSON string: no "true" as text, no 0 or 1,
//   no null, no number as a name ("Value 'Checked' of 'DemoList' row 3 is not a boolean",
//   "Value 'Text' of 'DemoList' row 3 is not a string");
// - a missing "Checked" or "Text" is "Value 'Checked' not found" / "Value 'Text' not found".
// Elements past the grid's last row are not looked at; other members are ignored.
// Each row is written as soon as it is read, "Checked" before "Text": rows before a failure
// keep their new cells, and a failing "Text" leaves its row's keep cell already set.
void LoadGrid(const Json& root, Grid& grid, const char* member)
{
    const auto found = root.find(member);
    if (found == root.end()) {
        Fail(std::string("Value '") + member + "' not found");
    }
    if (!found->is_array()) {
        Fail(std::string("Value '") + member + "' is not an array");
    }
    const auto& elements = *found;
    const std::size_t n = std::min(grid.RowCount(), elements.size());
    for (std::size_t r = 0; r < n; ++r) {
        const auto& element = elements[r];
        if (!element.is_object()) {
            Fail("Value " + RowOf(member, r) + " is not an object");
        }
        const auto checked = element.find(kChecked);
        if (checked == element.end()) {
            Fail(std::string("Value '") + kChecked + "' not found");
        }
        if (!checked->is_boolean()) {
            Fail(std::string("Value '") + kChecked + "' of " + RowOf(member, r) + " is not a boolean");
        }
        grid.SetCell(kKeepColumn, r, KeepText(checked->get<bool>()));

        const auto text = element.find(kText);
        if (text == element.end()) {
            Fail(std::string("Value '") + kText + "' not found");
        }
        if (!text->is_string()) {
            Fail(std::string("Value '") + kText + "' of " + RowOf(member, r) + " is not a string");
        }
        grid.SetCell(kNameColumn, r, text->get<std::string>());
    }
}

// Follows the parse only to count the depth of nesting: a document too deep to build is
// turned away before anything is built.
class DepthCheck final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Open() { return ++depth_ <= kMaxConfigDepth; }
    bool Close()
    {
        --depth_;
        return true;
    }
    std::size_t depth_ = 0;
};

}  // namespace

bool IsConfigJson(std::string_view bytes)
{
    DepthCheck check;
    // The parser skips a leading byte-order mark itself; a file without one reads the same.
    return Json::sax_parse(bytes, &check);
}

std::string ConfigText(const Grid& demoList, const Grid& licList)
{
    Json root = Json::object();
    SaveGrid(root, demoList, kDemoMember);
    SaveGrid(root, licList, kLicMember);
    // The dump escapes the control characters that have no short escape as \u00xx, so every
    // saved name loads back. Names are valid UTF-8; should one not be, its bad bytes become
    // U+FFFD rather than making the save fail.
    const std::string text = root.dump(-1, ' ', false, Json::error_handler_t::replace);

    std::string bytes;
    bytes.reserve(kBom.size() + text.size());
    bytes.append(kBom).append(text);
    return bytes;
}

void SaveConfig(const Grid& demoList, const Grid& licList, const std::filesystem::path& file)
{
    platform::WriteWholeFileAtomically(file, ConfigText(demoList, licList));
}

void LoadConfig(Grid& demoList, Grid& licList, const std::filesystem::path& file)
{
    // A folder at the path is no configuration file either. Any other trouble looking at the
    // path is left to the read, which reports it with the system's words.
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found || std::filesystem::is_directory(status)) {
        return;
    }
    LoadConfigText(demoList, licList, platform::ReadWholeFile(file));
}

void LoadConfigText(Grid& demoList, Grid& licList, std::string_view bytes)
{
    if (!IsConfigJson(bytes)) {
        return;
    }
    const Json root = Json::parse(bytes, nullptr, false);
    if (root.is_discarded()) {
        return;
    }
    if (!root.is_object()) {
        Fail("Invalid class typecast");
    }
    LoadGrid(root, demoList, kDemoMember);
    LoadGrid(root, licList, kLicMember);
}

void LoadConfigListsText(Grid& demoList, Grid& licList, std::string_view bytes)
{
    if (!IsConfigJson(bytes)) {
        Fail("The configuration is not JSON");
    }
    const Json root = Json::parse(bytes, nullptr, false);
    if (!root.is_object()) {
        Fail("Invalid class typecast");
    }
    // Rows to receive every element; the reading itself is the load's, with its checks and words.
    Grid demo, lic;
    for (auto [grid, member] : {std::pair{&demo, kDemoMember}, std::pair{&lic, kLicMember}}) {
        const auto found = root.find(member);
        if (found != root.end() && found->is_array()) {
            grid->SetRowCount(found->size());
        }
    }
    LoadConfigText(demo, lic, bytes);
    demoList = std::move(demo);
    licList = std::move(lic);
}

std::filesystem::path ConfigTargetPath(const std::filesystem::path& documents, const std::filesystem::path& chosen)
{
    // operator/ would put a name that starts at a root on the documents folder's drive.
    if (chosen.has_root_name() || chosen.has_root_directory()) {
        return chosen;
    }
    return documents / chosen;
}

}  // namespace vantorel
