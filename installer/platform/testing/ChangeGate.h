// The point every change to the file system passes just before it is made. The system's own
// gate lets everything through; a test installs one that refuses the k-th change, or ends the
// process there, to show that a run interrupted at any change loses nothing.
#pragma once

#include <filesystem>

#include "platform/PlatformOverride.h"

namespace velt::platform
{

enum class ChangeKind
{
    // A rename of an entry, the target named second.
    Rename,
    // The removal of one entry (a file, a link, an empty folder).
    Remove,
    // The creation of one folder.
    CreateFolder,
    // A file copied to a new name, the copy named second.
    Copy,
    // A file's content written (created, replaced or edited in place).
    Write,
};

class ChangeGate
{
public:
    virtual ~ChangeGate() = default;

    // Called right before the change. Throws std::filesystem::filesystem_error to refuse it.
    virtual void BeforeChange(ChangeKind kind, const std::filesystem::path& entry,
                              const std::filesystem::path& second) = 0;
};

ChangeGate& NativeChangeGate();

inline ChangeGate& Gate()
{
    ChangeGate* replacement = OverrideSlot<ChangeGate>();
    return replacement ? *replacement : NativeChangeGate();
}

} // namespace velt::platform
