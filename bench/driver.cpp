// vantorel-bench: whole-process figures. Generates the plug-in trees and profiles under a work
// folder, runs vantorel-cli and the reference programs on fresh copies (the copying is not
// timed), alternating them round by round, and reports medians, ratios and the goals. Writes
// the results into a Markdown page with a plot. See docs/benchmarks.md for what is measured.
#include "bench/workload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vantorel::bench;

struct Options {
    fs::path cli, renameLoop, minimum, findMv, coreBench, work, doc;
    int rounds = 5;
    bool wine = false;
};

// Every failure ends the whole bench with status 1, so a wrong or failed run never turns into a
// skewed median. std::exit runs no destructors of the current stack frames.
[[noreturn]] void Die(const std::string& message)
{
    std::cerr << "vantorel-bench: " << message << "\n";
    std::exit(1);
}

// seconds is wall-clock time. maxRssKiB is the child's ru_maxrss, which Linux reports in
// kilobytes. exitCode uses the shell's convention, so a child killed by SIGKILL (9) gives 137. The
// default -1 shows up only if the sample was never filled.
struct Sample {
    double seconds = 0;
    long maxRssKiB = 0;
    int exitCode = -1;
};

// Runs argv with stdout into `out` and stderr into `err`; the time is from fork to reaped exit.
Sample Run(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err)
{
    // execvp needs a null-terminated array of char pointers. The pointers borrow argv's strings,
    // so argv must stay alive until the exec.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The clock starts before the fork, so the fork, the exec and the program's start-up all count
    // as the program's cost.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) Die("fork failed");
    // The child sets up its standard streams and then execs. Standard input comes from /dev/null,
    // so a program that reads input sees end of file instead of waiting.
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int i = ::open("/dev/null", O_RDONLY);
        // The child uses _exit rather than exit, so the parent's stdio buffers that fork copied
        // are not flushed twice. The codes 126 (cannot open a stream) and 127 (exec failed) follow
        // the shell's codes and reach Measure's error message.
        if (o < 0 || e < 0 || i < 0) ::_exit(126);
        ::dup2(i, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 reaps exactly this child and returns its own resource usage, so the peak memory is the
    // measured program's and not the bench's.
    if (::wait4(pid, &status, 0, &usage) != pid) Die("wait failed");
    const auto end = std::chrono::steady_clock::now();
    Sample s;
    s.seconds = std::chrono::duration<double>(end - start).count();
    s.maxRssKiB = usage.ru_maxrss;
    s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return s;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty string
// rather than an error, which the caller's row counts then catch.
std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file is truncated and rewritten. The state is checked only after writing, so both a failed
// open and a failed write end the bench.
void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) Die("cannot write " + file.string());
}

