// A machine run lock of a test's own, over a lock file in the test's temporary folder, so
// that tests running side by side (and the helper processes they start) never meet on the
// machine's real lock. Installed with ScopedOverride<RunLockPlatform>.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/AnchoredFolder.h"

class ProcessRunLock : public velt::platform::RunLockPlatform
{
public:
    explicit ProcessRunLock(std::filesystem::path lockFile) : m_lockFile(std::move(lockFile)) {}

    const std::filesystem::path& LockFile() const { return m_lockFile; }

    // Held by the process for the object's life; the system lets it go when the process ends.
    std::unique_ptr<velt::platform::MachineLock> TryLock() override;
    // Creates nothing: a missing lock file is a lock nobody holds.
    bool IsHeld() override;

private:
    std::filesystem::path m_lockFile;
};
