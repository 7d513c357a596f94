// The journal of a run on disk: one line per change, written before the change is made, so a
// run that the process did not survive can be taken back by the next one. A line cut short by
// the end of the process is ignored: its change was never begun.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "journal/Change.h"

namespace velt::detail
{

// What a journal file says.
struct JournalContent
{
    std::vector<Change> changes;
    // Positions in `changes` that were taken back already.
    std::set<std::size_t> undone;
    // The run had succeeded and was removing what it set aside.
    bool settling = false;
};

class JournalFile
{
public:
    // The file is created with the first line written.
    explicit JournalFile(std::filesystem::path file);

    const std::filesystem::path& Path() const { return m_file; }
    // True once this run has written a line.
    bool Started() const { return m_started; }

    void AppendChange(const Change& change);
    void AppendChange(Change::Kind kind, const std::filesystem::path& first,
                      const std::filesystem::path& second);
    void AppendUndone(std::size_t position);
    void AppendSettling();
    // Closes and removes the file; nothing when it is not there.
    void Remove();

    // Reads a journal that an earlier run left; later lines go on after what it holds. Throws
    // InstallError for a file that is not a journal.
    static JournalContent Read(const std::filesystem::path& file);
    static JournalFile Continue(std::filesystem::path file);

private:
    void AppendLine(const std::string& line);
    void Close();

    std::filesystem::path m_file;
    bool m_started = false;
    // Kept open from the first line on: a run writes a line for every file it moves, and
    // opening the file for each would cost more than the move itself. Each line is flushed
    // whole before its change is made.
    std::ofstream m_stream;
};

// The journal's own name, in each of the folders a run keeps it in.
extern const std::filesystem::path JournalFileName;

} // namespace velt::detail
