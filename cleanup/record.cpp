/*
 * Writes and reads the run record. RunRecord builds each JSON line, queues moving and restoring
 * lines in intended_ until WriteAhead passes them to Write in one piece, and writes how steps
 * ended at once; Write puts the header line, or a repairing line break, ahead of the first line
 * this object writes. The default writer opens the append-only file at the first line and takes
 * the folder names to the disk at the first durable line. ReadRunRecord splits the file at line
 * feeds, tries two quick readers for lines spelled as this code writes them, falls back to the
 * JSON parser, and notes a failed line instead of stopping.
 */
#include "cleanup/record.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "cleanup/log.h"
#include "platform/journal.h"
#include "platform/platform.h"

namespace vantorel {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Compared word for word against the first line when a record is read.
constexpr std::string_view kRecordTitle = "Vantorel run record";

// The exact code units of a path's native string, for names that UTF-8 cannot carry.
std::string Hex(const fs::path& p)
{
    // Each code unit becomes sizeof(unit) * 2 lower-case digits, most significant first: with
    // 16-bit units, L'A' gives "0041".
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const auto unit : p.native()) {
        // Going through the unsigned type first keeps a unit with its top bit set from being
        // sign-extended.
        const auto u = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<fs::path::value_type>>(unit));
        for (int shift = static_cast<int>(sizeof(unit)) * 8 - 4; shift >= 0; shift -= 4)
            out += digits[(u >> shift) & 0xF];
    }
    return out;
}

std::optional<fs::path> FromHex(const std::string& hex)
{
    // Digits per code unit; a length that does not divide into whole units is rejected.
    constexpr std::size_t width = sizeof(fs::path::value_type) * 2;
    if (hex.size() % width != 0)
        return std::nullopt;
    fs::path::string_type native;
    for (std::size_t i = 0; i < hex.size(); i += width) {
        std::uint32_t u = 0;
        for (std::size_t j = 0; j < width; ++j) {
            const char c = hex[i + j];
            // Only lower-case digits are read, the only ones Hex writes.
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return std::nullopt;
            u = u << 4 | static_cast<std::uint32_t>(d);
        }
        native += static_cast<fs::path::value_type>(u);
    }
    return fs::path(native);
}

void PutPath(Json& j, const char* member, const fs::path& p)
{
    // The hex member is added only when the UTF-8 text does not convert back to the very same code
    // units.
    const std::string text = platform::PathToUtf8(p);
    j[member] = text;
    if (platform::PathFromUtf8(text).native() != p.native())
        j[std::string(member) + "Hex"] = Hex(p);
}

fs::path GetPath(const Json& j, const char* member)
{
    // A well-formed hex member wins; a malformed one falls back to the text member, and a missing
    // text member throws from at(), which the reader counts as an unreadable line.
    if (const auto hex = j.find(std::string(member) + "Hex"); hex != j.end() && hex->is_string()) {
        if (auto p = FromHex(hex->get<std::string>()))
            return *p;
    }
    return platform::PathFromUtf8(j.at(member).get<std::string>());
}

// The file's last byte, or a line break when it cannot be read: a reader then meets at worst an
// empty line.
char LastByte(const fs::path& file)
{
    // Opened at its end; an empty or unopenable file keeps the '\n' default.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    char c = '\n';
    if (in && in.tellg() > 0 && in.seekg(-1, std::ios::end))
        in.get(c);
    return in ? c : '\n';
}

// Reads a line exactly as this program writes it, piece by piece; any other spelling is left to
// the full parser. Texts are taken only where their bytes are their value: printable ASCII
// without quotes or escapes.
class PlainLine {
public:
    explicit PlainLine(std::string_view line) : rest_(line) {}

