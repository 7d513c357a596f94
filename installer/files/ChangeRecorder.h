// What a real run's file operations record their changes into, so that the run can be taken
// back. Each method records the change first and then makes it (or, for the Will... methods,
// the caller makes it right after). The run's journal implements it; an operation handed none
// makes its changes unrecorded, as outside a run.
#pragma once

#include <filesystem>

namespace velt::detail
{

class ChangeRecorder
{
public:
    virtual ~ChangeRecorder() = default;

    // Renames the entry to a free temporary name beside it.
    virtual void SetAside(const std::filesystem::path& entry) = 0;
    // Moves a file or a link (as itself) to a free place.
    virtual void Move(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Creates the folder and its missing ancestors; true when it created any.
    virtual bool CreateFolders(const std::filesystem::path& dir) = 0;
    // Records that entries of the folder `from` are about to be moved, each under its own
    // name, into `into`, a folder this run has just created and into which nothing else
    // comes; the moves themselves (MoveIntoFilled) need no record of their own.
    virtual void WillFill(const std::filesystem::path& from, const std::filesystem::path& into) = 0;
    // Moves a file or a link (as itself) of the folder recorded with WillFill into its new
    // folder.
    virtual void MoveIntoFilled(const std::filesystem::path& from,
                                const std::filesystem::path& to) = 0;
    // Records that the caller is about to copy a file to a free place.
    virtual void WillCopy(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Records that the caller is about to write a new file where nothing is now.
    virtual void WillCreate(const std::filesystem::path& file) = 0;
    // Records that the caller is about to change the file's content, with a copy of the
    // content before: the copy this run made of it last (its backup), or one of its own.
    virtual void WillEdit(const std::filesystem::path& file) = 0;
    // Removes a file that cannot be set aside by a rename (on NTFS a stream of another file,
    // such as a download mark), keeping a copy of its content to write back.
    virtual void RemoveKeepingContent(const std::filesystem::path& file) = 0;
    // The end of a step of the run: what was recorded so far is flushed to the disk.
    virtual void Checkpoint() = 0;
};

// For the settings files: a file about to be written anew (what is there is set aside first)
// and a file about to be edited. Without a recorder they only pass the change gate.
void PrepareToWrite(const std::filesystem::path& file, ChangeRecorder* recorder);
void PrepareToEdit(const std::filesystem::path& file, ChangeRecorder* recorder);

} // namespace velt::detail
