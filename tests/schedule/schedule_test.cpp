// The scheduled re-clean: the task's definition, the arguments it runs with, and what
// installing and removing it do, in order and after failures, through a host of the test's own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "platform/platform.h"
#include "schedule/schedule.h"
#include "tests/support/temp_folder.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

fs::path SourceFile(std::string path)
{
#ifdef _WIN32
    path = "Z:" + path;  // Wine shows the Linux root as drive Z:
#endif
    return platform::PathFromUtf8(path);
}

// The choices of a studio's machine: a folder with characters XML and the command line treat
// specially, one folder ending in a backslash, one switched off, mono removed.
TaskDefinition SampleTask()
{
    ScheduleChoices choices;
    choices.folders[Format::Vst3] = {"C:\\Plug-ins & \"Effects\"\\VST3\\Universal Audio", true};
    choices.folders[Format::Vst2] = {"D:\\VST <2>\\", true};
    choices.folders[Format::Aax] = {"C:\\Program Files\\Common Files\\Avid\\Audio\\Plug-Ins\\Universal Audio", false};
    choices.keepMono = false;
    return {"C:\\Program Files\\Vantorel\\vantorel-cli.exe",
            TaskArguments("C:\\ProgramData\\Vantorel\\Vantorel.conf", choices), "STUDIO-7\\J\xC3\xBCrgen",
            "2026-12-13T12:00:00"};
}

TEST(TaskDefinition, MatchesTheGoldenFile)
{
    const std::string xml = TaskXml(SampleTask());
    EXPECT_EQ(xml, ReadFile(SourceFile(VANTOREL_TASK_GOLDEN)))
        << "the task's XML changed; if that is meant, update tests/schedule/task.golden.xml with:\n" << xml;
}

#ifndef _WIN32
// UTF-16 with a byte-order mark, as the scheduler receives the text and as its declaration says.
std::string Utf16(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    const std::wstring wide = platform::Widen(utf8);  // UTF-32 here
    for (const wchar_t w : wide) {
        auto unit = [&](unsigned u) { out.push_back(char(u & 0xFF)), out.push_back(char(u >> 8)); };
        const auto c = static_cast<unsigned>(w);
        if (c < 0x10000) unit(c);
        else unit(0xD800 + ((c - 0x10000) >> 10)), unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    return out;
}

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        if (pclose(p) != 0) out = "<failed> " + out;
    }
    return out;
}

// Read by a real XML parser: well-formed, and each setting in its place in the scheduler's
// schema, with the values a reader gets back after unescaping.
TEST(TaskDefinition, IsWellFormedAndSaysWhatTheTaskDoes)
{
    test::TempFolder temp("schedule");
    const fs::path file = temp / "task.xml";
    WriteFile(file, Utf16(TaskXml(SampleTask())));
    EXPECT_EQ(Shell(std::string(VANTOREL_XMLLINT) + " --noout '" + file.string() + "' 2>&1"), "");

    const std::string task = "/*[local-name()='Task']";
    auto at = [&](const std::string& path) {
        std::string xpath;
        for (std::size_t start = 0; start < path.size();) {
            const std::size_t slash = path.find('/', start);
            const std::string step = path.substr(start, slash - start);
            xpath += "/*[local-name()='" + step + "']";
            start = slash == std::string::npos ? path.size() : slash + 1;
        }
        std::string value = Shell(std::string(VANTOREL_XMLLINT) + " --xpath \"string(" + task + xpath + ")\" '" +
                                  file.string() + "' 2>&1");
        if (!value.empty() && value.back() == '\n') value.pop_back();  // xmllint's own line end
        return value;
    };
    const std::map<std::string, std::string> expected = {
        {"Actions/Exec/Command", "C:\\Program Files\\Vantorel\\vantorel-cli.exe"},
        {"Actions/Exec/Arguments",
         "clean --if-needed --yes --config \"C:\\ProgramData\\Vantorel\\Vantorel.conf\" "
         "--vst3 \"C:\\Plug-ins & \\\"Effects\\\"\\VST3\\Universal Audio\" --vst2 \"D:\\VST <2>\\\\\" --no-aax "
         "--mono remove"},
        {"Triggers/LogonTrigger/UserId", "STUDIO-7\\J\xC3\xBCrgen"},
        {"Triggers/LogonTrigger/Delay", "PT2M"},
        {"Triggers/LogonTrigger/Enabled", "true"},
        {"Triggers/CalendarTrigger/StartBoundary", "2026-12-13T12:00:00"},
        {"Triggers/CalendarTrigger/ScheduleByDay/DaysInterval", "1"},
        {"Principals/Principal/UserId", "STUDIO-7\\J\xC3\xBCrgen"},
        {"Principals/Principal/LogonType", "InteractiveToken"},
        {"Principals/Principal/RunLevel", "HighestAvailable"},
        {"Settings/MultipleInstancesPolicy", "IgnoreNew"},
        {"Settings/StartWhenAvailable", "true"},
        {"Settings/ExecutionTimeLimit", "PT10M"},
        {"Settings/DisallowStartIfOnBatteries", "false"},
        {"Settings/StopIfGoingOnBatteries", "false"},
        {"Settings/Enabled", "true"},
    };
    for (const auto& [path, value] : expected) EXPECT_EQ(at(path), value) << path;
}
#endif

