// The strict reader of Options.ini values on any file content. The promise: for each key, the
// value reported is the characters the file holds after "key = " on the first line that begins
// with it, up to that line's end; a file without such a line reports none. And the editor's:
// after setting the keys, the reader reads the values set, and setting them again changes
// nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "steps/OptionsEditor.h"
#include "steps/OptionsValues.h"

namespace
{

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// The promise computed the plain way: every place a line begins, in order.
std::optional<std::string> Expected(std::string_view content, std::string_view key)
{
    const std::string start = std::string(key) + " = ";
    for (std::size_t at = 0; at < content.size(); ++at)
    {
        if (at > 0 && !IsLineBreak(content[at - 1]))
            continue;
        if (content.substr(at, start.size()) != start)
            continue;
        std::size_t end = at + start.size();
        while (end < content.size() && !IsLineBreak(content[end]))
            ++end;
        return std::string(content.substr(at + start.size(), end - at - start.size()));
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    for (const std::string_view key :
         {velt::detail::ForcedDx9Key, velt::detail::ModsDisabledKey,
          velt::detail::ScriptModsEnabledKey, std::string_view("installDirectory")})
    {
        const std::optional<std::string> reported = velt::detail::OptionsValue(content, key);
        const std::optional<std::string> expected = Expected(content, key);
        if (reported.has_value() != expected.has_value())
            fuzz::Fail(std::string(key) + (reported ? " reported without its line"
                                                    : " not reported though its line is there"),
                       size);
        if (reported && *reported != *expected)
            fuzz::Fail(std::string(key) + " reported with another value than its line holds",
                       size);
    }

    const velt::detail::OptionsSetting wanted[] = {{velt::detail::ForcedDx9Key, "0"},
                                                   {velt::detail::ModsDisabledKey, "0"},
                                                   {velt::detail::ScriptModsEnabledKey, "1"}};
    const velt::detail::OptionsEdit edit = velt::detail::EditOptionsText(content, wanted);
    for (const velt::detail::OptionsSetting& setting : wanted)
    {
        if (velt::detail::OptionsValue(edit.text, setting.key) != std::string(setting.value))
            fuzz::Fail(std::string(setting.key) + " does not read as set after the edit", size);
    }
    if (velt::detail::EditOptionsText(edit.text, wanted).text != edit.text)
        fuzz::Fail("a second edit changed the text again", size);
    return 0;
}
