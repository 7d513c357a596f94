#include "journal/JournalFile.h"

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/testing/ChangeGate.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::detail
{

const fs::path JournalFileName = "VELT.velt-journal";

namespace
{

constexpr std::string_view Heading = "VELT change journal 1";
constexpr std::string_view SettlingMark = "settling";
constexpr std::string_view UndoneMark = "undone";

struct KindName
{
    Change::Kind kind;
    std::string_view name;
};

constexpr std::array<KindName, 8> KindNames{{
    {Change::Kind::Moved, "moved"},
    {Change::Kind::SetAside, "aside"},
    {Change::Kind::CreatedFolder, "folder"},
    {Change::Kind::CreatedFile, "created"},
    {Change::Kind::Copied, "copied"},
    {Change::Kind::Edited, "edited"},
    {Change::Kind::Saved, "saved"},
    {Change::Kind::Filled, "filled"},
}};

std::string_view NameOf(Change::Kind kind)
{
    for (const KindName& entry : KindNames)
        if (entry.kind == kind)
            return entry.name;
    return {};
}

std::optional<Change::Kind> KindNamed(std::string_view name)
{
    for (const KindName& entry : KindNames)
        if (entry.name == name)
            return entry.kind;
    return std::nullopt;
}

// A path's exact text on one line: the separators of the line's fields escaped.
std::string Escape(const fs::path& path)
{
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

std::optional<fs::path> Unescape(std::string_view field)
{
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at)
    {
        if (field[at] != '\\')
        {
            text += field[at];
            continue;
        }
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

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;)
    {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

[[noreturn]] void NotAJournal(const fs::path& file)
{
    throw InstallError("The installer's journal \"" + PathText(file) + "\" cannot be read");
}

} // namespace

JournalFile::JournalFile(fs::path file) : m_file(std::move(file)) {}

JournalFile JournalFile::Continue(fs::path file)
{
    JournalFile journal(std::move(file));
    journal.m_started = true;
    return journal;
}

void JournalFile::AppendLine(const std::string& line)
{
    velt::platform::Gate().BeforeChange(velt::platform::ChangeKind::Journal, m_file, {});
    std::string text;
    if (!m_started)
    {
        text += Heading;
        text += '\n';
    }
    text += line;
    text += '\n';
    try
    {
        if (!m_stream.is_open())
        {
            m_stream.exceptions(std::ios::failbit | std::ios::badbit);
            // The first line of a run starts the file afresh.
            m_stream.open(m_file,
                          std::ios::binary | (m_started ? std::ios::app : std::ios::trunc));
        }
        // Written in one go and handed to the system before the change is made, so a process
        // that ends right after still leaves the whole line.
        m_stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        m_stream.flush();
    }
    catch (...)
    {
        // A stream that failed once stays failed; the next line opens the file again.
        Close();
        throw;
    }
    m_started = true;
}

void JournalFile::Close()
{
    if (!m_stream.is_open())
        return;
    m_stream.exceptions(std::ios::goodbit);
    m_stream.close();
    m_stream.clear();
}

void JournalFile::AppendChange(const Change& change)
{
    AppendChange(change.kind, change.first, change.second);
}

void JournalFile::AppendChange(Change::Kind kind, const fs::path& first, const fs::path& second)
{
    std::string line(NameOf(kind));
    line += '\t';
    line += Escape(first);
    if (!second.empty())
    {
        line += '\t';
        line += Escape(second);
    }
    AppendLine(line);
}

void JournalFile::AppendUndone(std::size_t position)
{
    AppendLine(std::string(UndoneMark) + '\t' + std::to_string(position));
}

void JournalFile::AppendSettling() { AppendLine(std::string(SettlingMark)); }

void JournalFile::Remove()
{
    velt::platform::Gate().BeforeChange(velt::platform::ChangeKind::Journal, m_file, {});
    // Windows removes no file that is open.
    Close();
    fs::remove(m_file);
}

JournalContent JournalFile::Read(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        NotAJournal(file);
    const std::string text{std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>()};

    JournalContent content;
    std::size_t start = 0;
    bool headingSeen = false;
    // Only whole lines count; the process may have ended in the middle of the last one.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    {
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (!headingSeen)
        {
            if (line != Heading)
                NotAJournal(file);
            headingSeen = true;
            continue;
        }
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() == 1 && fields[0] == SettlingMark)
        {
            content.settling = true;
            continue;
        }
        if (fields.size() == 2 && fields[0] == UndoneMark)
        {
            std::size_t position = 0;
            std::istringstream number{std::string(fields[1])};
            if (!(number >> position) || position >= content.changes.size())
                NotAJournal(file);
            content.undone.insert(position);
            continue;
        }
        const std::optional<Change::Kind> kind = KindNamed(fields[0]);
        if (!kind || fields.size() < 2 || fields.size() > 3)
            NotAJournal(file);
        Change change{*kind, {}, {}};
        const std::optional<fs::path> first = Unescape(fields[1]);
        const std::optional<fs::path> second =
            fields.size() == 3 ? Unescape(fields[2]) : std::optional<fs::path>(fs::path());
        if (!first || !second || first->empty())
            NotAJournal(file);
        change.first = *first;
        change.second = *second;
        const bool needsSecond = *kind != Change::Kind::CreatedFolder &&
                                 *kind != Change::Kind::CreatedFile;
        if (needsSecond == change.second.empty())
            NotAJournal(file);
        content.changes.push_back(std::move(change));
    }
    return content;
}

} // namespace velt::detail
