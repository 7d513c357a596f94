// The text of a registry string as the Windows backend cuts it from the returned data.
#include <string>

#include <gtest/gtest.h>

#include "platform/windows/RegistryText.h"

using velt::platform::windows::RegistryStringText;

// Each row passes a buffer and a separate byte count, so the count can end before the buffer does,
// and the text must stop at whichever comes first, the count or a null.
TEST(RegistryStringText, RunsToTheFirstNullOrTheEndOfTheData)
{
    struct Case
    {
        const char* name;
        std::wstring data;
        std::size_t byteCount;
        std::wstring text;
    };
    const std::wstring dir = L"C:\\Games\\The Sims 4\\";
    // The appended null counts towards size(), so the byte count below includes it.
    const std::wstring terminated = dir + L'\0';
    const std::wstring twoStrings = std::wstring(L"C:\\A") + L'\0' + L"C:\\B" + L'\0';
    // The counts scale with sizeof(wchar_t), which differs between systems. In the odd row, 3
    // characters plus 1 byte yield three characters: the partial fourth is dropped.
    const Case cases[] = {
        {"terminated", terminated, terminated.size() * sizeof(wchar_t), dir},
        {"no terminating null", dir, dir.size() * sizeof(wchar_t), dir},
        {"data shorter than the buffer's text", dir, 4 * sizeof(wchar_t), L"C:\\G"},
        {"several strings", twoStrings, twoStrings.size() * sizeof(wchar_t), L"C:\\A"},
        {"odd byte count", dir, 3 * sizeof(wchar_t) + 1, L"C:\\"},
        {"empty data", dir, 0, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegistryStringText(c.data.data(), c.byteCount), c.text);
    }
}