// The vector is taken by value, so sorting leaves the caller's samples in run order. For example,
// {3,1,2} gives 2 and {4,1,3,2} gives (2+3)/2 = 2.5. An empty vector gives 0.
double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A comma goes before a digit when the number of digits from it to the end is a multiple of three.
// For 12870, the digit at index 2 has three digits to go, which gives "12,870". For 999 no comma
// is added.
std::string WithCommas(std::size_t n)
{
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// --- The bench ----------------------------------------------------------------------------

// Bump when the generated trees change, so that an old work folder is made anew.
constexpr std::string_view kDataVersion = "vantorel-bench data 2\n";

// sets is how many copies of the whole catalogue the tree holds, one per set folder. items is the
// total number of items the tree should hold, and list is the moves that the generated profile
// causes.
struct Tree {
    int sets = 1;
    std::string size;  // "1x"
    std::size_t items = 0;
    fs::path root;          // the working tree, kept from run to run and put back after each
    fs::path moves, back;   // the rename loop's lists: into the references' removal folder and back
    std::vector<Move> list;
    // This is the fixed folder that the rename loop and the reference programs move into. The
    // program's own clean picks its own folder name under Desktop, which FindRemoval finds.
    fs::path Removal() const { return root / "Desktop" / "Removed"; }
};

// argv is built at run time because a restore's arguments name the removal folder that only the
// preceding clean creates. check runs after each run and ends the bench on any difference.
// maxRssKiB is the highest peak over all runs.
struct Case {
    std::string name;
    std::size_t items = 0;  // for the table
    std::function<std::vector<std::string>()> argv;
    std::function<void()> check;  // after each run
    std::vector<double> samples;
    long maxRssKiB = 0;
};

// Timed cases run one after the other in a round, then an untimed reset. A step that changes
// the tree ends with a case or a reset that puts it back.
struct Step {
    // These are indices into cases_ rather than references, because cases_ keeps growing while
    // steps are added and would reallocate.
    std::vector<std::size_t> cases;
    std::function<void()> reset;
    // The default is high enough to mean no limit. Slow steps lower it, and runs counts the rounds
    // in which the step has taken part.
    int maxRuns = 1 << 20;
    int runs = 0;
};

// Prepare must run before Measure, and Report only after Measure has given every case at least one
// sample. WriteDoc takes Report's table.
class Bench {
public:
    explicit Bench(Options o) : o_(std::move(o)) {}

    void Prepare();
    void Measure();
    std::string Report();
    void WriteDoc(const std::string& table);

private:
    std::string P(const fs::path& p) const;  // a path as the measured programs take it
    std::vector<std::string> Exe(const fs::path& program) const;
    std::vector<std::string> Folders(const Tree& t, bool desktop = true) const;
    bool Installed(const Tree& t) const;
    void CheckCleaned(const Tree& t, const fs::path& removal) const;
    void CheckInstalled(const Tree& t) const
    {
        if (!Installed(t)) Die("the " + t.size + " tree is not whole again");
    }
    fs::path FindRemoval(const Tree& t) const;
    void PutBack(const Tree& t);
    void MakeTree(Tree& t, bool reuse);
    std::size_t AddCase(Case c);
    void AddTreeSteps(Tree& t);
    Case& Get(const std::string& name);
    double M(const std::string& name) { return Median(Get(name).samples); }

    Options o_;
    Workload w_;
    Tree x1_, x10_;
    fs::path profile1_, profile10_, profileBig_, keys_;
    std::vector<Case> cases_;
    std::vector<Step> steps_;
    std::string coreOutput_;
};

// Under Wine, the Unix root shows as drive Z:, so /tmp/a becomes Z:\tmp\a. The path is made
// absolute first, because a relative path would not survive the drive prefix.
std::string Bench::P(const fs::path& p) const
{
    if (!o_.wine) return p.string();
    std::string text = "Z:" + fs::absolute(p).string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Only .exe files are started through wine, so the same code starts native binaries and Windows
// builds.
std::vector<std::string> Bench::Exe(const fs::path& program) const
{
    if (o_.wine && program.extension() == ".exe") return {"wine", program.string()};
    return {program.string()};
}

// The three options are bound to kFormats[0], [1] and [2] in that order. A restore passes desktop
// = false, because it names its removal folder directly.
std::vector<std::string> Bench::Folders(const Tree& t, bool desktop) const
{
    std::vector<std::string> args = {"--vst3", P(t.root / kFormats[0].folder), "--vst2",
                                     P(t.root / kFormats[1].folder), "--aax", P(t.root / kFormats[2].folder)};
    if (desktop) {
        args.push_back("--desktop");
        args.push_back(P(t.root / "Desktop"));
    }
    return args;
}

// Every item in place and nothing on the Desktop.
bool Bench::Installed(const Tree& t) const
{
    // Desktop must exist and be empty, so a removal folder left behind counts as "not whole".
    // Every key is then checked in every format and set folder, and the first missing item gives
    // false.
    if (!fs::is_directory(t.root / "Desktop") || !fs::is_empty(t.root / "Desktop")) return false;
    for (const Format& f : kFormats) {
        for (int s = 0; s < t.sets; ++s) {
            const fs::path folder = t.root / f.folder / SetFolder(s, t.sets);
            for (const std::string& key : w_.keys) {
                if (!fs::exists(folder / (key + std::string(f.extension)))) return false;
            }
        }
    }
    return true;
}

// Every removed item is in the removal folder and gone from the tree; everything else stays.
void Bench::CheckCleaned(const Tree& t, const fs::path& removal) const
{
    // Each planned move must have left its source and reached its destination. The count below
    // then catches extra moves: the items still present plus the planned moves must add up to
    // exactly t.items.
    for (const Move& m : t.list) {
        if (fs::exists(t.root / m.from) || !fs::exists(removal / m.to)) Die("not moved as expected: " + m.from);
    }
    std::size_t present = 0;
    for (const Format& f : kFormats) {
        for (int s = 0; s < t.sets; ++s) {
            const fs::path folder = t.root / f.folder / SetFolder(s, t.sets);
            for (const std::string& key : w_.keys) present += fs::exists(folder / (key + std::string(f.extension)));
        }
    }
    if (present + t.list.size() != t.items) Die("the tree holds " + std::to_string(present) + " items after a clean-up");
}

// The program names its own removal folder with this prefix. The first match is returned, which is
// the right one because Desktop is emptied after every restore or reset.
fs::path Bench::FindRemoval(const Tree& t) const
{
    for (const auto& e : fs::directory_iterator(t.root / "Desktop")) {
        if (e.path().filename().string().rfind("UAD_Removed_Plugins_", 0) == 0) return e.path();
    }
    Die("no removal folder in " + (t.root / "Desktop").string());
}

// After a reference's moves: everything back (untimed) and its removal folder gone.
void Bench::PutBack(const Tree& t)
{
    // This runs only as a step's reset, so it is untimed. The output is discarded, and stderr is
    // kept for the error message.
    std::vector<std::string> argv = Exe(o_.renameLoop);
    argv.push_back(P(t.back));
    if (::Run(argv, "/dev/null", o_.work / "err.txt").exitCode != 0)
        Die("cannot put the items back:\n" + ReadText(o_.work / "err.txt"));
    // The moves put the items back but leave the folders they had created, so the removal folder
    // is deleted before the tree is checked as whole.
    fs::remove_all(t.Removal());
    CheckInstalled(t);
}

// Trees are made once and kept: on some disks (ext4 with discard, as on the machine these
// figures come from) deleting a 10x tree takes over a minute, and the freed blocks slow down
// whatever runs next.
void Bench::MakeTree(Tree& t, bool reuse)
{
    // The fields are set even when the tree on disk is reused, because the case names, counts and
    // checks need them.
    t.size = std::to_string(t.sets) + "x";
    t.items = ItemCount(w_, t.sets);
    t.list = Moves(w_, t.sets);
    t.root = o_.work / ("tree-" + t.size);
    // An existing tree is rebuilt when its data is stale or when it is not whole, for example
    // after an interrupted run that left items on Desktop.
    if (!reuse || !fs::exists(t.root) || !Installed(t)) {
        if (fs::exists(t.root)) {
            std::cout << "  the " << t.size << " tree is not as generated; removing it (slow on some disks) ...\n";
            fs::remove_all(t.root);
        }
        WriteTree(t.root, w_, t.sets);
        fs::create_directories(t.root / "Desktop");
    }
    // The move lists are rewritten on every run, because their paths differ between native form
    // and Wine form.
    std::string moves, back;
    for (const Move& m : t.list) {
        moves += P(t.root / m.from) + "\t" + P(t.Removal() / m.to) + "\n";
        back += P(t.Removal() / m.to) + "\t" + P(t.root / m.from) + "\n";
    }
    // The suffix, such as "10x-wine.txt", lets native lists and Wine lists sit side by side in one
    // work folder.
    const std::string suffix = t.size + (o_.wine ? "-wine" : "") + ".txt";
    t.moves = o_.work / ("moves-" + suffix);
    t.back = o_.work / ("moves-back-" + suffix);
    WriteText(t.moves, moves);
    WriteText(t.back, back);
    std::cout << "  " << t.size << ": " << WithCommas(t.items) << " items, " << WithCommas(t.list.size())
              << " of them removed by the profile\n";
}

// AddCase returns the new case's index for use in Step::cases.
std::size_t Bench::AddCase(Case c)
{
    cases_.push_back(std::move(c));
    return cases_.size() - 1;
}

void Bench::Prepare()
{
    // Line buffering makes the progress lines appear at once, even when stdout is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path marker = o_.work / ".vantorel-bench";
    // The marker holds kDataVersion. Old data is reused only if the marker's text matches exactly,
    // so bumping the version forces new trees.
    const bool reuse = fs::exists(marker) && ReadText(marker) == kDataVersion;
    if (!reuse) {
        if (fs::exists(marker)) {
            std::cout << "Removing the old bench data in " << o_.work.string() << " (slow on some disks) ...\n";
            fs::remove_all(o_.work);
        } else if (fs::exists(o_.work) && !fs::is_empty(o_.work)) {
            Die(o_.work.string() + " exists and is not a bench folder");
        }
        fs::create_directories(o_.work);
        WriteText(marker, std::string(kDataVersion));
    }

    std::cout << "Generating the trees and profiles in " << o_.work.string() << " ...\n";
    w_ = MakeWorkload();
    profile1_ = o_.work / "profile-1x-rows.txt";
    profile10_ = o_.work / "profile-10x-rows.txt";
    profileBig_ = o_.work / "profile-100000-lines.txt";
    keys_ = o_.work / "moving-keys.txt";
    const std::size_t rows = w_.authorized.size() + w_.demo.size();
    WriteText(profile1_, ProfileText(w_, 0));
    // Adding 9 * rows made-up rows to the rows gives ten times the rows in all.
    WriteText(profile10_, ProfileText(w_, 9 * rows));
    WriteText(profileBig_, LargeProfileText(100000));
    std::string keys;
    // The references get the moving keys as given, in w_.keys order, instead of deciding which
    // keys go.
    for (const std::string& k : w_.keys) {
        if (w_.movingKeys.count(k)) keys += k + "\n";
    }
    WriteText(keys_, keys);
    x1_.sets = 1;
    x10_.sets = 10;
    MakeTree(x1_, reuse);
    MakeTree(x10_, reuse);
    std::cout << "  profiles: " << rows << " and " << 10 * rows << " rows; 100,000 lines\n";

    AddTreeSteps(x1_);
    AddTreeSteps(x10_);

    // t is captured by reference because it is always one of the member trees, which live as long
    // as the Bench. The profile path is copied.
    auto plan = [this](const Tree& t, const fs::path& profile) {
        return [this, &t, profile] {
            std::vector<std::string> argv = Exe(o_.cli);
            argv.push_back("plan");
            argv.push_back("--profile");
            argv.push_back(P(profile));
            for (const std::string& a : Folders(t)) argv.push_back(a);
            return argv;
        };
    };
    // A plan changes nothing on disk, so each plan case is a step of its own without a reset.
    steps_.push_back({{AddCase({"plan 1x, 1x rows", x1_.items, plan(x1_, profile1_), nullptr})}, nullptr});
    steps_.push_back({{AddCase({"plan 1x, 10x rows", x1_.items, plan(x1_, profile10_), nullptr})}, nullptr});
    if (!o_.wine) {
        // The 10x plan runs at most 3 times and only natively.
        steps_.push_back({{AddCase({"plan 10x, 10x rows", x10_.items, plan(x10_, profile10_), nullptr})}, nullptr, 3});
    }
    steps_.push_back({{AddCase({"profile 100,000 lines", 0, [this] {
                          std::vector<std::string> argv = Exe(o_.cli);
                          argv.push_back("profile");
                          argv.push_back(P(profileBig_));
                          return argv;
                      }, nullptr})}, nullptr});
    // Under Wine, the shell pipeline and its comparison with the program's output are left out.
    if (o_.wine) return;

    // The profile is passed as $1. The extra "sh" fills $0.
    static const std::string pipeline = "grep -E ': (Authorized|Demo)' \"$1\" | cut -d: -f1 | sort -f";
    steps_.push_back({{AddCase({"grep-cut-sort pipeline", 0, [this] {
                          return std::vector<std::string>{"sh", "-c", pipeline, "sh", profileBig_.string()};
                      }, nullptr})}, nullptr});
    // Both give the same names (in another order: sort -f is not the word sort).
    ::Run({o_.cli.string(), "profile", profileBig_.string()}, o_.work / "cli.txt", o_.work / "err.txt");
    ::Run({"sh", "-c", pipeline, "sh", profileBig_.string()}, o_.work / "pipe.txt", o_.work / "err.txt");
    // The program's name lines begin with two spaces and "[", while every line of the pipeline is
    // a name. The counts must agree and reach 90000, so that both read the large profile and not
    // an empty file.
    std::size_t cliRows = 0, pipeRows = 0;
    std::istringstream cli(ReadText(o_.work / "cli.txt")), pipe(ReadText(o_.work / "pipe.txt"));
    for (std::string line; std::getline(cli, line);) cliRows += line.rfind("  [", 0) == 0;
    for (std::string line; std::getline(pipe, line);) ++pipeRows;
    if (cliRows != pipeRows || cliRows < 90000)
        Die("profile: " + std::to_string(cliRows) + " rows, the pipeline " + std::to_string(pipeRows));
}

void Bench::AddTreeSteps(Tree& t)
{
    const std::string& size = t.size;
    // A clean uses the 1x-rows profile, and --yes lets it run without a prompt. Its check looks
    // for the removal folder the program made.
    const std::size_t clean = AddCase({"clean " + size, t.items,
                                       [this, &t] {
                                           std::vector<std::string> argv = Exe(o_.cli);
                                           for (const char* a : {"clean", "--yes", "--profile"}) argv.emplace_back(a);
                                           argv.push_back(P(profile1_));
                                           for (const std::string& a : Folders(t)) argv.push_back(a);
                                           return argv;
                                       },
                                       [this, &t] { CheckCleaned(t, FindRemoval(t)); }});
    // The restore is built right after the clean in the same step, so FindRemoval sees the folder
    // that this clean just made.
    const std::size_t restore = AddCase({"restore " + size, t.items,
                                         [this, &t] {
                                             std::vector<std::string> argv = Exe(o_.cli);
                                             argv.push_back("restore");
                                             argv.push_back(P(FindRemoval(t)));
                                             for (const std::string& a : Folders(t, false)) argv.push_back(a);
                                             return argv;
                                         },
                                         [this, &t] {
                                             // What stays is the removal folder with the run's logs.
                                             const fs::path removal = FindRemoval(t);
                                             // The removal folder is deleted so that Desktop is
                                             // empty again. Without this, Installed would fail and
                                             // the next clean's FindRemoval could pick a stale
                                             // folder.
                                             fs::remove_all(removal);
                                             CheckInstalled(t);
                                         }});
    // The restore puts the tree back, so this step needs no reset of its own.
    steps_.push_back({{clean, restore}, nullptr});

    auto loop = [this](const fs::path& list) {
        return [this, list] {
            std::vector<std::string> argv = Exe(o_.renameLoop);
            argv.push_back(P(list));
            return argv;
        };
    };
    // The loop back is timed as well. The reset then removes the folders the outward moves
    // created, since the loop back leaves them behind.
    const std::size_t there = AddCase({"rename loop " + size, t.items, loop(t.moves),
                                       [this, &t] { CheckCleaned(t, t.Removal()); }});
    const std::size_t back = AddCase({"rename loop back " + size, t.items, loop(t.back), nullptr});
    steps_.push_back({{there, back}, [this, &t] {
                          fs::remove_all(t.Removal());
                          CheckInstalled(t);
                      }});
    if (o_.wine) return;

    // The reference programs run only natively, so they get plain paths: the keys file, the
    // removal folder and the three plug-in folders.
    auto reference = [this, &t](const fs::path& program) {
        return [this, &t, program] {
            return std::vector<std::string>{program.string(), keys_.string(), t.Removal().string(),
                                            (t.root / kFormats[0].folder).string(),
                                            (t.root / kFormats[1].folder).string(),
                                            (t.root / kFormats[2].folder).string()};
        };
    };
    // These references have no timed way back, so PutBack restores the tree untimed.
    steps_.push_back({{AddCase({"minimum " + size, t.items, reference(o_.minimum),
                                [this, &t] { CheckCleaned(t, t.Removal()); }})},
                      [this, &t] { PutBack(t); }});
    // The script takes seconds per run: fewer runs.
    steps_.push_back({{AddCase({"find + mv " + size, t.items, reference(o_.findMv),
                                [this, &t] { CheckCleaned(t, t.Removal()); }})},
                      [this, &t] { PutBack(t); }, t.sets > 1 ? 1 : 3});
}

// This is a linear search by exact name, so Report's names must match AddCase's, such as "clean
// 1x". An unknown name ends the bench.
Case& Bench::Get(const std::string& name)
{
    for (Case& c : cases_) {
        if (c.name == name) return c;
    }
    Die("no case " + name);
}

void Bench::Measure()
{
    // The 1x tree is passed for BM_PlanRun1x, and the output is kept for the document's in-process
    // section.
    if (!o_.coreBench.empty()) {
        std::cout << "\nIn-process figures (Google Benchmark):\n";
        const Sample s = ::Run({o_.coreBench.string(), "--tree=" + x1_.root.string(), "--benchmark_min_time=0.2"},
                               o_.work / "core.txt", o_.work / "core-err.txt");
        coreOutput_ = ReadText(o_.work / "core.txt");
        if (s.exitCode != 0) Die("the in-process benchmark failed:\n" + ReadText(o_.work / "core-err.txt"));
        std::cout << coreOutput_;
    }
    std::cout << "\nWhole-process runs, " << o_.rounds << " rounds:\n";
    for (int round = 0; round < o_.rounds; ++round) {
        // Each round starts at another step, so no program always runs right after the same one.
        for (std::size_t k = 0; k < steps_.size(); ++k) {
            // The start shifts by one step per round. With 6 steps, round 1 runs steps 1 to 5 and
            // then step 0.
            Step& step = steps_[(k + static_cast<std::size_t>(round)) % steps_.size()];
            // A capped step is skipped once it has had its maxRuns rounds, so its sample count can
            // be lower than --rounds.
            if (step.runs >= step.maxRuns) continue;
            ++step.runs;
            for (std::size_t index : step.cases) {
                Case& c = cases_[index];
                // Pending writes of the previous run (or reset) are not this run's cost.
                ::sync();
                // argv() is evaluated just before the fork, so a restore names the folder that
                // exists now.
                const Sample s = ::Run(c.argv(), o_.work / "out.txt", o_.work / "err.txt");
                if (s.exitCode != 0)
                    Die(c.name + " exited with " + std::to_string(s.exitCode) + ":\n" + ReadText(o_.work / "err.txt"));
                // The check runs after the timing has stopped, so its cost is never counted.
                if (c.check) c.check();
                c.samples.push_back(s.seconds);
                c.maxRssKiB = std::max(c.maxRssKiB, s.maxRssKiB);
            }
            // The reset runs after all of the step's cases, so the next step starts from a whole
            // tree.
            if (step.reset) step.reset();
        }
        std::cout << "  round " << round + 1 << " done\n";
    }
}

// Each figure is a ratio of medians, and a row is "met" when ratio ≤ limit. For example, a clean
// at 0.30 s against a minimum at 0.25 s gives 1.20 against 1.5, which is met. A limit of 0 leaves
// the verdict empty for rows that are shown only for scale.
std::string Bench::Report()
{
    std::ostringstream t;
    auto ratioRow = [&](const std::string& figure, double ratio, const std::string& goal, double limit) {
        t << "| " << figure << " | " << Fixed(ratio, 2) << " | " << goal << " | "
          << (limit <= 0 ? "" : ratio <= limit ? "met" : "**not met**") << " |\n";
    };
    t << "| figure | measured | goal | |\n|---|---|---|---|\n";
    if (!o_.wine) {
        ratioRow("clean / minimum reference, 1x", M("clean 1x") / M("minimum 1x"), "≤ 1.5", 1.5);
        ratioRow("clean / minimum reference, 10x", M("clean 10x") / M("minimum 10x"), "≤ 1.5", 1.5);
    }
    ratioRow("clean / bare rename loop, 1x", M("clean 1x") / M("rename loop 1x"), "≤ 3", 3);
    ratioRow("clean / bare rename loop, 10x", M("clean 10x") / M("rename loop 10x"), "≤ 3", 3);
    ratioRow("restore / bare rename loop back, 1x", M("restore 1x") / M("rename loop back 1x"), "≤ 3", 3);
    ratioRow("restore / bare rename loop back, 10x", M("restore 10x") / M("rename loop back 10x"), "≤ 3", 3);
    ratioRow("plan, 10x rows / 1x rows (1x tree)", M("plan 1x, 10x rows") / M("plan 1x, 1x rows"), "≤ 1.3", 1.3);
    if (!o_.wine) {
        ratioRow("profile of 100,000 lines / grep-cut-sort pipeline",
                 M("profile 100,000 lines") / M("grep-cut-sort pipeline"), "≤ 1.0", 1.0);
        // This is the peak RSS of all clean 10x runs divided by the item count. For example, 25600
        // KiB over 12800 items gives 2.00, which meets ≤ 2.
        const double perItem = static_cast<double>(Get("clean 10x").maxRssKiB) / static_cast<double>(x10_.items);
        t << "| peak memory of clean, 10x, per item (KiB; " << Fixed(static_cast<double>(Get("clean 10x").maxRssKiB) / 1024.0, 1)
          << " MiB in all) | " << Fixed(perItem, 2) << " | ≤ 2 | " << (perItem <= 2 ? "met" : "**not met**") << " |\n";
        ratioRow("clean / find + mv script, 1x", M("clean 1x") / M("find + mv 1x"), "(for scale)", 0);
        ratioRow("clean / find + mv script, 10x", M("clean 10x") / M("find + mv 10x"), "(for scale)", 0);
        ratioRow("plan, 10x items and 10x rows / 1x both", M("plan 10x, 10x rows") / M("plan 1x, 1x rows"),
                 "(for scale)", 0);
    }

    t << "\n| run | items | median ms | fastest ms | runs |\n|---|---|---|---|---|\n";
    for (const Case& c : cases_) {
        const std::string items = c.items != 0 ? WithCommas(c.items) : std::string();
        // min_element needs samples. Every case has at least one, because every step runs in the
        // first round, when its runs is still 0.
        const double fastest = *std::min_element(c.samples.begin(), c.samples.end());
        t << "| " << c.name << " | " << items << " | " << Fixed(Median(c.samples) * 1000, 1) << " | "
          << Fixed(fastest * 1000, 1) << " | " << c.samples.size() << " |\n";
    }
    return t.str();
}

std::string MachineLine()
{
    std::string cpu = "unknown processor";
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("model name", 0) == 0) {
            // The text after the "model name" label and its ": " separator is taken from the first
            // such line. Without one, the line keeps "unknown processor".
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    }
    struct utsname u {};
    ::uname(&u);
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    // Other work on the machine shows in the figures; say how much there was.
    std::string load;
    // Reading with >> takes only the first field of /proc/loadavg, which is the one-minute
    // average.
    std::ifstream("/proc/loadavg") >> load;
    return std::string(date) + ", " + cpu + " (" + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) +
           " cores), Linux " + u.release + (load.empty() ? "" : ", load average " + load + " at the end");
}

