// The journal of a run on disk: a heading that names the run's procedure and directories, then
// one line per change, each handed to the system before the change is made and flushed to the
// disk at the end of each step of the run, so a run that the process (or the machine) did not
// survive can be taken back by the next one. Every line
// carries a checksum of its own text: a line cut short, filled with zeros by a power cut or
// otherwise garbled ends what is read, as its change was never begun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "journal/Change.h"
#include "journal/JournalPlaces.h"
#include "platform/DurableFiles.h"
#include "velt/Installer.h"

namespace velt::detail
{

// What a journal file says.
struct JournalContent
{
    // Nothing for a journal of an earlier version, whose heading named no directories.
    std::optional<RunPlaces> places;
    std::vector<Change> changes;
    // Positions in `changes` that were taken back already.
    std::set<std::size_t> undone;
    // The run had succeeded and was removing what it set aside.
    bool settling = false;
    // The bytes up to the end of the last line that was read whole; what follows is cut away
    // before the journal is continued.
    std::size_t wholeLength = 0;
    // Lines of this version carry checksums.
    bool checksummed = true;
};

// A journal whose heading cannot be read, or with a line that is whole but makes no sense.
class UnreadableJournal : public InstallError
{
public:
    using InstallError::InstallError;
};

class JournalFile
{
public:
    // A new run's journal; the file is created with its heading and first line.
    JournalFile(std::filesystem::path file, RunPlaces places);
    ~JournalFile();
    JournalFile(JournalFile&&) noexcept;
    JournalFile& operator=(JournalFile&&) noexcept;

    const std::filesystem::path& Path() const { return m_file; }
    // True once the file holds this run's heading (or an earlier run's).
    bool Started() const { return m_started; }

    void AppendChange(const Change& change);
    void AppendChange(Change::Kind kind, const std::filesystem::path& first,
                      const std::filesystem::path& second);
    void AppendUndone(std::size_t position);
    void AppendSettling();
    // Returns once every line appended so far is on the disk. Lines are handed to the system
    // as they are appended, but flushed to the disk only here (and with the first line and the
    // settling mark): a flush per line would cost more than the renames they record.
    void Sync();
    // Closes and removes the file; nothing when it is not there.
    void Remove();

    // Reads a journal that an earlier run left. Throws UnreadableJournal for a file that is not
    // a journal, std::filesystem::filesystem_error for one that cannot be read.
    static JournalContent Read(const std::filesystem::path& file);
    // The same for the file's bytes.
    static JournalContent Parse(std::string_view text);
    // The text of a journal that says `content`, as a run would have written it.
    static std::string Text(const JournalContent& content);
    // Later lines go on after the last whole line of what the file holds.
    static JournalFile Continue(std::filesystem::path file, const JournalContent& content);

private:
    void AppendLine(const std::string& line);
    void Close();

    std::filesystem::path m_file;
    RunPlaces m_places;
    bool m_started = false;
    bool m_checksummed = true;
    // Where a continued journal is cut back to before its first new line.
    std::optional<std::size_t> m_cutAt;
    // Kept open from the first line on: opening the file for each line would cost more than
    // the change it records.
    std::unique_ptr<platform::AppendOnlyFile> m_stream;
};

// A line as the journal holds it: the text, the checksum of the text, a line break.
std::string JournalLine(std::string_view text);

// The journal's own name, and the lock file's beside it.
extern const std::filesystem::path JournalFileName;
extern const std::filesystem::path LockFileName;

} // namespace velt::detail
