/*
 * Implements the seam: atomic settings decide which counted operation fails or throws Crash, and
 * in power-loss mode a journal keeps every change that no disk wait has covered. For a named
 * operation, Before describes the change into a per-thread pending slot before it runs. After
 * moves it into the journal only when the operation succeeded. Synced and SyncedAll drop what the
 * disk now holds, and LosePower undoes the rest, newest first.
 */
#include "platform/fault.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vantorel::platform::fault {

namespace fs = std::filesystem;

namespace {
std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> target{0};
std::atomic<int> failure{0};
// With onwards, every operation after the target fails too; without it, only the target fails.
std::atomic<bool> onwards{false};
std::atomic<bool> crash{false};
// Set only by ArmPowerLoss; without it nothing is journaled.
std::atomic<bool> keeping{false};

// One change that no wait for the disk has covered yet.
struct Change {
    enum class Kind { Made, Renamed, Removed, Appended, Attributes } kind;
    fs::path path, to;  // to: a rename's new name
    // A rename is durable only once the folders of both names are synced; every other change needs
    // fromSynced alone.
    bool fromSynced = false, toSynced = false;
    // What undoes it: an appended file's length before, a removed entry's content, old attributes.
    std::uintmax_t length = 0;
    fs::file_type type = fs::file_type::none;
    std::string bytes;  // a removed file's bytes, or a removed link's target
    fs::perms perms = fs::perms::none;
};

std::mutex journalMutex;
std::vector<Change> journal;
// Per thread, so operations running at once on different threads each keep their own description
// between Before and After.
thread_local std::optional<Change> pending;

fs::path Key(const fs::path& p)
{
    // Makes spellings of one place compare equal: "a/./b/" normalizes to "a/b/", whose empty
    // filename sends it to "a/b".
    fs::path normal = p.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

fs::path Parent(const fs::path& p)
{
    return Key(p).parent_path();
}

void Arm(long at, int error, bool onward, bool kill, bool keep)
{
    {
        const std::lock_guard lock(journalMutex);
        journal.clear();
    }
    counted = 0;
    target = at;
    failure = error;
    onwards = onward;
    crash = kill;
    keeping = keep;
    armed = true;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Undoing works past read-only entries, as the program's own removals do.
void MakeWritable(const fs::path& p)
{
    std::error_code ec;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
}

void RemoveAll(const fs::path& p)
{
    std::error_code ec;
    // symlink_status throughout, so a link is removed as a link and never followed into its
    // target.
    if (!fs::exists(fs::symlink_status(p, ec)))
        return;
    MakeWritable(p);
    if (fs::is_directory(fs::symlink_status(p, ec))) {
        std::vector<fs::path> below;
        for (auto it = fs::directory_iterator(p, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            below.push_back(it->path());
        for (const auto& b : below)
            RemoveAll(b);
    }
    fs::remove(p, ec);
}

// Runs `change` with the folder holding p writable for the moment.
template <class F>
void InParent(const fs::path& p, F&& change)
{
    std::error_code ec;
    const fs::path parent = p.parent_path();
    const auto before = fs::status(parent, ec).permissions();
    // The old permissions are put back only when they could be read.
    const bool restore = !ec;
    MakeWritable(parent);
    change();
    if (restore)
        fs::permissions(parent, before, ec);
}

void Undo(const Change& c)
{
    std::error_code ec;
    const auto exists = [&](const fs::path& p) { return fs::exists(fs::symlink_status(p, ec)); };
    switch (c.kind) {
    case Change::Kind::Made:
        InParent(c.path, [&] { RemoveAll(c.path); });
        break;
    case Change::Kind::Renamed:
        // Turned back only when the new name exists, the old one is free and the old name's folder
        // is still there.
        if (exists(c.to) && !exists(c.path) && exists(c.path.parent_path())) {
            InParent(c.to, [&] { InParent(c.path, [&] { fs::rename(c.to, c.path, ec); }); });
        }
        break;
    case Change::Kind::Removed:
        // Gone with a folder whose removal is on the disk: nothing comes back.
        if (exists(c.path) || !exists(c.path.parent_path()))
            break;
        InParent(c.path, [&] {
            if (c.type == fs::file_type::directory) {
                fs::create_directory(c.path, ec);
            } else if (c.type == fs::file_type::symlink) {
                fs::create_symlink(c.bytes, c.path, ec);
            } else {
                std::ofstream(c.path, std::ios::binary) << c.bytes;
            }
        });
        // Permissions come after the content, so a read-only file can first be written; links are
        // skipped because this call would change the link's target.
        if (c.type != fs::file_type::symlink)
            fs::permissions(c.path, c.perms, ec);
        break;
    case Change::Kind::Appended:
        // Cut only when longer than recorded: a length of 100 that is now 150 is cut back to 100.
        // A size unreadable before the write was recorded as 0, so all of the file's bytes are
        // cut.
        if (exists(c.path) && fs::file_size(c.path, ec) > c.length) {
            const auto perms = fs::status(c.path, ec).permissions();
            MakeWritable(c.path);
            fs::resize_file(c.path, c.length, ec);
            fs::permissions(c.path, perms, ec);
        }
        break;
    case Change::Kind::Attributes:
        if (exists(c.path))
            fs::permissions(c.path, c.perms, ec);
        break;
    }
}

bool Durable(const Change& c)
{
    return c.kind == Change::Kind::Renamed ? c.fromSynced && c.toSynced : c.fromSynced;
}

std::optional<Change> Describe(Operation operation, const fs::path& path, const fs::path& to)
{
    std::error_code ec;
    switch (operation) {
    case Operation::Copy:
        return Change{Change::Kind::Made, to};
    case Operation::CreateFolder:
        return Change{Change::Kind::Made, path};
    case Operation::Rename:
        return Change{Change::Kind::Renamed, path, to};
    case Operation::Write: {
        Change c{Change::Kind::Appended, path};
        // Taken before the write runs, so this is the length to cut back to; an unreadable size
        // counts as an empty file.
        c.length = fs::file_size(path, ec);
        if (ec)
            c.length = 0;
        return c;
    }
    case Operation::Attributes: {
        Change c{Change::Kind::Attributes, path};
        c.perms = fs::status(path, ec).permissions();
        return ec ? std::nullopt : std::optional<Change>(c);
    }
    case Operation::Delete: {
        Change c{Change::Kind::Removed, path};
        const auto status = fs::symlink_status(path, ec);
        if (ec)
            return std::nullopt;
        c.type = status.type();
        c.perms = status.permissions();
        if (c.type == fs::file_type::symlink)
            c.bytes = fs::read_symlink(path, ec).string();
        else if (c.type != fs::file_type::directory)
            c.bytes = ReadAll(path);
        return c;
    }
    }
    return std::nullopt;
}

}  // namespace

void ArmFailure(long at, int error, bool onward)
{
    Arm(at, error, onward, false, false);
}

void ArmCrash(long at)
{
    Arm(at, 0, false, true, false);
}

void ArmPowerLoss(long at)
{
    Arm(at, 0, false, true, true);
}

void Disarm()
{
    armed = false;
}

long Count()
{
    return counted;
}

int Before(Operation operation)
{
    if (!armed.load(std::memory_order_relaxed)) return 0;
    const long index = ++counted;
    // With at = 3, operations 1 and 2 pass, 3 fails or throws, and 4 and later pass unless onwards
    // is set. With at = 0 everything passes but is still counted.
    if (target == 0 || index < target || (index > target && !onwards)) return 0;
    if (crash) throw Crash{operation, index};
    return failure;
}

int Before(Operation operation, const fs::path& path, const fs::path& to)
{
    if (!armed.load(std::memory_order_relaxed)) return 0;
    // Cleared first, so only this operation's description can reach After.
    pending.reset();
    const int error = Before(operation);
    // Described only for an operation that will go ahead, and only in power-loss mode.
    if (error == 0 && armed.load(std::memory_order_relaxed) && keeping)
        pending = Describe(operation, path, to);
    return error;
}

void After(int error)
{
    // Unarmed, the thread's own state is not even looked at: threads of a program that never
    // arms the seam must not pay for it, nor make it, which MinGW's thread-local storage does
    // badly when many threads come and go.
    if (!armed.load(std::memory_order_relaxed) || !pending)
        return;
    // One left by an operation that a Crash cut short is not this operation's.
    if (error == 0 && armed.load(std::memory_order_relaxed)) {
        const std::lock_guard lock(journalMutex);
        journal.push_back(std::move(*pending));
    }
    pending.reset();
}

void Created(const fs::path& file)
{
    if (!armed.load(std::memory_order_relaxed) || !keeping)
        return;
    const std::lock_guard lock(journalMutex);
    // Goes straight to the journal, with no pending step, since the file already exists.
    journal.push_back(Change{Change::Kind::Made, file});
}

void Synced(const fs::path& path)
{
    if (!armed.load(std::memory_order_relaxed) || !keeping)
        return;
    const fs::path key = Key(path);
    const std::lock_guard lock(journalMutex);
    for (Change& c : journal) {
        // Appended bytes and attributes are covered by a sync of the entry itself; made, removed
        // and renamed names by a sync of their folder. Renaming a/x to b/y needs both Synced("a")
        // and Synced("b") before it leaves the journal.
        switch (c.kind) {
        case Change::Kind::Appended:
        case Change::Kind::Attributes:
            c.fromSynced = c.fromSynced || Key(c.path) == key;
            break;
        case Change::Kind::Renamed:
            c.toSynced = c.toSynced || Parent(c.to) == key;
            [[fallthrough]];
        default:
            c.fromSynced = c.fromSynced || Parent(c.path) == key;
            break;
        }
    }
    std::erase_if(journal, Durable);
}

void SyncedAll()
{
    if (!armed.load(std::memory_order_relaxed) || !keeping)
        return;
    const std::lock_guard lock(journalMutex);
    journal.clear();
}

void LosePower()
{
    std::vector<Change> lost;
    {
        const std::lock_guard lock(journalMutex);
        // Swapped out under the lock, so the undoing runs without holding it.
        lost.swap(journal);
    }
    // Newest first, so each undo meets the state its own change left behind.
    for (auto it = lost.rbegin(); it != lost.rend(); ++it)
        Undo(*it);
}

}  // namespace vantorel::platform::fault
