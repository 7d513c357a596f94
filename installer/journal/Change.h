// One change a real run made to the file system, and how to take it back.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

class InstallLog;

namespace velt::detail
{

struct Change
{
    enum class Kind
    {
        // An entry moved from `first` to `second`.
        Moved,
        // An entry renamed out of the way, from `first` to the temporary name `second` beside
        // it; removed once the run has succeeded.
        SetAside,
        // A folder created at `first`.
        CreatedFolder,
        // A file written at `first`, where nothing was before.
        CreatedFile,
        // A copy of `first` made at `second`, where nothing was before (a backup).
        Copied,
        // The content of `first` changed; `second` holds a copy of the content before.
        Edited,
        // A copy of `first` kept at `second` for the run's own use; removed once it is over.
        Saved,
        // The folder `second`, which the run has just created, receives entries of the folder
        // `first`, each moved under its own name; one record stands for all of them. Taken
        // back by moving every entry in `second` that is not a folder back into `first`.
        Filled,
        // An entry that an earlier run, which succeeded, set aside at `first` and could not
        // remove; removed at the end of this run, whatever its outcome, and never put back.
        Leftover,
    };

    Kind kind;
    std::filesystem::path first;
    std::filesystem::path second;

    bool operator==(const Change&) const = default;
};

// A change that cannot be taken back until the player does something: its message is the
// log text that names what is in the way and what to do.
class UndoBlocked : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class UndoResult
{
    // Taken back, or nothing was left to take back.
    Done,
    // Left for a later attempt, without an error of its own: a folder the run created still
    // holds entries while an earlier failure keeps them there.
    Pending,
};

// Takes the change back if the disk shows that it was made, writing a line for what it did.
// Where both the moved entry and its original exist, the moved one is removed only when its
// content is the same; otherwise it is kept under a ".velt-recovered" name and a Warning says
// where. Taking a change back twice is harmless, so a run interrupted while undoing can be
// undone again. Throws UndoBlocked, std::filesystem::filesystem_error or InstallError when the
// change cannot be taken back. `failedBefore`: a later change of the run could not be taken
// back.
UndoResult Undo(const Change& change, bool failedBefore, InstallLog& log);

// The Error line for a change that could not be taken back: what is missing, and where it is.
std::string UndoFailure(const Change& change, const std::string& reason);

// Writes the bytes of `from` into a new file `to` (a change of its own).
void CopyContent(const std::filesystem::path& from, const std::filesystem::path& to);

// The temporary name an entry is set aside under, or a copy kept under: beside it, a free
// name that says what it is.
std::filesystem::path AsideName(const std::filesystem::path& entry);

// Removes an entry and everything below it without following links; a link is removed as
// itself. Each removal is a change of its own. A link that the system cannot remove as itself
// stays, with the folders that hold it, and everything else goes; the exception thrown then
// names each link left and says how to remove it by hand.
void RemoveTree(const std::filesystem::path& entry);

} // namespace velt::detail
