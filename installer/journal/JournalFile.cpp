/*
 * Turns the journal of a run into lines of text and back. Writing goes through AppendLine, which
 * puts the heading before the first line, adds a checksum and keeps one stream open between lines.
 * Reading goes through Parse, which checks the heading, takes in records and marks until a line
 * fails its checksum, and notes how many bytes were whole. Continue takes that result, so new
 * lines follow the last whole one. Writer and reader share the name table, the escaping and the
 * order of the heading's keys, so a change to one side must be matched on the other.
 */
#include "journal/JournalFile.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <utility>

#include "files/EntryKinds.h"
#include "platform/testing/ChangeGate.h"

namespace fs = std::filesystem;

namespace velt::detail
{

const fs::path JournalFileName = "VELT.velt-journal";
const fs::path LockFileName = "VELT.velt-lock";

namespace
{

// The first line decides how the rest is read: this one means checksummed lines and four heading
// lines after it, the other means neither.
constexpr std::string_view Heading = "VELT change journal 2";
// The first version: no checksums and no directories in its heading.
constexpr std::string_view HeadingWithoutChecksums = "VELT change journal 1";
constexpr std::string_view SettlingMark = "settling";
constexpr std::string_view UndoneMark = "undone";

struct KindName
{
    Change::Kind kind;
    std::string_view name;
};

// These names are the file format: renaming one makes a journal already on disk unreadable, since
// ReadRecord refuses a name it does not find here. The order is free, as both lookups search the
// table. A new kind needs a row here and a decision in HasSecond.
constexpr std::array<KindName, 9> KindNames{{
    {Change::Kind::Moved, "moved"},
    {Change::Kind::SetAside, "aside"},
    {Change::Kind::CreatedFolder, "folder"},
    {Change::Kind::CreatedFile, "created"},
    {Change::Kind::Copied, "copied"},
    {Change::Kind::Edited, "edited"},
    {Change::Kind::Saved, "saved"},
    {Change::Kind::Filled, "filled"},
    {Change::Kind::Leftover, "leftover"},
}};

std::string_view NameOf(Change::Kind kind)
{
    for (const KindName& entry : KindNames)
        if (entry.kind == kind)
            return entry.name;
    // A kind without a row gets an empty name, and ReadRecord refuses a line that begins with one.
    return {};
}

std::optional<Change::Kind> KindNamed(std::string_view name)
{
    for (const KindName& entry : KindNames)
        if (entry.name == name)
            return entry.kind;
    return std::nullopt;
}

// Tells the reader how many paths a record must have. RecordText does not ask it and writes the
// second path whenever it is not empty, so whoever records a kind listed here must pass an empty
// second path, or the line is refused when read back.
bool HasSecond(Change::Kind kind)
{
    return kind != Change::Kind::CreatedFolder && kind != Change::Kind::CreatedFile &&
           kind != Change::Kind::Leftover;
}

// CRC-32 (IEEE 802.3), as zip and PNG compute it.
std::uint32_t Checksum(std::string_view text)
{
    // Built once, on first use: each entry is the effect of one byte value on the checksum, so the
    // loop below takes a byte at a time and not a bit.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    // Starting from all ones makes leading zero bytes count, so a run of zeros does not pass as
    // nothing. The usual test text "123456789" gives cbf43926.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : text)
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string ChecksumText(std::string_view text)
{
    constexpr std::string_view digits = "0123456789abcdef";
    std::uint32_t crc = Checksum(text);
    std::string hex(8, '0');
    // Fills from the right, lowest four bits last, so leading zeros stay: 0x1a2b becomes
    // "00001a2b". Checked relies on the length being eight every time.
    for (std::size_t at = 8; at-- > 0; crc >>= 4)
        hex[at] = digits[crc & 0xFu];
    return hex;
}

// The line's text when its checksum is right.
std::optional<std::string_view> Checked(std::string_view line)
{
    // The last tab is the one before the checksum; the earlier ones separate the fields of the
    // text. "undone", tab, "3", tab and eight digits gives back "undone", tab, "3".
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos || line.size() - tab - 1 != 8)
        return std::nullopt;
    const std::string_view text = line.substr(0, tab);
    if (line.substr(tab + 1) != ChecksumText(text))
        return std::nullopt;
    // A view into the caller's line, valid only as long as the text that was read.
    return text;
}

// A path's exact text on one line: the separators of the line's fields escaped.
std::string Escape(const fs::path& path)
{
    // The backslash has to be escaped too, or a Windows path would be misread: in C:\new the "\n"
    // would come back as a line break. Doubled, it reads back as a backslash followed by "n".
    const std::string plain = PathText(path);
    std::string text;
    text.reserve(plain.size());
    for (const char c : plain)
    {
        switch (c)
        {
        case '\\': text += "\\\\"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        default: text += c;
        }
    }
    return text;
}

// The reverse of Escape. Gives nothing for text Escape cannot have written: a backslash at the
// very end or before an unknown letter. A zero character is refused as well.
std::optional<fs::path> Unescape(std::string_view field)
{
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at)
    {
        if (field[at] == '\0')
            return std::nullopt;
        if (field[at] != '\\')
        {
            text += field[at];
            continue;
        }
        // Steps onto the character after the backslash; the loop's own step then passes it, so a
        // doubled backslash is not taken for the start of a second escape.
        if (++at == field.size())
            return std::nullopt;
        switch (field[at])
        {
        case '\\': text += '\\'; break;
        case 't': text += '\t'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        default: return std::nullopt;
        }
    }
    return PathFromText(text);
}

// Splits at every tab and keeps empty fields, so an empty line gives one empty field and the
// counts checked by the callers are exact.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;)
    {
        const std::size_t tab = line.find('\t', start);
        // Without a further tab the length wraps to a huge number, which substr cuts to the end of
        // the line.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// Marked as not returning, so callers may use an optional right after the check that ends here.
[[noreturn]] void Unreadable(std::string_view why)
{
    throw UnreadableJournal(std::string(why));
}

// The lines of the heading after its first, each "<key>\t<value>".
std::string HeadingLines(const RunPlaces& places)
{
    const auto line = [](std::string_view key, const std::string& value) {
        std::string text(key);
        text += '\t';
        text += value;
        return JournalLine(text);
    };
    // ReadHeading expects these lines in exactly this order. The procedure comes first because it
    // decides whether the package directory may be empty.
    std::string text = JournalLine(Heading);
    text += line("procedure", places.procedure == Procedure::Uninstallation ? "uninstallation"
                                                                            : "installation");
    text += line("package", Escape(places.packageDir));
    text += line("game", Escape(places.gameDir));
    text += line("documents", Escape(places.documentsDir));
    return text;
}

// Splits the text into its whole lines, with the offset after each.
class Lines
{
public:
    // Holds only a view: the text must outlive this object and the lines it hands out.
    explicit Lines(std::string_view text) : m_text(text) {}

    std::optional<std::string_view> Next()
    {
        const std::size_t end = m_text.find('\n', m_start);
        // Text after the last line break is a line cut short. It is not returned and the offset
        // stays before it, so Consumed counts whole lines only.
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = m_text.substr(m_start, end - m_start);
        m_start = end + 1;
        return line;
    }
    std::size_t Consumed() const { return m_start; }

private:
    std::string_view m_text;
    std::size_t m_start = 0;
};

RunPlaces ReadHeading(Lines& lines)
{
    RunPlaces places;
    constexpr std::array<std::string_view, 4> keys{"procedure", "package", "game", "documents"};
    for (const std::string_view key : keys)
    {
        const std::optional<std::string_view> line = lines.Next();
        const std::optional<std::string_view> text = line ? Checked(*line) : std::nullopt;
        // A missing line and one with a wrong checksum end here alike. Unlike a damaged record, a
        // damaged heading makes the whole journal unreadable, since without the directories its
        // paths cannot be judged.
        if (!text)
            Unreadable("its heading is cut short or damaged");
        const std::vector<std::string_view> fields = Fields(*text);
        if (fields.size() != 2 || fields[0] != key)
            Unreadable("its heading is not the installer's");
        if (key == "procedure")
        {
            if (fields[1] == "installation")
                places.procedure = Procedure::Installation;
            else if (fields[1] == "uninstallation")
                places.procedure = Procedure::Uninstallation;
            else
                Unreadable("its heading names no procedure of the installer");
            continue;
        }
        const std::optional<fs::path> dir = Unescape(fields[1]);
        // Relies on the procedure having been read already, as the first key. Only an
        // uninstallation may have no package directory; the other directories must be full paths
        // in either case.
        const bool mayBeEmpty = key == "package" && places.procedure == Procedure::Uninstallation;
        if (!dir || (!dir->is_absolute() && !(mayBeEmpty && dir->empty())))
            Unreadable("its heading names a directory that is not a full path");
        (key == "package" ? places.packageDir
                          : key == "game" ? places.gameDir : places.documentsDir) = *dir;
    }
    return places;
}

// One record line, or a mark; false for a line that makes no sense.
bool ReadRecord(std::string_view text, JournalContent& content)
{
    // The marks are tried before the kinds, each with its exact number of fields.
    const std::vector<std::string_view> fields = Fields(text);
    if (fields.size() == 1 && fields[0] == SettlingMark)
    {
        content.settling = true;
        return true;
    }
    if (fields.size() == 2 && fields[0] == UndoneMark)
    {
        std::size_t position = 0;
        const auto [end, error] =
            std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), position);
        // The whole field must be a number, so "2x" is refused, and it must point at a change
        // already read: "undone 2" needs at least three changes before it. A mark that appears
        // twice does no harm, as the positions are a set.
        if (error != std::errc() || end != fields[1].data() + fields[1].size() ||
            position >= content.changes.size())
            return false;
        content.undone.insert(position);
        return true;
    }
    const std::optional<Change::Kind> kind = KindNamed(fields[0]);
    if (!kind || fields.size() != (HasSecond(*kind) ? 3u : 2u))
        return false;
    const std::optional<fs::path> first = Unescape(fields[1]);
    // A kind with one path gets an empty second path here and not nothing, so that nothing means
    // only a field that could not be unescaped.
    const std::optional<fs::path> second =
        fields.size() == 3 ? Unescape(fields[2]) : std::optional<fs::path>(fs::path());
    if (!first || !second || first->empty() || (HasSecond(*kind) && second->empty()))
        return false;
    content.changes.push_back({*kind, *first, *second});
    return true;
}

