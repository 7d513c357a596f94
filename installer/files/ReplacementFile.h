// A file written beside its destination and then renamed onto it, so the destination is
// always either the old file or the complete new one, never a half-written one.
#pragma once

#include <filesystem>
#include <string_view>

namespace velt::detail
{

// A free name beside the destination that says what it is: the destination's name (cut short
// where the file system's name limit needs it) with ".velt-<purpose>-<n>" appended.
std::filesystem::path FreeTemporaryName(const std::filesystem::path& destination,
                                        std::string_view purpose);

class ReplacementFile
{
public:
    // Picks a free name beside destination; nothing is created yet. The purpose goes into the
    // name, so a file left by a crash says where it came from.
    ReplacementFile(std::filesystem::path destination, std::string_view purpose);
    // Removes whatever was written at Path() unless Commit() put it in place.
    ~ReplacementFile();

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Renames Path() onto the destination, replacing it. On the destination's own file system
    // this is a single step.
    void Commit();

private:
    std::filesystem::path m_destination;
    std::filesystem::path m_path;
    bool m_committed = false;
};

} // namespace velt::detail
