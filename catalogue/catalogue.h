// The built-in table from a plug-in file's base name (as installed, without extension) to the
// licence names that cover it. Look-ups are exact and case-sensitive.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantorel {

// Always two elements: the first licence name, and a second one or the empty text.
using sarray = std::vector<std::string>;

class PluginCatalogue {
public:
    // Throws std::runtime_error("Duplicates not allowed") when key is already present.
    void Add(std::string key, sarray value);
    [[nodiscard]] bool ContainsKey(std::string_view key) const;
    // Only for a key that ContainsKey reported; throws std::out_of_range otherwise.
    [[nodiscard]] const sarray& Items(std::string_view key) const;
    [[nodiscard]] std::size_t Count() const noexcept { return rows_.size(); }

private:
    std::unordered_map<std::string, sarray> rows_;
};

// All 429 rows.
PluginCatalogue BuildPluginCatalogue();

// The base names the table is built from (each may also have a "(m)" twin), so that checks can
// walk the whole table, which PluginCatalogue itself never enumerates.
std::span<const std::string_view> CatalogueBaseKeys();

}  // namespace vantorel
