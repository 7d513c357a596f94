// The console program's command-line parser. It takes a command line exactly as the toolkit's
// parser does for the same entries (the same spellings of options and values, the same errors
// in the same words, the same usage text), without linking the toolkit.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OptionTable.h"

// The entries a command line named, by their long name (the short one when they have none);
// a switch's value is empty. An option named twice keeps its last value.
class FoundOptions
{
public:
    void Set(std::string_view name, std::string value);
    bool Found(std::string_view name) const;
    std::optional<std::string> Value(std::string_view name) const;
    const std::map<std::string, std::string, std::less<>>& All() const { return m_values; }

    bool operator==(const FoundOptions&) const = default;

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

struct ParsedCommandLine
{
    enum class Outcome
    {
        Parsed,
        // A help entry stopped the parse; what came before it was read.
        HelpAsked,
        // `error` tells why.
        Refused,
    };
    Outcome outcome = Outcome::Parsed;
    // The parser's message, one line ending in a line feed.
    std::string error;
    FoundOptions found;
};

// The characters an option may start with, as the toolkit has them on this system: Windows
// takes "/h" as well as "-h"; the first is the one the usage shows.
#ifdef _WIN32
inline constexpr std::string_view SystemSwitchCharacters = "/-";
#else
inline constexpr std::string_view SystemSwitchCharacters = "-";
#endif

class OptionParser
{
public:
    explicit OptionParser(std::vector<OptionEntry> entries,
                          std::string_view switchCharacters = SystemSwitchCharacters);

    // The arguments in UTF-8, the program's name left out.
    ParsedCommandLine Parse(std::vector<std::string> arguments) const;

    // "Usage: " with the program's name, the one-line summary, then an aligned line for each
    // entry; `program` is the command line's first word, of which the name is taken.
    std::string Usage(std::string_view program) const;

private:
    std::optional<std::size_t> FindShort(std::string_view name) const;
    std::optional<std::size_t> FindLong(std::string_view name) const;
    std::string_view KeyOf(const OptionEntry& entry) const;

    std::vector<OptionEntry> m_entries;
    std::string m_switchCharacters;
};

// The toolkit's standard entries followed by the tool's own.
OptionParser InstallerOptionParser();

// The program's name as the toolkit's usage shows it: the last component of the path, its
// extension removed (a leading dot starts no extension). Windows' paths also split at '\' and
// after a drive letter.
std::string ProgramNameForUsage(std::string_view program);
