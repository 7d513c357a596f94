// Makes a folder the process's working directory for a test's scope.
#pragma once

#include <filesystem>
#include <system_error>

class ScopedCurrentDir
{
public:
    explicit ScopedCurrentDir(const std::filesystem::path& dir)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    // Declared after the folder it enters, so the working directory is left before the folder
    // is removed. A previous directory that vanished meanwhile cannot be restored; the
    // destructor must not throw for it.
    ~ScopedCurrentDir()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }

    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::filesystem::path m_previous;
};