TEST(TaskDefinition, RefusesWhatXmlCannotCarry)
{
    TaskDefinition task = SampleTask();
    task.arguments += "\x01";
    EXPECT_THROW(TaskXml(task), std::invalid_argument);
}

// Each argument comes back whole from the Windows command line (CommandLineToArgvW's rules).
TEST(TaskArguments, QuoteEachArgumentSoItComesBackWhole)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Program Files\\VST3", "\"C:\\Program Files\\VST3\""},
        {"D:\\VST\\", "\"D:\\VST\\\\\""},               // the closing quote is not escaped
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},                    // backslashes before a quote doubled, plus one
        {"\\\\server\\share", "\"\\\\server\\share\""},  // elsewhere backslashes are literal
        {"", "\"\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(QuoteArgument(in), out) << in;
}

// --- Installing and removing, through a host of the test's own ------------------------------

class FakeHost final : public platform::ScheduleHost {
public:
    explicit FakeHost(const fs::path& root) : root_(root) {}

    bool Elevated() override { return elevated; }
    fs::path RunningProgram() override { return root_ / "Downloads" / "vantorel-cli.exe"; }
    fs::path ProgramFolder() override { return root_ / "Program Files" / "Vantorel"; }
    fs::path DataFolder() override { return root_ / "ProgramData" / "Vantorel"; }
    std::string UserId() override { return "STUDIO-7\\mix"; }
    platform::LocalTime Now() override { return {2026, 12, 13, 9, 30, 0, 0}; }

    void MakeProtectedFolder(const fs::path& folder) override
    {
        Step("folder " + Name(folder));
        fs::create_directory(folder);
    }
    void WriteProtectedFile(const fs::path& file, std::string_view bytes) override
    {
        Step("write " + Name(file));
        WriteFile(file, std::string(bytes));
    }
    void RemoveFile(const fs::path& file) override
    {
        Step("remove " + Name(file));
        fs::remove(file);
    }
    bool RemoveFolderIfEmpty(const fs::path& folder) override
    {
        Step("rmdir " + Name(folder));
        return !fs::exists(folder) || fs::is_empty(folder) ? (fs::remove(folder), true) : false;
    }
    void RegisterTask(const std::string& folder, const std::string& name, const std::string& xml) override
    {
        Step("register " + folder + "\\" + name);
        task.exists = true;
        task.definition = xml;
    }
    platform::TaskState QueryTask(const std::string&, const std::string&) override { return task; }
    bool DeleteTask(const std::string& folder, const std::string& name) override
    {
        Step("delete " + folder + "\\" + name);
        const bool had = task.exists;
        task = {};
        return had;
    }

    bool elevated = true;
    std::set<std::string> failing;  // steps that fail, as named in `steps`
    std::vector<std::string> steps;
    platform::TaskState task;

private:
    std::string Name(const fs::path& p) const { return p.lexically_relative(root_).generic_string(); }
    void Step(const std::string& step)
    {
        steps.push_back(step);
        if (failing.count(step)) throw platform::SystemError("Cannot " + step + ": refused by the test", 5);
    }
    fs::path root_;
};

