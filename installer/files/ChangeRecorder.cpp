/*
 * Readies a file for the caller's write: a recorder, if given, records the change first, and
 * BeforeWriting is called either way.
 */
#include "files/ChangeRecorder.h"

#include "files/EntryKinds.h"
#include "files/FileChanges.h"

namespace velt::detail
{

void PrepareToWrite(const std::filesystem::path& file, ChangeRecorder* recorder)
{
    if (recorder)
    {
        // Clears the path first, since WillCreate records a new file where nothing is.
        if (EntryExists(file))
            recorder->SetAside(file);
        recorder->WillCreate(file);
    }
    BeforeWriting(file);
}

void PrepareToEdit(const std::filesystem::path& file, ChangeRecorder* recorder)
{
    if (recorder)
        recorder->WillEdit(file);
    BeforeWriting(file);
}

} // namespace velt::detail