    bool Literal(std::string_view text)
    {
        // substr clamps, so a rest shorter than text simply compares unequal.
        if (rest_.substr(0, text.size()) != text)
            return false;
        rest_.remove_prefix(text.size());
        return true;
    }
    // A whole number that fits: no sign, no leading zero, no fraction, at most 19 digits.
    bool Number(std::uint64_t& value)
    {
        std::size_t n = 0;
        while (n < rest_.size() && rest_[n] >= '0' && rest_[n] <= '9')
            ++n;
        // Nineteen digits always fit in 64 bits, so no overflow check is needed; a leading zero is
        // not how this code writes a number.
        if (n == 0 || n > 19 || (n > 1 && rest_[0] == '0'))
            return false;
        value = 0;
        for (std::size_t i = 0; i < n; ++i)
            value = value * 10 + static_cast<std::uint64_t>(rest_[i] - '0');
        rest_.remove_prefix(n);
        return true;
    }
    // The text up to its closing quote, which is passed over too.
    bool Text(std::string_view& value)
    {
        std::size_t n = 0;
        while (n < rest_.size() && rest_[n] != '"') {
            // Any escape or non-ASCII byte means the bytes are not the value, so the line is left
            // to the full parser; a high byte fails here whether char is signed or not.
            if (rest_[n] < 0x20 || rest_[n] > 0x7E || rest_[n] == '\\')
                return false;
            ++n;
        }
        // No closing quote on the line: not a plain text.
        if (n == rest_.size())
            return false;
        value = rest_.substr(0, n);
        rest_.remove_prefix(n + 1);
        return true;
    }
    [[nodiscard]] bool AtEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// A line that only says how an item's step ended: {"step":"moved","id":12}.
bool PlainStep(std::string_view line, std::string_view& step, std::uint64_t& id)
{
    PlainLine in(line);
    // "failed" and "restore failed" carry an error text and are left to the full parser.
    return in.Literal("{\"step\":\"") && in.Text(step) &&
           (step == "moved" || step == "restoring" || step == "restored") && in.Literal(",\"id\":") &&
           in.Number(id) && in.Literal("}") && in.AtEnd();
}

// A `moving` line with every member in the order written and no name in hexadecimal.
struct PlainMoving {
    std::uint64_t id = 0;
    std::string_view format, source, destination, kind;
    ItemSize size;
};
bool ReadPlainMoving(std::string_view line, PlainMoving& m)
{
    PlainLine in(line);
    // The members must come in exactly the order MovingLine writes them; a hex member or any other
    // order fails at a literal.
    return in.Literal("{\"step\":\"moving\",\"id\":") && in.Number(m.id) && in.Literal(",\"format\":\"") &&
           in.Text(m.format) && in.Literal(",\"source\":\"") && in.Text(m.source) &&
           in.Literal(",\"destination\":\"") && in.Text(m.destination) && in.Literal(",\"kind\":\"") &&
           in.Text(m.kind) && in.Literal(",\"files\":") && in.Number(m.size.files) &&
           in.Literal(",\"folders\":") && in.Number(m.size.folders) && in.Literal(",\"bytes\":") &&
           in.Number(m.size.bytes) && in.Literal("}") && in.AtEnd();
}

std::string Line(const Json& j)
{
    // Compact, one object per line; invalid UTF-8 in a string is replaced rather than thrown on,
    // so a line is always written.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

RecordContents ReadRunRecord(const fs::path& file)
{
    RecordContents contents;
    // The string_views kept in movingLines point into bytes, which lives until the function
    // returns.
    const std::string bytes = platform::ReadWholeFile(file);
    std::map<std::uint64_t, std::size_t> byId;
    // The text of each id's `moving` line; it is read again only when the id comes back.
    std::map<std::uint64_t, std::string_view> movingLines;
    const auto AddItem = [&](std::uint64_t id, std::string_view tag, fs::path source, fs::path destination,
                             std::string_view kind, const ItemSize& size) {
        // Throws for an unknown tag, which the per-line catch turns into an unreadable line.
        const auto format = FormatOfTag(tag);
        if (!format)
            throw std::runtime_error("unknown format");
        RecordedItem item;
        item.id = id;
        item.format = *format;
        item.source = std::move(source);
        item.destination = std::move(destination);
        item.bundle = kind == "bundle";
        item.size = size;
        byId[id] = contents.items.size();
        contents.items.push_back(std::move(item));
    };
    // How an item's step ended, from a line read.
    const auto Ended = [&](std::string_view step, std::uint64_t id, const std::string& error) {
        // A step for an id no `moving` line introduced is unreadable; a later step overwrites an
        // earlier state, so the last line read for an id wins.
        const auto found = byId.find(id);
        if (found == byId.end())
            throw std::runtime_error("unknown id");
        RecordedItem& item = contents.items[found->second];
        if (step == "moved") {
            item.state = RecordedState::Moved;
        } else if (step == "failed") {
            item.state = RecordedState::MoveFailed;
            item.error = error;
        } else if (step == "restoring") {
            item.state = RecordedState::Restoring;
        } else if (step == "restored") {
            item.state = RecordedState::Restored;
        } else if (step == "restore failed") {
            item.state = RecordedState::RestoreFailed;
            item.error = error;
        } else {
            throw std::runtime_error("unknown step");
        }
    };
    std::size_t start = 0, number = 0;
    while (start < bytes.size()) {
        // Split at LF alone; a CR before it stays in the line, fails the quick readers' end check
        // and is whitespace to the JSON parser.
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        // Blank lines are counted too, so the numbers noted are the file's own line numbers.
        ++number;
        // Blank lines, such as the break Write adds after a torn line, are passed over.
        if (line.find_first_not_of(" \r\t") == std::string_view::npos)
            continue;
        try {
            // Most lines only say how a step ended: they need no parser.
            std::string_view plainStep;
            std::uint64_t plainId = 0;
            if (PlainStep(line, plainStep, plainId)) {
                Ended(plainStep, plainId, {});
                continue;
            }
            // An id seen before is left to the full parser, which compares the two lines.
            if (PlainMoving m; ReadPlainMoving(line, m) && movingLines.count(m.id) == 0) {
                movingLines.emplace(m.id, line);
                AddItem(m.id, m.format, platform::PathFromUtf8(m.source), platform::PathFromUtf8(m.destination),
                        m.kind, m.size);
                continue;
            }
            // Reached by lines with escapes, hex members, other spellings, or an id seen before.
            const Json j = Json::parse(line);
            if (j.contains("record")) {
                // Only the first line says whose record this is and which folders it covers.
                if (number != 1 || j.at("record").get<std::string>() != kRecordTitle)
                    throw std::runtime_error("not the first line");
                // A version 1 header has no "folders", so namesFolders stays false.
                if (const auto folders = j.find("folders"); folders != j.end()) {
                    contents.namesFolders = true;
                    for (const FormatInfo& info : Formats) {
                        const std::string tag(info.tag);
                        // Read through GetPath, so a folder's hex member is honoured; a tag left
                        // out means the format was not walked.
                        if (folders->contains(tag))
                            contents.folders[info.format] = GetPath(*folders, tag.c_str());
                    }
                }
                continue;
            }
            const std::string step = j.at("step").get<std::string>();
            if (step == "finished") {
                contents.finished = true;
                continue;
            }
            if (step == "cancelled") {
                contents.cancelled = true;
                continue;
            }
            // Every remaining step needs an id; a missing or non-numeric one throws.
            const auto id = j.at("id").get<std::uint64_t>();
            if (step == "moving") {
                // A line written twice (a write retried after an error, say) is one item; a second,
                // different line for an id is not trusted.
                if (const auto seen = movingLines.find(id); seen != movingLines.end()) {
                    // Compared as parsed JSON, so the same object spelled differently still counts
                    // as a repeat.
                    if (Json::parse(seen->second) == j)
                        continue;
                    throw std::runtime_error("a second item with one id");
                }
                movingLines.emplace(id, line);
                const std::string format = j.at("format").get<std::string>();
                // Checked before GetPath, so an unknown format fails before any path is converted.
                if (!FormatOfTag(format))
                    throw std::runtime_error("unknown format");
                fs::path source = GetPath(j, "source"), destination = GetPath(j, "destination");
                AddItem(id, format, std::move(source), std::move(destination), j.at("kind").get<std::string>(),
                        {j.at("files").get<std::uint64_t>(), j.value("folders", std::uint64_t{0}),
                         j.at("bytes").get<std::uint64_t>()});
                continue;
            }
            // "failed" and "restore failed" arrive here with their error; any other unknown step
            // throws inside Ended.
            Ended(step, id, j.value("error", std::string()));
        } catch (const std::exception&) {
            // Items and states read from earlier lines stay as they are.
            contents.unreadableLines.push_back(number);
        }
    }
    return contents;
}

struct RunRecord::Open {
    // Keeps the append-only file type out of the header.
    std::unique_ptr<platform::AppendOnlyFile> file;
};

RunRecord::RunRecord(fs::path removalDir) : RunRecord(std::move(removalDir), nullptr) {}

RunRecord::RunRecord(fs::path removalDir, Writer writer)
    : removalDir_(std::move(removalDir)), writer_(std::move(writer)), open_(std::make_unique<Open>())
{
    // With no writer given, the file is opened at the first line, creating the removal folder if
    // need be, and opened again after Finished closes it.
    if (!writer_) {
        writer_ = [this](std::string_view line) {
            if (!open_->file) {
                platform::CreateDirectories(removalDir_);
                open_->file = std::make_unique<platform::AppendOnlyFile>(File());
            }
            // durable_ was set by Write for this very line.
            open_->file->Append(line, durable_);
            if (durable_ && !namesSynced_) {
                // At the first durable line the removal folder and its parent are synced too, so
                // the file's and the folder's names reach the disk with it.
                platform::SyncFolders({removalDir_, removalDir_.parent_path()});
                namesSynced_ = true;
            }
        };
    }
}

RunRecord::~RunRecord() = default;

fs::path RunRecord::File() const
{
    return AppendName(removalDir_, RunRecordName);
}

void RunRecord::PluginFolders(const PerFormat<fs::path>& folders)
{
    // Ignored once the first line is written, as the header already holds the folders.
    if (!started_)
        folders_ = folders;
}

void RunRecord::Write(const std::string& line, bool durable)
{
    // Read by the default writer during this call.
    durable_ = durable;
    if (!started_) {
        std::error_code ec;
        const auto size = fs::file_size(File(), ec);
        // No file yet gets a header; an existing file, such as one a restore appends to, gets
        // none.
        if (ec) {
            Json header;
            header["record"] = kRecordTitle;
            header["version"] = 2;
            Json folders = Json::object();
            for (const FormatInfo& info : Formats) {
                // Empty paths are left out, marking a format the run did not walk.
                if (!folders_[info.format].empty()) {
                    std::error_code ignored;
                    // Stored absolute and normalised, the form the paths of the record are checked
                    // against.
                    fs::path folder = fs::absolute(folders_[info.format], ignored).lexically_normal();
                    PutPath(folders, std::string(info.tag).c_str(), folder);
                }
            }
            header["folders"] = folders;
            writer_(Line(header));
        } else if (size > 0 && LastByte(File()) != '\n') {
            // A torn last line (a power cut, a full disk) must not swallow the next one.
            writer_("\n");
        }
        // Set only after the header went out, so a failed header write is tried again by the next
        // Write.
        started_ = true;
    }
    writer_(line);
}

std::uint64_t RunRecord::Moving(Format format, const fs::path& source, const fs::path& destination, bool bundle,
                                const ItemSize& size)
{
    const std::uint64_t id = Intend(format, source, destination, bundle, size);
    // Also writes any lines noted earlier by Intend, together with this one.
    WriteAhead();
    return id;
}

std::uint64_t RunRecord::Intend(Format format, const fs::path& source, const fs::path& destination, bool bundle,
                                const ItemSize& size)
{
    // Ids rise by one from 1, or from ContinueAfter; an id is used up even if its line never
    // reaches the disk.
    const std::uint64_t id = nextId_++;
    intended_ += MovingLine(id, format, source, destination, bundle, size);
    return id;
}

void RunRecord::WriteAhead()
{
    if (intended_.empty())
        return;
    // Whatever happens, these lines are done with: when the write fails, their ids are not
    // given again.
    std::string lines;
    // intended_ is emptied before Write, so a throwing Write drops these lines rather than writing
    // them again later.
    lines.swap(intended_);
    Write(lines);
}

void RunRecord::Sync()
{
    // With no file open, whether before the first line, after Finished or with a writer of its
    // own, there is nothing to sync.
    if (open_->file)
        open_->file->Sync();
}

std::string RunRecord::MovingLine(std::uint64_t id, Format format, const fs::path& source,
                                  const fs::path& destination, bool bundle, const ItemSize& size) const
{
    Json j;
    j["step"] = "moving";
    j["id"] = id;
    // The tag, which ReadRunRecord maps back with FormatOfTag.
    j["format"] = InfoOf(format).tag;
    PutPath(j, "source", source);
    // Removal folder C:\R and destination C:\R\VST3\A.vst3 are written as "VST3\A.vst3".
    PutPath(j, "destination", destination.lexically_relative(removalDir_));
    j["kind"] = bundle ? "bundle" : "file";
    j["files"] = size.files;
    j["folders"] = size.folders;
    j["bytes"] = size.bytes;
    return Line(j);
}

namespace {
Json Step(std::string_view step, std::uint64_t id)
{
    Json j;
    j["step"] = step;
    j["id"] = id;
    return j;
}
}  // namespace

void RunRecord::Moved(std::uint64_t id)
{
    // Not durable: the next durable line or Sync takes it to the disk.
    Write(Line(Step("moved", id)), false);
}

void RunRecord::MoveFailed(std::uint64_t id, std::string_view error)
{
    Json j = Step("failed", id);
    j["error"] = error;
    Write(Line(j), false);
}

void RunRecord::Cancelled(Format format, int pass, const fs::path& before)
{
    Json j;
    j["step"] = "cancelled";
    j["format"] = InfoOf(format).tag;
    j["pass"] = pass;
    PutPath(j, "before", before);
    // Durable, and written at once rather than queued.
    Write(Line(j));
}

void RunRecord::Finished()
{
    Json j;
    j["step"] = "finished";
    // Durable, like every line that does not say how an item's step ended.
    Write(Line(j));
    // The run is over: let readers in (on Windows an open writer keeps them out).
    open_->file.reset();
}

void RunRecord::Restoring(std::uint64_t id)
{
    IntendRestoring(id);
    WriteAhead();
}

void RunRecord::IntendRestoring(std::uint64_t id)
{
    // Queued without an id of its own; the item keeps the id it was moved under.
    intended_ += Line(Step("restoring", id));
}

void RunRecord::Restored(std::uint64_t id)
{
    // Not durable, like Moved.
    Write(Line(Step("restored", id)), false);
}

void RunRecord::RestoreFailed(std::uint64_t id, std::string_view error)
{
    Json j = Step("restore failed", id);
    j["error"] = error;
    // Not durable, like MoveFailed.
    Write(Line(j), false);
}

}  // namespace vantorel