class Installing : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"Downloads", "Program Files", "ProgramData"}) fs::create_directories(temp / folder);
        WriteFile(host.RunningProgram(), "the program");
        for (const FormatInfo& f : Formats) choices.folders[f.format] = {temp / "Plugins" / f.tag, true};
    }
    ScheduleResult Install(const std::string& config = "the lists")
    {
        return InstallSchedule(host, host.RunningProgram(), config, choices);
    }
    // Every file below the temporary root with its content, and every folder.
    std::map<std::string, std::string> Tree() const
    {
        std::map<std::string, std::string> tree;
        for (const auto& e : fs::recursive_directory_iterator(temp.Root()))
            tree[e.path().lexically_relative(temp.Root()).generic_string()] =
                e.is_directory() ? "<dir>" : ReadFile(e.path());
        return tree;
    }

    test::TempFolder temp{"schedule"};
    FakeHost host{temp.Root()};
    ScheduleChoices choices;
};

TEST_F(Installing, CopiesTheProgramAndTheChoicesBeforeTheTaskRunsThem)
{
    const ScheduleResult r = Install();
    const std::vector<std::string> expected = {
        "folder Program Files/Vantorel", "write Program Files/Vantorel/vantorel-cli.exe", "folder ProgramData/Vantorel",
        "write ProgramData/Vantorel/Vantorel.conf", "register \\Vantorel\\Re-clean plug-in folders"};
    EXPECT_EQ(host.steps, expected);
    EXPECT_EQ(ReadFile(r.program), "the program");
    EXPECT_EQ(ReadFile(r.config), "the lists");
    // The task runs the copies, never the program where the user downloaded it.
    EXPECT_NE(host.task.definition.find("<Command>" + platform::PathToUtf8(r.program) + "</Command>"), std::string::npos);
    EXPECT_NE(host.task.definition.find("--config &quot;" + platform::PathToUtf8(r.config) + "&quot;"),
              std::string::npos);
    EXPECT_EQ(host.task.definition.find("Downloads"), std::string::npos);
    EXPECT_NE(host.task.definition.find("<UserId>STUDIO-7\\mix</UserId>"), std::string::npos);
    EXPECT_NE(host.task.definition.find("<StartBoundary>2026-12-13T12:00:00</StartBoundary>"), std::string::npos);
}

TEST_F(Installing, ChangesNothingWithoutAdministratorRightsOrWithAFolderTheTaskCannotName)
{
    const auto before = Tree();
    host.elevated = false;
    EXPECT_THROW(Install(), std::runtime_error);
    EXPECT_THROW(RemoveSchedule(host), std::runtime_error);
    host.elevated = true;
    choices.folders[Format::Vst2].folder = "Plugins/VST";  // would start from the system's folder
    EXPECT_THROW(Install(), std::invalid_argument);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_EQ(Tree(), before);
}

// A failure at any step leaves what was there before: nothing after a first install, the old
// copies after an earlier one whose task still runs them.
TEST_F(Installing, AFailedStepTakesBackWhatItsCallWrote)
{
    const char* const steps[] = {"folder Program Files/Vantorel", "write Program Files/Vantorel/vantorel-cli.exe",
                                 "folder ProgramData/Vantorel", "write ProgramData/Vantorel/Vantorel.conf",
                                 "register \\Vantorel\\Re-clean plug-in folders"};
    for (const bool earlier : {false, true}) {
        for (const char* step : steps) {
            SCOPED_TRACE(std::string(step) + (earlier ? ", over an earlier install" : ""));
            host.failing.clear();
            if (earlier) {
                Install("the old lists");
                WriteFile(host.RunningProgram(), "the new program");
            }
            const auto before = Tree();
            const platform::TaskState taskBefore = host.task;
            host.failing = {step};
            EXPECT_THROW(Install("the new lists"), platform::SystemError);
            EXPECT_EQ(Tree(), before);
            EXPECT_EQ(host.task.exists, taskBefore.exists);
            host.failing.clear();
            RemoveSchedule(host);
            WriteFile(host.RunningProgram(), "the program");
        }
    }
}

TEST_F(Installing, RemoveTakesAwayTheTaskAndEverythingInstalledButNotWhatOthersPutThere)
{
    const auto before = Tree();
    const ScheduleResult r = Install();
    RemoveResult removed = RemoveSchedule(host);
    EXPECT_TRUE(removed.taskRemoved);
    EXPECT_FALSE(host.task.exists);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(removed.removed.size(), 4u);

    Install();
    WriteFile(host.ProgramFolder() / "notes.txt", "someone else's");
    removed = RemoveSchedule(host);
    EXPECT_EQ(removed.stayed, std::vector<fs::path>{host.ProgramFolder()});
    EXPECT_EQ(ReadFile(host.ProgramFolder() / "notes.txt"), "someone else's");
    EXPECT_FALSE(fs::exists(r.program));

    // Nothing installed: nothing to do, and that is no error.
    fs::remove_all(host.ProgramFolder());
    removed = RemoveSchedule(host);
    EXPECT_FALSE(removed.taskRemoved);
    EXPECT_TRUE(removed.removed.empty());
}

