// The Wine registry reader on any file, asked for a key and value the input chooses and for
// the two the installer asks for. The promise: it never crashes or hangs, a string it returns
// holds no null character, and the letter case of the names asked for makes no difference.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/wine/WineRegistry.h"

using velt::platform::wine::ReadRegistryString;

namespace
{

// Bytes widened one to one, as names arrive from the installer's own wide literals.
std::wstring Widened(const std::string& bytes)
{
    return std::wstring(bytes.begin(), bytes.end());
}

std::wstring AsciiUpperCase(std::wstring text)
{
    for (wchar_t& c : text)
    {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

void Ask(const std::filesystem::path& file, const std::wstring& key, const std::wstring& value,
         std::size_t size)
{
    const std::optional<std::wstring> answer = ReadRegistryString(file, key, value);
    if (answer && answer->find(L'\0') != std::wstring::npos)
        fuzz::Fail("a string value holds a null character", size);
    if (ReadRegistryString(file, AsciiUpperCase(key), AsciiUpperCase(value)) != answer)
        fuzz::Fail("the names' letter case changed the answer", size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::wstring key = Widened(input.ConsumeRandomLengthString(64));
    const std::wstring value = Widened(input.ConsumeRandomLengthString(32));
    const std::string content = input.ConsumeRemainingBytesAsString();
    const auto file = fuzz::ScratchFolder() / "system.reg";
    fuzz::WriteBytes(file, content);

    Ask(file, key, value, size);
    Ask(file, L"Software\\Maxis\\The Sims 4", L"Install Dir", size);
    Ask(file, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"Personal",
        size);
    return 0;
}
