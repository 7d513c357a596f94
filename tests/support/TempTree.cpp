/*
 * Gives each test a folder of its own below the system's temporary one, and reads and writes files
 * there byte for byte. Contents are opened in binary mode, so line ends such as "\r\n" survive on
 * every platform. A snapshot flattens a tree into a sorted map, so two trees compare regardless of
 * the order in which the system lists them.
 */
#include "support/TempTree.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempTree::TempTree()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const fs::path candidate =
            fs::temp_directory_path() / ("velt-test-" + std::to_string(random()));
        // False means that the name is already taken, so only a folder made here becomes the root
        // that the destructor deletes.
        if (fs::create_directory(candidate))
        {
            m_root = candidate;
            return;
        }
    }
    throw std::runtime_error("unable to create a temporary folder");
}

TempTree::~TempTree()
{
    std::error_code ignored;
    // Entries a test made read-only must not keep the tree alive.
    for (auto it = fs::recursive_directory_iterator(m_root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
    {
        // Changing permissions follows links, and a link's target may lie outside the tree.
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_root, ignored);
}

fs::path TempTree::Write(const fs::path& relative, const std::string& content)
{
    // The path must be relative: joining an absolute one would drop the root.
    const fs::path file = m_root / relative;
    fs::create_directories(file.parent_path());
    WriteFileBytes(file, content);
    return file;
}

fs::path TempTree::MakeDir(const fs::path& relative)
{
    const fs::path dir = m_root / relative;
    fs::create_directories(dir);
    return dir;
}

std::string ReadFileBytes(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::runtime_error("unable to read " + file.string());
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& file, const std::string& content)
{
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << content;
    // One check covers a failed open as well, since the stream stays in its failed state.
    if (!stream)
        throw std::runtime_error("unable to write " + file.string());
}

std::map<std::string, std::string> SnapshotTree(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it)
    {
        const std::string relative = it->path().lexically_relative(root).generic_string();
        // Links are tested first because the later checks follow them: a link to a folder would
        // otherwise be recorded as "<dir>".
        if (it->is_symlink())
            entries[relative] = "<link>" + fs::read_symlink(it->path()).generic_string();
        else if (it->is_directory())
            entries[relative] = "<dir>";
        else if (!it->is_regular_file())
            entries[relative] = "<special>"; // a pipe would block the read
        else
            entries[relative] = ReadFileBytes(it->path());
    }
    return entries;
}