// The Wine section and the notes are kept from the existing page between their marker comments. A
// native run rewrites everything else, and a Wine run replaces only the Wine section.
void Bench::WriteDoc(const std::string& table)
{
    static const std::string begin = "<!-- wine:begin -->", end = "<!-- wine:end -->";
    const std::string old = fs::exists(o_.doc) ? ReadText(o_.doc) : std::string();
    const auto b = old.find(begin), e = old.find(end);
    // A section counts only when both of its markers are present and the end marker comes after
    // the begin marker. Otherwise a placeholder section is written.
    std::string wineBlock = b != std::string::npos && e != std::string::npos && e > b
                                ? old.substr(b, e + end.size() - b)
                                : begin + "\n## Under Wine\n\nNot measured yet: `make bench-wine`.\n" + end;
    // What people wrote about the figures (where the time goes, what changed) stays across runs.
    static const std::string notesBegin = "<!-- notes:begin -->", notesEnd = "<!-- notes:end -->";
    const auto nb = old.find(notesBegin), ne = old.find(notesEnd);
    const std::string notes = nb != std::string::npos && ne != std::string::npos && ne > nb
                                  ? old.substr(nb, ne + notesEnd.size() - nb) + "\n\n"
                                  : notesBegin + "\n" + notesEnd + "\n\n";
    if (o_.wine) {
        wineBlock = begin + "\n## Under Wine\n\n" + MachineLine() + ", " + std::to_string(o_.rounds) +
                    " rounds. The Windows programs (`vantorel-cli.exe` and the rename loop built for Windows) "
                    "under Wine, each run a fresh `wine` process; the Linux-only references are left out.\n\n" +
                    table + "\n" + end;
        // A Wine run edits the page in place, so the native page with its Wine markers must
        // already exist.
        if (old.empty() || b == std::string::npos) Die("run the native bench first: " + o_.doc.string() + " has no Wine section");
        WriteText(o_.doc, old.substr(0, b) + wineBlock + old.substr(e + end.size()));
        return;
    }

    // The plot: time against items for the clean-up and its references.
    const fs::path data = o_.work / "clean.dat", script = o_.work / "clean.gp";
    std::string rows = "# items clean rename minimum find+mv (seconds)\n";
    // Each row gives the x value (items) and four medians in seconds, in the column order that the
    // gnuplot script's "using" clauses expect.
    for (const auto& [size, items] : {std::pair{"1x", x1_.items}, std::pair{"10x", x10_.items}}) {
        const std::string s = size;
        rows += std::to_string(items) + " " + Fixed(M("clean " + s), 6) + " " + Fixed(M("rename loop " + s), 6) + " " +
                Fixed(M("minimum " + s), 6) + " " + Fixed(M("find + mv " + s), 6) + "\n";
    }
    WriteText(data, rows);
    // The image sits next to the page, because the page links to it by the bare name
    // benchmarks.png.
    const fs::path png = o_.doc.parent_path() / "benchmarks.png";
    WriteText(script, "set terminal pngcairo size 800,500\nset output '" + png.string() +
                          "'\nset logscale xy\nset xlabel 'items in the plug-in folders'\n"
                          "set ylabel 'seconds (median)'\nset key bottom right\nset grid\n"
                          "set xrange [800:20000]\nset xtics (1287, 12870)\n"
                          "plot '" + data.string() + "' using 1:2 with linespoints lw 2 title 'vantorel-cli clean --yes', "
                          "'' using 1:5 with linespoints title 'find + mv script', "
                          "'' using 1:4 with linespoints title 'minimum reference (two listings + renames)', "
                          "'' using 1:3 with linespoints title 'bare rename loop'\n");
    // gnuplot is found through PATH by execvp, and a failure ends the bench with gnuplot's
    // message.
    if (::Run({"gnuplot", script.string()}, "/dev/null", o_.work / "err.txt").exitCode != 0)
        Die("gnuplot failed:\n" + ReadText(o_.work / "err.txt"));

    std::ostringstream doc;
    doc << "# Benchmarks\n\n"
           "Written by `make bench` (the section under Wine by `make bench-wine`); the figures below are from the "
           "last run on the machine named. Speed is only ever measured here, never asserted in a test.\n\n"
           "## What is measured\n\n"
           "`make bench` builds `vantorel-cli` and the bench programs in `build/bench` (Release, no sanitizers) and "
           "runs `vantorel-bench`, which generates everything under `build/bench-data`:\n\n"
           "- **1x**: every catalogue key (" << w_.keys.size() << ") in all three formats, " << WithCommas(x1_.items)
        << " items (VST3 and AAX bundles with a file inside, VST2 files). The generated profile lists every licence "
           "name of the catalogue once (" << w_.authorized.size() + w_.demo.size() << " rows, " << w_.demo.size()
        << " of them demo), so that " << WithCommas(x1_.list.size()) << " items are removed.\n"
           "- **10x**: the same in ten sub-folders of each plug-in folder, " << WithCommas(x10_.items) << " items, "
        << WithCommas(x10_.list.size()) << " removed.\n"
           "- **10x rows**: the profile with " << WithCommas(10 * (w_.authorized.size() + w_.demo.size()))
        << " rows; the added names match no catalogue key, so every decision stays the same.\n"
           "- A profile of 100,000 lines with varied names (letter case, hyphens, apostrophes, accents).\n\n"
           "Each run is one whole process (fork to exit) and starts from the tree as generated. After every run "
           "the bench checks that exactly the expected items were moved (or put back); after a clean-up it times "
           "`vantorel-cli restore`, after the rename loop the loop back, and after the other references it puts "
           "the items back untimed. The trees are generated once and kept in `build/bench-data` rather than "
           "copied afresh for every run: on this machine's disk (ext4 with discard) deleting a 10x copy takes over "
           "a minute and slows down whatever runs next. Checks, resets and a `sync` before each run are not timed. "
           "The programs are run in turns, round after round (each round starting at another one), and the "
           "figures are medians. All processes run with `LC_ALL=C.UTF-8`.\n\n"
           "The references:\n\n"
           "- **bare rename loop** (`bench/rename_loop.cpp`): reads the list of moves and does, per move, the "
           "missing `mkdir` of its destination's parents and one `renameat2(RENAME_NOREPLACE)`. No listing, no "
           "decisions, no log. *Rename loop back* is the same over the moves of a restore.\n"
           "- **minimum reference** (`bench/minimum.cpp`): what a clean-up by the program's rules needs at least, "
           "written plainly: per plug-in folder two passes, each a full `readdir` walk (kinds from `d_type`, bundles "
           "entered) followed by the moves of what it found, each destination folder created once. Which keys go is "
           "given rather than decided.\n"
           "- **find + mv** (`bench/find-mv.sh`): `find` per folder, then `mkdir -p` and `mv -n` per item.\n"
           "- **grep | cut | sort -f**: `grep -E ': (Authorized|Demo)' | cut -d: -f1 | sort -f` over the large "
           "profile, against `vantorel-cli profile`.\n\n"
           "## Native\n\n"
        << MachineLine() << ", " << o_.rounds << " rounds (plan of 10x items and rows at most 3, the find + mv "
           "script 3 at 1x and 1 at 10x).\n\n"
        << table << "\n![Time against items](benchmarks.png)\n\n" << notes;
    // The in-process section appears only when --core-bench was given and its output was captured.
    if (!coreOutput_.empty()) {
        doc << "## In-process figures\n\n`build/bench/bench/vantorel_core_bench` (Google Benchmark), run by "
               "`make bench` before the whole-process runs:\n\n```\n"
            << coreOutput_ << "```\n\n";
    }
    doc << wineBlock << "\n";
    WriteText(o_.doc, doc.str());
}

