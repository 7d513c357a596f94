#include "OptionParser.h"

#include <cwctype>
#include <utility>

namespace
{

// The character that starts at `at` and its length in bytes; the text is UTF-8.
std::pair<char32_t, std::size_t> CharacterAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (at + length > text.size())
        return {0, 1};
    char32_t character = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t next = 1; next < length; ++next)
        character = (character << 6) | (static_cast<unsigned char>(text[at + next]) & 0x3f);
    return {character, length};
}

// Whether the toolkit takes the character for a letter or digit: it asks the C library, as
// here, in the locale the process is in (the console program never leaves "C").
bool IsAlphanumeric(char32_t character)
{
#ifdef _WIN32
    // The toolkit reads Windows' UTF-16 a unit at a time: half of a pair is neither.
    if (character > 0xffff)
        return false;
#endif
    return std::iswalnum(static_cast<std::wint_t>(character)) != 0;
}

// The longest start of `text` that can be an option's name: letters and digits, "_", "?", and
// "-" too in a long name.
std::string_view OptionName(std::string_view text, bool isLong)
{
    std::size_t length = 0;
    while (length < text.size())
    {
        const auto [character, size] = CharacterAt(text, length);
        if (!IsAlphanumeric(character) && character != '_' && character != '?' &&
            !(isLong && character == '-'))
            break;
        length += size;
    }
    return text.substr(0, length);
}

std::string Quoted(std::string_view format, std::string_view name)
{
    const std::size_t at = format.find("%s");
    return std::string(format.substr(0, at)) + std::string(name) +
           std::string(format.substr(at + 2)) + '\n';
}

} // namespace

void FoundOptions::Set(std::string_view name, std::string value)
{
    m_values.insert_or_assign(std::string(name), std::move(value));
}

bool FoundOptions::Found(std::string_view name) const { return m_values.contains(name); }

std::optional<std::string> FoundOptions::Value(std::string_view name) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

OptionParser::OptionParser(std::vector<OptionEntry> entries, std::string_view switchCharacters)
    : m_entries(std::move(entries)), m_switchCharacters(switchCharacters)
{
}

std::optional<std::size_t> OptionParser::FindShort(std::string_view name) const
{
    if (name.empty())
        return std::nullopt;
    for (std::size_t at = 0; at < m_entries.size(); ++at)
    {
        if (m_entries[at].shortName == name)
            return at;
    }
    return std::nullopt;
}

// As the toolkit does, an empty name finds the first entry without a long name, the usage
// text's included.
std::optional<std::size_t> OptionParser::FindLong(std::string_view name) const
{
    for (std::size_t at = 0; at < m_entries.size(); ++at)
    {
        if (m_entries[at].longName == name)
            return at;
    }
    return std::nullopt;
}

std::string_view OptionParser::KeyOf(const OptionEntry& entry) const
{
    return entry.longName.empty() ? entry.shortName : entry.longName;
}

