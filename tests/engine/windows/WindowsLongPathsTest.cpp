// Paths past 260 characters on the live Windows file system: the backend hands each to the
// system in its long form, so a deep tree is listed, changed and removed like any other (the C
// runtime's listing used to list another folder for one).
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "platform/FileSystemPlatform.h"
#include "platform/windows/SystemPath.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;
using velt::platform::EntryKind;
using velt::platform::FileSystem;
using velt::platform::windows::SystemPath;

namespace
{

TEST(WindowsSystemPath, IsTheLongFormOfTheNormalPath)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* systemPath;
    };
    const Case cases[] = {
        {L"C:\\Games\\The Sims 4", L"\\\\?\\C:\\Games\\The Sims 4"},
        {L"C:/Games/./Other/../The Sims 4/", L"\\\\?\\C:\\Games\\The Sims 4\\"},
        // A trailing dot or space is part of a listed name, not to be dropped.
        {L"C:\\Mods\\odd name. ", L"\\\\?\\C:\\Mods\\odd name. "},
        {L"\\\\server\\share\\VELT", L"\\\\?\\UNC\\server\\share\\VELT"},
        {L"\\\\?\\C:\\already\\long", L"\\\\?\\C:\\already\\long"},
        {L"\\\\.\\pipe\\name", L"\\\\.\\pipe\\name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemPath(c.path), c.systemPath) << fs::path(c.path).string();

    // A relative path is taken from the working directory first.
    const std::wstring relative = SystemPath(L"relative\\name");
    EXPECT_TRUE(relative.starts_with(L"\\\\?\\")) << fs::path(relative).string();
    EXPECT_TRUE(relative.ends_with(fs::current_path().native() + L"\\relative\\name"))
        << fs::path(relative).string();
}

void WriteDeepFile(const fs::path& file, const std::string& content)
{
    const HANDLE handle = CreateFileW(SystemPath(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(handle);
}

std::set<std::wstring> ListedNames(const fs::path& folder)
{
    std::set<std::wstring> names;
    for (const velt::platform::FolderEntry& entry : FileSystem().ListFolder(folder))
        names.insert(entry.path.filename().native());
    return names;
}

// Folders created level by level below a root until the path passes 300 characters, removed
// again with the backend before the temporary tree goes: the library's own removal lists them
// with the C runtime, which cannot (it lists another folder instead).
class DeepFolders
{
public:
    explicit DeepFolders(const fs::path& root) : m_root(root), m_deep(root) {}
    ~DeepFolders()
    {
        if (m_deep == m_root)
            return;
        try
        {
            Remove(m_root / *m_deep.lexically_relative(m_root).begin());
        }
        catch (const fs::filesystem_error& failure)
        {
            ADD_FAILURE() << "the deep folders stay: " << failure.what();
        }
    }
    DeepFolders(const DeepFolders&) = delete;
    DeepFolders& operator=(const DeepFolders&) = delete;

    const fs::path& Create()
    {
        for (int level = 0; m_deep.native().size() < 320; ++level)
        {
            const fs::path next =
                m_deep / (L"long-folder-name-" + std::to_wstring(level) + std::wstring(40, L'x'));
            EXPECT_TRUE(FileSystem().CreateFolder(next));
            m_deep = next;
        }
        return m_deep;
    }

private:
    static void Remove(const fs::path& entry)
    {
        if (FileSystem().KindOf(entry) == EntryKind::Directory)
            for (const velt::platform::FolderEntry& child : FileSystem().ListFolder(entry))
                Remove(child.path);
        FileSystem().RemoveEntry(entry);
    }

    fs::path m_root;
    fs::path m_deep;
};

TEST(WindowsLongPaths, DeepTreeIsListedChangedAndRemoved)
{
    TempTree tree;
    DeepFolders folders(tree.Root());
    const fs::path deep = folders.Create();
    ASSERT_GT(deep.native().size(), 300u);
    WriteDeepFile(deep / L"deep.package", "deep");
    EXPECT_TRUE(FileSystem().CreateFolder(deep / L"inner"));
    EXPECT_FALSE(FileSystem().CreateFolder(deep / L"inner"));

    EXPECT_EQ(ListedNames(deep), (std::set<std::wstring>{L"deep.package", L"inner"}));
    EXPECT_EQ(FileSystem().KindOf(deep / L"deep.package"), EntryKind::File);
    EXPECT_EQ(FileSystem().KindOf(deep / L"inner"), EntryKind::Directory);
    EXPECT_EQ(FileSystem().KindOf(deep / L"none"), EntryKind::Missing);
    EXPECT_TRUE(FileSystem().IsWritableDirectory(deep));

    FileSystem().CopyRegularFile(deep / L"deep.package", deep / L"copy.package");
    EXPECT_THROW(FileSystem().CopyRegularFile(deep / L"deep.package", deep / L"copy.package"),
                 fs::filesystem_error);
    FileSystem().RenameEntry(deep / L"copy.package", deep / L"inner" / L"moved.package");
    EXPECT_EQ(ListedNames(deep / L"inner"), std::set<std::wstring>{L"moved.package"});

    EXPECT_TRUE(FileSystem().RemoveEntry(deep / L"inner" / L"moved.package"));
    EXPECT_TRUE(FileSystem().RemoveEntry(deep / L"inner"));
    EXPECT_FALSE(FileSystem().RemoveEntry(deep / L"inner"));
    EXPECT_EQ(ListedNames(deep), std::set<std::wstring>{L"deep.package"});
    EXPECT_TRUE(FileSystem().RemoveEntry(deep / L"deep.package"));
    EXPECT_TRUE(ListedNames(deep).empty());
}

} // namespace