// Leaves out the second field when there is no second path, which gives the two fields ReadRecord
// expects for such kinds.
std::string RecordText(Change::Kind kind, const fs::path& first, const fs::path& second)
{
    std::string line(NameOf(kind));
    line += '\t';
    line += Escape(first);
    if (!second.empty())
    {
        line += '\t';
        line += Escape(second);
    }
    return line;
}

std::string UndoneText(std::size_t position)
{
    return std::string(UndoneMark) + '\t' + std::to_string(position);
}

} // namespace

// The text must hold no line break of its own, since Lines splits there; paths meet this through
// Escape.
std::string JournalLine(std::string_view text)
{
    std::string line(text);
    line += '\t';
    line += ChecksumText(text);
    line += '\n';
    return line;
}

std::string JournalFile::Text(const JournalContent& content)
{
    std::string text = HeadingLines(content.places.value_or(RunPlaces{}));
    for (std::size_t position = 0; position < content.changes.size(); ++position)
    {
        const Change& change = content.changes[position];
        text += JournalLine(RecordText(change.kind, change.first, change.second));
        // The position counts changes, not lines, so it stays right wherever the marks stand, as
        // long as each follows its change.
        if (content.undone.count(position) != 0)
            text += JournalLine(UndoneText(position));
    }
    if (content.settling)
        text += JournalLine(SettlingMark);
    return text;
}

