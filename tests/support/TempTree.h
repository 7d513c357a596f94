// Real files in a temporary folder, removed again when the test ends.
#pragma once

#include <filesystem>
#include <map>
#include <string>

class TempTree
{
public:
    TempTree();
    ~TempTree();

    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const
    {
        return m_root / relative;
    }

    // Writes a file below the root, creating its folders.
    std::filesystem::path Write(const std::filesystem::path& relative, const std::string& content);
    std::filesystem::path MakeDir(const std::filesystem::path& relative);

private:
    std::filesystem::path m_root;
};

std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& content);

// Every entry below a folder (relative path to content; folders map to "<dir>", links to
// "<link>" plus their target, pipes, devices and sockets to "<special>"), without following
// links or opening anything but regular files.
std::map<std::string, std::string> SnapshotTree(const std::filesystem::path& root);
