// The options editor on any file content. The promise: when a line begins with "forcedx9 = "
// (the line the game reads), the file afterwards is the input with that first line's value,
// up to its end, replaced by "0", and the answer is true; otherwise the file is unchanged and the
// answer false. No line break is touched and nothing is left beside the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace
{

class DiscardingSink : public LogSink
{
public:
    void Line(LogStyle, const std::string&, const std::string&) override {}
};

constexpr std::string_view Setting = "forcedx9 = ";

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// Empty when the edited content keeps the promise, else what is wrong with it. The line is
// found the plain way: every place a line begins, in order.
std::string Judge(const std::string& input, const std::string& output, bool changed)
{
    std::size_t found = std::string::npos;
    for (std::size_t at = 0; at < input.size() && found == std::string::npos; ++at)
    {
        if ((at == 0 || IsLineBreak(input[at - 1])) && input.compare(at, Setting.size(), Setting) == 0)
            found = at;
    }
    if (found == std::string::npos)
    {
        if (changed)
            return "claims a change without the setting";
        return output == input ? "" : "changed a file without the setting";
    }
    if (!changed)
        return "answered false on a file with the setting";
    const std::size_t valueAt = found + Setting.size();
    std::size_t valueEnd = valueAt;
    while (valueEnd < input.size() && !IsLineBreak(input[valueEnd]))
        ++valueEnd;
    std::string expected = input;
    expected.replace(valueAt, valueEnd - valueAt, "0");
    return output == expected ? "" : "the file is not the input with only the value made 0";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& folder = fuzz::ScratchFolder();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    const fs::path options = folder / "Options.ini";
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::WriteBytes(options, input);

    bool changed = false;
    {
        DiscardingSink sink;
        InstallLog log(sink);
        try
        {
            changed = EditGameOptionsFile(options, ModifyGameOptions, log);
        }
        catch (const std::exception& error)
        {
            fuzz::Fail(std::string("the edit threw on a healthy folder: ") + error.what(), size);
        }
    }

    const std::string verdict = Judge(input, fuzz::ReadBytes(options), changed);
    if (!verdict.empty())
        fuzz::Fail(verdict, size);
    // Only the options file and its backups may be there: no replacement file left behind.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name != "Options.ini" && name.rfind("Options.ini.backup", 0) != 0)
            fuzz::Fail("left " + name + " beside the options file", size);
    }
    if (fuzz::ReadBytes(folder / "Options.ini.backup") != input)
        fuzz::Fail("the backup differs from the file before the edit", size);
    return 0;
}