JournalFile::JournalFile(fs::path file, RunPlaces places)
    : m_file(std::move(file)), m_places(std::move(places))
{
}

JournalFile::~JournalFile() = default;
JournalFile::JournalFile(JournalFile&&) noexcept = default;
JournalFile& JournalFile::operator=(JournalFile&&) noexcept = default;

// The content must come from this same file, as its length is used as an offset into it. Being
// marked as started keeps a second heading out, and the old format is kept for an old journal. The
// file itself is not touched until the first new line.
JournalFile JournalFile::Continue(fs::path file, const JournalContent& content)
{
    JournalFile journal(std::move(file), content.places.value_or(RunPlaces{}));
    journal.m_started = true;
    journal.m_checksummed = content.checksummed;
    journal.m_cutAt = content.wholeLength;
    return journal;
}

// Returns only once the line has been handed to the stream; on failure it throws, so a caller that
// records first does not go on to make the change.
void JournalFile::AppendLine(const std::string& line)
{
    velt::platform::Gate().BeforeChange(velt::platform::ChangeKind::Journal, m_file, {});
    std::string text;
    // The heading travels in the same append as the first line, so a run that records nothing
    // leaves no file.
    if (!m_started)
        text = HeadingLines(m_places);
    // A journal is read wholly with or wholly without checksums, as its first line says, so a
    // continued one must not mix the two.
    text += m_checksummed ? JournalLine(line) : line + '\n';
    try
    {
        if (!m_stream)
        {
            // What a run the process did not survive left after its last whole line (a line
            // cut short, zeros) goes, so the next line follows a whole one.
            if (m_cutAt)
                fs::resize_file(m_file, *m_cutAt);
            // The cut is made once. Were it repeated when the stream is opened again after a
            // failure, it would remove lines this run has added since.
            m_cutAt.reset();
            m_stream = platform::OpenAppendOnly(m_file, !m_started);
        }
        // Handed to the system whole before the change it records is made, so a process that
        // ends right after still leaves the whole line. It reaches the disk at the next Sync(),
        // the first line and the settling mark at once.
        m_stream->Append(text);
        // The settling mark must be on the disk before anything set aside is removed. Otherwise a
        // power cut could leave a journal that asks to take back a run whose old files are gone.
        if (!m_started || line == SettlingMark)
            m_stream->Sync();
    }
    catch (const std::exception& failure)
    {
        // A stream that failed once is not trusted again; the next line opens the file anew.
        m_stream.reset();
        if (!m_started)
        {
            // Nothing of this run is in it yet: no empty or half journal is left behind.
            std::error_code ignored;
            // Only a plain file is removed, not a link or folder of that name. An error here is
            // dropped so that the failure to write is the one reported.
            if (KindOf(m_file) == EntryKind::File)
                fs::remove(m_file, ignored);
        }
        throw InstallError("Unable to write the installer's journal \"" + PathText(m_file) +
                           "\" (" + failure.what() + ")");
    }
    // Set only after success, so after a failed first line the next one writes the heading again.
    m_started = true;
}