ParsedCommandLine OptionParser::Parse(std::vector<std::string> arguments) const
{
    ParsedCommandLine parsed;
    const auto refuse = [&parsed](std::string message) {
        parsed.outcome = ParsedCommandLine::Outcome::Refused;
        parsed.error = std::move(message);
        return parsed;
    };

    bool maybeOption = true;
    for (std::size_t at = 0; at < arguments.size(); ++at)
    {
        std::string argument = arguments[at];
        // Everything after it is a parameter, even what looks like an option; every "--"
        // itself is dropped.
        if (argument == "--")
        {
            maybeOption = false;
            continue;
        }
        if (!maybeOption || argument.size() < 2 ||
            m_switchCharacters.find(argument[0]) == std::string::npos)
        {
            // The tool takes no parameters.
            return refuse(Quoted("Unexpected parameter '%s'", argument));
        }

        const bool isLong = argument.size() >= 3 && argument[0] == '-' && argument[1] == '-';
        std::string name;
        std::size_t entry = 0;
        if (isLong)
        {
            name = OptionName(std::string_view(argument).substr(2), true);
            // The toolkit would take the usage text for the option named ""; refused here.
            if (name.empty())
                return refuse(Quoted("Unknown long option '%s'", name));
            std::optional<std::size_t> found = FindLong(name);
            if (!found && name.back() == '-')
            {
                // "--name-" negates a switch that allows it, which none of ours does.
                name.pop_back();
                if (FindLong(name))
                    return refuse(Quoted("Option '%s' can't be negated", name));
            }
            if (!found)
                return refuse(Quoted("Unknown long option '%s'", name));
            entry = *found;
        }
        else
        {
            // Short names may be run together: the longest start that names an entry is it.
            name = OptionName(std::string_view(argument).substr(1), false);
            std::optional<std::size_t> found;
            std::size_t length = name.size();
            for (; length > 0 && !found; --length)
                found = FindShort(std::string_view(name).substr(0, length));
            if (!found)
                return refuse(Quoted("Unknown option '%s'", name));
            ++length;
            entry = *found;
            if (length != name.size())
            {
                name.resize(length);
                // What follows a switch is more switches: it becomes the next argument.
                if (m_entries[entry].kind == OptionKind::Switch)
                {
                    arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                     argument.substr(0, 1) + argument.substr(length + 1));
                    argument.resize(length + 1);
                }
            }
        }

        const OptionEntry& option = m_entries[entry];
        std::size_t rest = (isLong ? 2 : 1) + name.size();
        if (option.kind == OptionKind::Switch)
        {
            if (rest != argument.size())
                return refuse(Quoted("Unexpected characters following option '%s'.", name));
            parsed.found.Set(KeyOf(option), {});
            if (option.help)
            {
                parsed.outcome = ParsedCommandLine::Outcome::HelpAsked;
                return parsed;
            }
            continue;
        }

        std::string value;
        if (rest == argument.size())
        {
            if (++at == arguments.size())
                return refuse(Quoted("Option '%s' requires a value.", name));
            value = arguments[at];
        }
        else
        {
            if (argument[rest] == '=' || argument[rest] == ':')
                ++rest;
            value = argument.substr(rest);
        }
        parsed.found.Set(KeyOf(option), std::move(value));
    }
    return parsed;
}

std::string OptionParser::Usage(std::string_view program) const
{
    const char switchCharacter = m_switchCharacters.empty() ? '-' : m_switchCharacters[0];
    std::string usage = "Usage: " + ProgramNameForUsage(program);
    std::vector<std::pair<std::string, std::string_view>> lines;
    for (const OptionEntry& entry : m_entries)
    {
        std::string names;
        if (entry.kind != OptionKind::UsageText)
        {
            usage += " [";
            if (!entry.shortName.empty())
                usage += switchCharacter + std::string(entry.shortName);
            else
                usage += "--" + std::string(entry.longName);
            if (!entry.shortName.empty())
                names += "  " + (switchCharacter + std::string(entry.shortName));
            if (!entry.longName.empty())
                names += (names.empty() ? "  --" : ", --") + std::string(entry.longName);
            if (entry.kind == OptionKind::Option)
            {
                usage += " <str>";
                names += entry.longName.empty() ? ":<str>" : "=<str>";
            }
            usage += ']';
        }
        lines.emplace_back(std::move(names), entry.description);
    }
    usage += '\n';

    std::size_t widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, line.first.size());
    for (const auto& [names, description] : lines)
    {
        // A usage text stands alone on its line.
        if (names.empty())
            usage += std::string(description) + '\n';
        else
            usage += names + std::string(widest - names.size(), ' ') + '\t' +
                     std::string(description) + '\n';
    }
    return usage;
}

OptionParser InstallerOptionParser()
{
    std::vector<OptionEntry> entries(StandardOptions.begin(), StandardOptions.end());
    entries.insert(entries.end(), InstallerOptions.begin(), InstallerOptions.end());
    return OptionParser(std::move(entries));
}

std::string ProgramNameForUsage(std::string_view program)
{
#ifdef _WIN32
    constexpr std::string_view Separators = "\\/";
    // A drive ("C:") is no part of the path.
    if (program.size() >= 2 && program[1] == ':' &&
        ((program[0] >= 'a' && program[0] <= 'z') || (program[0] >= 'A' && program[0] <= 'Z')))
        program.remove_prefix(2);
#else
    constexpr std::string_view Separators = "/";
#endif
    std::size_t lastDot = program.find_last_of('.');
    const std::size_t lastSeparator = program.find_last_of(Separators);
    // A dot that starts a component is a hidden file's, and one in a folder's name is no
    // extension of the file's.
    if (lastDot != std::string_view::npos &&
        (lastDot == 0 || Separators.find(program[lastDot - 1]) != std::string_view::npos ||
         (lastSeparator != std::string_view::npos && lastDot < lastSeparator)))
        lastDot = std::string_view::npos;
    const std::size_t start = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    const std::size_t end = lastDot == std::string_view::npos ? program.size() : lastDot;
    return std::string(program.substr(start, end - start));
}
