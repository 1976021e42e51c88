#include "bench/workload.h"

#include "catalogue/catalogue.h"
#include "cleanup/cleanup.h"
#include "profile/profile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <tuple>

namespace vantorel::bench {

const Format kFormats[3] = {
    {"VST3/Universal Audio", "VST3", ".vst3", true},
    {"VST2/Universal Audio", "VST", ".dll", false},
    {"AAX/Universal Audio", "AAX", ".aaxplugin", true},
};

namespace {

// Removed keys in the generated split: 218 of 429, 654 of the 1,287 items of one set.
constexpr std::size_t kTargetMovingKeys = 218;

void WriteFile(const fs::path& file, std::string_view text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A small, fixed pseudo-random sequence, so every run generates the same files.
struct Sequence {
    std::uint64_t state;
    std::uint32_t Next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    std::size_t Below(std::size_t n) { return Next() % n; }
};

}  // namespace

Workload MakeWorkload()
{
    const PluginCatalogue catalogue = BuildPluginCatalogue();
    Workload w;
    for (std::string_view base : CatalogueBaseKeys()) {
        const std::string mono = std::string(base) + "(m)";
        if (catalogue.ContainsKey(mono)) w.keys.push_back(mono);
        w.keys.emplace_back(base);
    }

    // Which keys each licence name covers, in the order the names first appear.
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::size_t>> covers;
    for (std::size_t k = 0; k < w.keys.size(); ++k) {
        for (const std::string& name : catalogue.Items(w.keys[k])) {
            if (name.empty()) continue;
            auto [it, added] = covers.try_emplace(name);
            if (added) names.push_back(name);
            it->second.push_back(k);
        }
    }

    // With demo rows unticked and licensed rows ticked, a key is removed when one of its names
    // is a demo row and, unless it is a mono build, none is a licensed row. Names are tried in a
    // scattered order and made demo rows while the removed keys stay within the target.
    std::set<std::string> demo;
    auto removed = [&](std::size_t k) {
        bool anyDemo = false, allDemo = true;
        for (const std::string& name : catalogue.Items(w.keys[k])) {
            if (name.empty()) continue;
            if (demo.count(name)) {
                anyDemo = true;
            } else {
                allDemo = false;
            }
        }
        return anyDemo && (allDemo || w.keys[k].find("(m)") != std::string::npos);
    };
    auto countRemoved = [&] {
        std::size_t n = 0;
        for (std::size_t k = 0; k < w.keys.size(); ++k) n += removed(k);
        return n;
    };
    std::size_t stride = 7;  // visits every name once: no factor in common with their number
    while (std::gcd(stride, names.size()) != 1) ++stride;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[(i * stride) % names.size()];
        demo.insert(name);
        if (countRemoved() > kTargetMovingKeys) demo.erase(name);
    }
    for (const std::string& name : names) (demo.count(name) ? w.demo : w.authorized).push_back(name);

    // Which keys go is the engine's own decision over the lists this profile gives.
    const ProfileNames lists = ParseProfile(ProfileText(w, 0));
    Grid licList, demoList;
    for (auto [grid, rows, keep] :
         {std::tuple{&licList, &lists.licensed, true}, std::tuple{&demoList, &lists.demo, false}}) {
        grid->SetRowCount(rows->size());
        for (std::size_t r = 0; r < rows->size(); ++r) {
            grid->SetCell(kKeepColumn, r, KeepText(keep));
            grid->SetCell(kNameColumn, r, (*rows)[r]);
        }
    }
    for (const std::string& key : w.keys) {
        if (Decide(catalogue, licList, demoList, true, key).outcome == Outcome::Removing) w.movingKeys.insert(key);
    }
    return w;
}

std::string ProfileText(const Workload& w, std::size_t extraRows)
{
    std::string text =
        "UAD Detailed System Profile\r\n===========================\r\n\r\n"
        "Software Version: 11.1.0 build 8\r\n\r\nPlug-In Licences\r\n----------------\r\n";
    std::size_t a = 0, d = 0;
    // Interleaved, as the vendor's export lists both kinds in one alphabetical block.
    while (a < w.authorized.size() || d < w.demo.size()) {
        if (a < w.authorized.size()) text += w.authorized[a++] + ": Authorized for all devices\r\n";
        if (d < w.demo.size()) text += w.demo[d++] + ": Demo not started\r\n";
    }
    for (std::size_t i = 0; i < extraRows; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "UAD Unlisted Plug-In %04zu", i);
        text += name;
        text += i % 2 == 0 ? ": Authorized for all devices\r\n" : ": Demo, 7 days remaining\r\n";
    }
    text += "\r\nEnd of profile\r\n";
    return text;
}