// value() consumes the next argument, so a flag and its value advance i by two. --rounds goes
// through atoi, so "abc" gives 0 and is then raised to 1.
Options ParseArgs(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Die("missing value for " + arg);
            return argv[++i];
        };
        if (arg == "--cli") o.cli = fs::absolute(value());
        else if (arg == "--rename-loop") o.renameLoop = fs::absolute(value());
        else if (arg == "--minimum") o.minimum = fs::absolute(value());
        else if (arg == "--find-mv") o.findMv = fs::absolute(value());
        else if (arg == "--core-bench") o.coreBench = fs::absolute(value());
        else if (arg == "--work") o.work = fs::absolute(value());
        else if (arg == "--doc") o.doc = fs::absolute(value());
        else if (arg == "--rounds") o.rounds = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--wine") o.wine = true;
        else Die("unknown argument " + arg);
    }
    if (o.cli.empty() || o.renameLoop.empty() || o.work.empty() || o.doc.empty())
        Die("usage: vantorel-bench --cli PROGRAM --rename-loop PROGRAM [--minimum PROGRAM --find-mv SCRIPT] "
            "[--core-bench PROGRAM] --work DIR --doc FILE [--rounds N] [--wine]");
    // The reference programs are needed natively because the native steps and the report use them.
    if (!o.wine && (o.minimum.empty() || o.findMv.empty())) Die("--minimum and --find-mv are needed natively");
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    // The locale is set before any child starts, so every measured process inherits the same
    // LC_ALL. Exceptions such as filesystem errors end the bench through Die with their message.
    try {
        ::setenv("LC_ALL", "C.UTF-8", 1);
        Bench bench(ParseArgs(argc, argv));
        bench.Prepare();
        bench.Measure();
        const std::string table = bench.Report();
        std::cout << "\n" << table;
        bench.WriteDoc(table);
        std::cout << "\nWritten: docs/benchmarks.md\n";
    } catch (const std::exception& e) {
        Die(e.what());
    }
}
