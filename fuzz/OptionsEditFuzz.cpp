// The options editor on any file content. The promise: afterwards the file holds the input, or
// the input with only the value of the first "forcedx9 = " changed (the text from there to the
// end of its line), to a value that begins with "0"; no line break is touched, nothing is left
// beside the file, and a true answer means a change was made.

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

// Empty when the edited content keeps the promise, else what is wrong with it.
std::string Judge(const std::string& input, const std::string& output, bool changed)
{
    const std::size_t found = input.find(Setting);
    if (found == std::string::npos)
    {
        if (changed)
            return "claims a change without the setting";
        return output == input ? "" : "changed a file without the setting";
    }
    if (output == input)
        return "";
    if (!changed)
        return "changed the file but answered false";

    const std::size_t valueAt = found + Setting.size();
    std::size_t valueEnd = valueAt;
    while (valueEnd < input.size() && !IsLineBreak(input[valueEnd]))
        ++valueEnd;
    const std::size_t restSize = input.size() - valueEnd;
    if (output.size() < valueAt + restSize + 1)
        return "file too short to hold the value";
    if (output.compare(0, valueAt, input, 0, valueAt) != 0)
        return "changed something before the value";
    if (output.compare(output.size() - restSize, restSize, input, valueEnd, restSize) != 0)
        return "changed something after the value";
    const std::string_view value(output.data() + valueAt, output.size() - restSize - valueAt);
    if (value.front() != '0')
        return "the new value does not begin with 0";
    for (const char c : value)
    {
        if (IsLineBreak(c))
            return "the new value holds a line break";
    }
    return "";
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