TEST(LastRun, ReadsAsThePersonExpects)
{
    platform::TaskState state;
    state.exists = true;
    EXPECT_EQ(LastRunText(state), "never");
    state.lastRun = platform::LocalTime{2026, 3, 4, 5, 6, 7, 0};
    EXPECT_EQ(LastRunText(state), "2026-03-04 05:06:07");
    const std::pair<std::int32_t, const char*> results[] = {
        {0, "0 (done)"}, {1, "1 (done with item errors)"}, {0x41303, "not run yet"}, {-2147024891, "0x80070005"}};
    for (const auto& [code, text] : results) {
        state.lastResult = code;
        EXPECT_EQ(LastResultText(state), text);
    }
}

#ifdef _WIN32
// --- The system's host, on the prefix's own Task Scheduler and disk ---------------------------

// A task registered from its XML is found and removed with its folder. Wine keeps only part of
// a definition: the registration and the settings, but no trigger, no principal and an empty
// action; that part is held here, the rest by the golden file and the schema checks above.
TEST(SystemHost, RegistersFindsAndRemovesATask)
{
    platform::ScheduleHost* host = platform::SystemScheduleHost();
    ASSERT_NE(host, nullptr);
    const std::string folder = "\\VantorelTest", name = "Round trip";
    host->DeleteTask(folder, name);
    TaskDefinition task = SampleTask();
    task.userId = host->UserId();
    EXPECT_FALSE(task.userId.empty());
    host->RegisterTask(folder, name, TaskXml(task));
    const platform::TaskState state = host->QueryTask(folder, name);
    EXPECT_TRUE(state.exists);
    EXPECT_FALSE(state.lastRun.has_value());
    for (const char* held : {"<Author>Vantorel</Author>", "<MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>",
                             "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
                             "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
                             "<StartWhenAvailable>true</StartWhenAvailable>",
                             "<ExecutionTimeLimit>PT10M</ExecutionTimeLimit>", "<Enabled>true</Enabled>"})
        EXPECT_NE(state.definition.find(held), std::string::npos) << held << " in\n" << state.definition;
    EXPECT_TRUE(host->DeleteTask(folder, name));
    EXPECT_FALSE(host->QueryTask(folder, name).exists);
    EXPECT_FALSE(host->DeleteTask(folder, name));
}

// A protected folder is made; a file in it is written whole or not at all, and a failed write
// leaves the old file and no temporary behind.
TEST(SystemHost, ProtectedFilesAreReplacedWholeOrNotAtAll)
{
    platform::ScheduleHost* host = platform::SystemScheduleHost();
    test::TempFolder temp("schedule");
    const fs::path folder = temp / "Vantorel", file = folder / "Vantorel.conf";
    host->MakeProtectedFolder(folder);
    host->WriteProtectedFile(file, "first");
    host->WriteProtectedFile(file, "second");
    EXPECT_EQ(ReadFile(file), "second");
    for (const long at : {1L, 2L}) {  // the new file, the step into place
        platform::fault::Armed fail(at, 112 /* ERROR_DISK_FULL */, platform::fault::Armed::Mode::FailOnce);
        EXPECT_THROW(host->WriteProtectedFile(file, "third"), platform::SystemError);
    }
    EXPECT_EQ(ReadFile(file), "second");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(platform::PathToUtf8(e.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{"Vantorel.conf"});
    // What is there already is used only when nobody but the administration may change it: not a
    // file, not a folder made the usual way, which its maker may change. (Wine reports every
    // folder as its user's, so the folder a first call made is refused by a second one too; on
    // Windows that folder carries the rules it was made with and is used again.)
    WriteFile(temp / "plain", "x");
    fs::create_directory(temp / "usual");
    for (const char* name : {"plain", "usual"})
        EXPECT_THROW(host->MakeProtectedFolder(temp / name), platform::SystemError) << name;
    host->RemoveFile(file);
    EXPECT_TRUE(host->RemoveFolderIfEmpty(folder));
    EXPECT_FALSE(fs::exists(folder));
}
#endif

}  // namespace
}  // namespace vantorel
