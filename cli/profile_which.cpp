// profile and which: the lists a profile gives, and the licence names of a file key.
#include "cli/common.h"
#include "cli/console.h"
#include "config/config.h"
#include "platform/platform.h"

namespace vantorel::cli {

int ProfileCommand(const std::vector<std::string>& args)
{
    const Options o = ParseOptions("profile", args);
    if (o.help) return WriteOut(CommandHelp("profile")), kDone;
    // Exactly one operand, the profile file, is accepted.
    ExpectOperands(o, 1, "FILE");
    const Lists lists = LoadProfile(platform::PathFromUtf8(o.operands[0]));
    if (o.json) {
        // The configuration file itself, so the output can be edited and loaded back.
        WriteOut(Dump(Json::parse(ConfigText(lists.demoList, lists.licList))));
        return kDone;
    }
    auto show = [](std::string_view title, const Grid& g) {
        std::string out = std::string(title) + " (" + std::to_string(g.RowCount()) + "):\n";
        for (const auto& row : g.rows)
            out += std::string(KeepTextIsExactlyTrue(row[kKeepColumn]) ? "  [x] " : "  [ ] ") +
                   (row[kNameColumn].empty() ? "\"\"" : Shown(row[kNameColumn])) + "\n";
        return out;
    };
    WriteOut(show("Licensed plug-ins", lists.licList) + "\n" + show("Demo plug-ins", lists.demoList));
    return kDone;
}

int WhichCommand(const std::vector<std::string>& args)
{
    const Options o = ParseOptions("which", args);
    if (o.help) return WriteOut(CommandHelp("which")), kDone;
    ExpectOperands(o, 1, "FILE_KEY");
    const PluginCatalogue catalogue = BuildPluginCatalogue();
    const std::string& key = o.operands[0];
    if (!catalogue.ContainsKey(key)) {
        // The key must match exactly; a miss is reported on standard error and returns
        // kItemErrors.
        WriteErr("vantorel-cli: " + Quoted(Shown(key)) + " is not in the catalogue (keys match exactly, letter case included)\n");
        return kItemErrors;
    }
    std::string out;
    for (const auto& name : catalogue.Items(key))
        if (!name.empty()) out += Shown(name) + "\n";
    WriteOut(out);
    return kDone;
}

}  // namespace vantorel::cli
