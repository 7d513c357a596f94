// One change a real run made to the file system, and how to take it back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
    };

    Kind kind;
    std::filesystem::path first;
    std::filesystem::path second;

    bool operator==(const Change&) const = default;
};

// Takes the change back if the disk shows that it was made, and returns the log line that
// says what was put back; nothing when there was nothing to undo. Taking a change back twice
// is harmless, so a run interrupted while undoing can be undone again. Throws
// std::filesystem::filesystem_error or InstallError when the change cannot be taken back.
std::optional<std::string> Undo(const Change& change);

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