std::string LargeProfileText(std::size_t lines)
{
    static constexpr std::string_view words[] = {
        "Pultec", "neve", "Teletronix", "LA-2A", "1176", "API", "ssl", "Fairchild", "Studer", "Ampex",
        "EMT", "Lexicon", "Manley", "Oxide", "Tube-Tech", "bx_digital", "Moog", "O'Brien", "Capitol",
        "Ocean Way", "Sphere", "Dangerous", "Helios", "Harrison", "Chandler", "Avalon", "Empirical",
        "Äpfel", "Über", "Élan", "co-op", "Coop", "Delay", "Reverb", "EQ", "Compressor", "Limiter",
        "Collection", "Legacy", "Tape", "Echo", "Channel Strip", "Preamp", "Amp", "Room",
    };
    static constexpr std::string_view states[] = {
        ": Authorized for all devices", ": Demo not started", ": Demo, 12 days remaining", ": Demo expired",
    };
    constexpr std::size_t wordCount = std::size(words);
    Sequence seq{20261212};
    // With a UTF-8 byte-order mark, so the names read the same under any code page.
    std::string text = "\xEF\xBB\xBFUAD Detailed System Profile\r\n";
    for (std::size_t line = 1; line < lines; ++line) {
        if (line % 50 == 0) {  // the profile's other sections: lines with a colon that mark nothing
            text += "    Firmware: 1.4.2\r\n";
            continue;
        }
        std::string name = seq.Below(8) == 0 ? "uad" : "UAD";
        const std::size_t n = 2 + seq.Below(3);
        for (std::size_t k = 0; k < n; ++k) {
            name += ' ';
            name += words[seq.Below(wordCount)];
        }
        name += ' ';
        name += std::to_string(seq.Below(5000));
        text += name;
        text += states[seq.Below(std::size(states))];
        text += "\r\n";
    }
    return text;
}

std::string SetFolder(int set, int sets)
{
    if (sets <= 1) return {};
    char name[32];
    std::snprintf(name, sizeof name, "Set %02d", set + 1);
    return name;
}

void WriteTree(const fs::path& root, const Workload& w, int sets)
{
    for (const Format& f : kFormats) {
        for (int s = 0; s < sets; ++s) {
            const fs::path folder = root / f.folder / SetFolder(s, sets);
            fs::create_directories(folder);
            for (const std::string& key : w.keys) {
                const std::string name = key + std::string(f.extension);
                if (!f.bundle) {
                    WriteFile(folder / name, "placeholder plug-in binary: " + name + "\n");
                    continue;
                }
                const fs::path inner = folder / name / "Contents" / (f.tag == "AAX" ? "x64" : "x86_64-win");
                fs::create_directories(inner);
                WriteFile(inner / name, "placeholder plug-in binary: " + name + "\n");
            }
        }
    }
}

std::vector<Move> Moves(const Workload& w, int sets)
{
    std::vector<Move> moves;
    for (const Format& f : kFormats) {
        for (int s = 0; s < sets; ++s) {
            std::string sub = SetFolder(s, sets);
            if (!sub.empty()) sub += '/';
            for (const std::string& key : w.keys) {
                if (!w.movingKeys.count(key)) continue;
                const std::string name = sub + key + std::string(f.extension);
                moves.push_back({std::string(f.folder) + "/" + name, std::string(f.tag) + "/Universal Audio/" + name});
            }
        }
    }
    return moves;
}

std::size_t ItemCount(const Workload& w, int sets)
{
    return w.keys.size() * std::size(kFormats) * static_cast<std::size_t>(sets);
}

}  // namespace vantorel::bench
