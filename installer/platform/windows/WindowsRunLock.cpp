// The machine's run lock on Windows: a named mutex, one for every session of the machine where
// the system lets a program make a global one, else one for this session. Its owner is the
// thread that took it; a process that ends, however it ends, leaves it abandoned, and an
// abandoned mutex is free: the next wait takes it.
#include <windows.h>

#include <system_error>

#include "platform/AnchoredFolder.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

const wchar_t* const GlobalName = L"Global\\VELT Installer Run";
const wchar_t* const SessionName = L"Local\\VELT Installer Run";

class MutexLock : public MachineLock
{
public:
    explicit MutexLock(HANDLE mutex) : m_mutex(mutex) {}
    ~MutexLock() override
    {
        ReleaseMutex(m_mutex);
        CloseHandle(m_mutex);
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    HANDLE m_mutex;
};

// True when the wait on the mutex made this thread its owner, also of one its last owner
// left abandoned.
bool Took(HANDLE mutex)
{
    const DWORD waited = WaitForSingleObject(mutex, 0);
    return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

class WindowsRunLocks : public RunLockPlatform
{
public:
    std::unique_ptr<MachineLock> TryLock() override
    {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, GlobalName);
        // A global name takes a right that a restricted session may lack.
        if (!mutex && GetLastError() == ERROR_ACCESS_DENIED)
            mutex = CreateMutexW(nullptr, FALSE, SessionName);
        if (!mutex)
            throw fs::filesystem_error(
                "cannot take the run lock", fs::path(GlobalName),
                std::error_code(static_cast<int>(GetLastError()), std::system_category()));
        if (Took(mutex))
            return std::make_unique<MutexLock>(mutex);
        CloseHandle(mutex);
        return nullptr;
    }

    bool IsHeld() override
    {
        for (const wchar_t* name : {GlobalName, SessionName})
        {
            const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name);
            if (!mutex)
                continue;
            const bool free = Took(mutex);
            if (free)
                ReleaseMutex(mutex);
            CloseHandle(mutex);
            if (!free)
                return true;
        }
        return false;
    }
};

} // namespace

RunLockPlatform& NativeRunLockPlatform()
{
    static WindowsRunLocks locks;
    return locks;
}

} // namespace velt::platform