void JournalFile::Close() { m_stream.reset(); }

void JournalFile::Sync()
{
    // No stream means no line was appended since the journal was made or continued, or the stream
    // was dropped after a failure or closed.
    if (!m_stream)
        return;
    try
    {
        m_stream->Sync();
    }
    catch (const std::exception& failure)
    {
        m_stream.reset();
        throw InstallError("Unable to write the installer's journal \"" + PathText(m_file) +
                           "\" (" + failure.what() + ")");
    }
}

void JournalFile::AppendChange(const Change& change)
{
    AppendChange(change.kind, change.first, change.second);
}

void JournalFile::AppendChange(Change::Kind kind, const fs::path& first, const fs::path& second)
{
    AppendLine(RecordText(kind, first, second));
}

// The position is the change's index counted from the first record in the file, including those of
// an earlier run when the journal is continued.
void JournalFile::AppendUndone(std::size_t position) { AppendLine(UndoneText(position)); }

void JournalFile::AppendSettling() { AppendLine(std::string(SettlingMark)); }

void JournalFile::Remove()
{
    velt::platform::Gate().BeforeChange(velt::platform::ChangeKind::Journal, m_file, {});
    // Windows removes no file that is open.
    Close();
    // A file that is already gone is no error; a removal that fails throws filesystem_error, not
    // InstallError.
    fs::remove(m_file);
}

JournalContent JournalFile::Parse(std::string_view text)
{
    Lines lines(text);
    JournalContent content;
    const std::optional<std::string_view> first = lines.Next();
    if (!first)
        Unreadable("its heading is cut short");
    // Compared as it stands, because the first line of that version has no checksum to take off.
    if (*first == HeadingWithoutChecksums)
    {
        content.checksummed = false;
    }
    else
    {
        const std::optional<std::string_view> heading = Checked(*first);
        if (!heading || *heading != Heading)
            Unreadable("it does not begin as the installer's journal does");
        content.places = ReadHeading(lines);
    }
    // Counted from here, a journal without one whole record is cut back to just after its heading.
    content.wholeLength = lines.Consumed();
    while (const std::optional<std::string_view> line = lines.Next())
    {
        std::optional<std::string_view> record = *line;
        if (content.checksummed)
        {
            record = Checked(*line);
            // Cut short, zeros or garbled: the change of a line that is not whole was never
            // begun, and nothing after it was written by a run that went on.
            if (!record)
                break;
        }
        // Skipping such a line would be worse than refusing the file: a change would go unnoticed,
        // and the undone marks after it would point at the wrong changes.
        if (!ReadRecord(*record, content))
            Unreadable("a line of it makes no sense to the installer");
        // Moved on only after the line was accepted, so the cut in AppendLine falls right behind
        // the last good line.
        content.wholeLength = lines.Consumed();
    }
    return content;
}

JournalContent JournalFile::Read(const fs::path& file)
{
    std::ifstream stream;
    stream.exceptions(std::ios::badbit);
    // Binary, so that offsets match the bytes on disk: in text mode Windows would shorten line
    // ends, and the length used for the cut would be wrong.
    stream.open(file, std::ios::binary);
    if (!stream)
        throw fs::filesystem_error("cannot open", file,
                                   std::make_error_code(std::errc::io_error));
    const std::string text{std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>()};
    return Parse(text);
}

} // namespace velt::detail
