// The Wine registry reader on any file, asked for a key and value the input chooses and for
// the two the installer asks for. The promise: it never crashes or hangs, a string it returns
// holds no null character, and the letter case of the names asked for makes no difference.
// And the writer's: a value set in any file is the value read from it afterwards.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "FuzzSupport.h"
#include "platform/wine/WineRegistry.h"

using velt::platform::wine::ReadRegistryString;
using velt::platform::wine::SetRegistryString;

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

bool StorableName(const std::wstring& name)
{
    return std::all_of(name.begin(), name.end(), [](wchar_t c) {
        const auto code = static_cast<std::uint32_t>(c);
        return code != 0 && (code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF));
    });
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

    const std::wstring gameKey = L"Software\\Wine\\AppDefaults\\TS4_x64.exe\\DllOverrides";
    for (const auto& [setKey, setName] : {std::pair{key, value}, std::pair{gameKey, std::wstring(L"*d3d11")}})
    {
        // A name with a null character cannot be asked for, and one that is no Unicode text
        // cannot be stored.
        if (setKey.empty() || !StorableName(setKey) || !StorableName(setName))
            continue;
        fuzz::WriteBytes(file, SetRegistryString(content, setKey, setName, L"native,builtin", 1));
        if (ReadRegistryString(file, setKey, setName) != std::wstring(L"native,builtin"))
            fuzz::Fail("a value set is not the value read back", size);
    }
    return 0;
}
