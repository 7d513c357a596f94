// The download mark on the live Windows file system. On NTFS "file:Zone.Identifier" names an
// alternate stream of the file, under Wine an ordinary file beside it; the mark is made and
// looked for here with the Win32 calls themselves, not with the code under test.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace
{

const std::string MarkContent = "[ZoneTransfer]\r\nZoneId=3\r\n";
const std::string LibraryContent = "MZ the installed library";

// The suffix is appended to the text, not joined as a path element, so "d3d11.dll" gives
// "d3d11.dll:Zone.Identifier" with no separator between.
std::wstring MarkName(const fs::path& file)
{
    return file.wstring() + L":Zone.Identifier";
}

// A failed ASSERT in here only returns from this helper, so the caller has to check for the mark
// itself before it goes on.
void Mark(const fs::path& file)
{
    const HANDLE stream = CreateFileW(MarkName(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(stream, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    DWORD written = 0;
    WriteFile(stream, MarkContent.data(), static_cast<DWORD>(MarkContent.size()), &written,
              nullptr);
    // The handle shares nothing, so the mark cannot be deleted until it is closed. Closing before
    // the length check also keeps a short write from leaking it.
    CloseHandle(stream);
    ASSERT_EQ(written, MarkContent.size());
}

// Any failure to read the attributes counts as unmarked, not just an absent mark.
bool IsMarked(const fs::path& file)
{
    return GetFileAttributesW(MarkName(file).c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct UnblockCase
{
    const char* what;
    bool marked;
    InstallFlags flags;
    bool markedAfterwards;
};

TEST(WindowsUnblock, DownloadMarkIsRemovedFromTheFileOnly)
{
    const std::vector<UnblockCase> cases = {
        {"marked", true, 0, false},
        {"marked, simulated", true, Simulate, true},
        {"not marked", false, 0, false},
    };
    for (const UnblockCase& unblockCase : cases)
    {
        SCOPED_TRACE(unblockCase.what);
        // A fresh folder for each case: the simulated run leaves its mark behind, and the next
        // case uses the same file name.
        TempTree bin;
        const fs::path library = bin.Write("d3d11.dll", LibraryContent);
        if (unblockCase.marked)
            Mark(library);
        ASSERT_EQ(IsMarked(library), unblockCase.marked);

        LogCapture capture;
        EXPECT_TRUE(UnblockFile(library, unblockCase.flags, capture.Log()));

        // The whole log is compared, order included: two lines for a real removal, three for a
        // simulated one, which still ends with "unblocked", and one without a mark.
        std::vector<LogLine> expected;
        if (unblockCase.marked)
        {
            expected.push_back(WarningLine("Deleting \"" + PathText(library) + ":Zone.Identifier\""));
            if (unblockCase.flags & Simulate)
                expected.push_back(NoteLine("Simulate: std::filesystem::remove"));
            expected.push_back(NoteLine("VELT DLL unblocked"));
        }
        else
        {
            expected.push_back(InfoLine("VELT DLL is not blocked"));
        }
        EXPECT_EQ(capture.Lines(), expected);
        EXPECT_EQ(IsMarked(library), unblockCase.markedAfterwards);
        EXPECT_EQ(ReadFileBytes(library), LibraryContent);
    }
}

} // namespace
