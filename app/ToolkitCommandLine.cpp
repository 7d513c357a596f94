/*
 * Carries the option table into wxCmdLineParser and the results back out. AddInstallerOptions must
 * run before the parser parses and FoundBy after it; both walk the same installer table, so an
 * entry added there is registered and read back with no change here.
 */
#include "ToolkitCommandLine.h"

#include <span>

#include <wx/cmdline.h>

namespace
{

// The length is passed because a string_view need not end in a null character.
wxString Text(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

} // namespace

void AddInstallerOptions(wxCmdLineParser& parser)
{
    for (const OptionEntry& entry : InstallerOptions)
    {
        switch (entry.kind)
        {
        case OptionKind::Switch:
            parser.AddSwitch(Text(entry.shortName), Text(entry.longName), Text(entry.description),
                             entry.help ? wxCMD_LINE_OPTION_HELP : 0);
            break;
        case OptionKind::Option:
            parser.AddOption(Text(entry.shortName), Text(entry.longName), Text(entry.description),
                             wxCMD_LINE_VAL_STRING, 0);
            break;
        case OptionKind::UsageText:
            parser.AddUsageText(Text(entry.description));
            break;
        }
    }
}

FoundOptions FoundBy(const wxCmdLineParser& parser)
{
    FoundOptions found;
    // Spans give the two arrays, whose lengths differ, one type to loop over.
    for (const auto& table : {std::span<const OptionEntry>(StandardOptions),
                              std::span<const OptionEntry>(InstallerOptions)})
    {
        for (const OptionEntry& entry : table)
        {
            // For "-m check" the key is "mode". Usage text, with both names empty, matches neither
            // kind below and is never looked up.
            const std::string_view key = entry.longName.empty() ? entry.shortName : entry.longName;
            wxString value;
            if (entry.kind == OptionKind::Switch && parser.Found(Text(key)))
                found.Set(key, {});
            else if (entry.kind == OptionKind::Option && parser.Found(Text(key), &value))
                found.Set(key, value.utf8_string());
        }
    }
    return found;
}
