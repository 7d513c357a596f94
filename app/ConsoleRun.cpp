/*
 * Runs a windowless command line from the raw words to an exit status. ReadableCommandLine first
 * drops words that are not UTF-8; RunConsole then hands the rest to a short-lived
 * ConsoleCommandLine, which parses them, answers help and errors itself, and checks the settings
 * one by one before RunHeadless does the work. The first check that fails prints its message with
 * the usage and ends the run, so nothing is installed or removed on a command line that was
 * refused.
 */
#include "ConsoleRun.h"

#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include <velt/LogFile.h>
#include <velt/Version.h>

#include "CommandLine.h"
#include "HeadlessRun.h"
#include "PackageSearch.h"

namespace
{

// The status of help and of a command line that cannot be taken, kept from the toolkit's
// start-up for runs that do not ask for the headless mode.
constexpr int ToolkitErrorStatus = 255;

class ConsoleCommandLine
{
public:
    // An empty command line is allowed: the program's name is then empty and there are no
    // arguments. The headless switch is looked up in the raw words, because its answer is needed
    // even when parsing fails and no settings can be read.
    ConsoleCommandLine(const std::vector<std::string>& commandLine, std::ostream& out,
                       std::ostream& errors)
        : m_parser(InstallerOptionParser()),
          m_program(commandLine.empty() ? std::string() : commandLine.front()),
          m_arguments(commandLine.empty() ? commandLine.begin() : commandLine.begin() + 1,
                      commandLine.end()),
          m_headless(HasSwitch(m_arguments, "headless")), m_out(&out), m_errors(&errors)
    {
    }

    int Run()
    {
        const ParsedCommandLine parsed = m_parser.Parse(m_arguments);
        switch (parsed.outcome)
        {
        case ParsedCommandLine::Outcome::HelpAsked:
            // A script asked for the usage: it is the run's output, and the run succeeded.
            if (m_headless)
            {
                *m_out << Usage() << std::flush;
                return HeadlessCompleted;
            }
            *m_errors << Usage() << std::flush;
            return ToolkitErrorStatus;
        case ParsedCommandLine::Outcome::Refused:
            *m_errors << parsed.error << Usage() << std::flush;
            // Scripts running headless get 2, which they can tell from a failed run's 1; others
            // get 255.
            return m_headless ? HeadlessCommandLineError : ToolkitErrorStatus;
        case ParsedCommandLine::Outcome::Parsed:
            break;
        }
        return RunParsed(ReadRunSettings(parsed.found), ReadCommandLine(parsed.found));
    }

private:
    std::string Usage() const { return m_parser.Usage(m_program); }

    // A command line that the parser accepted but that asks for something impossible.
    int Reject(std::string_view message, int status = HeadlessCommandLineError)
    {
        *m_errors << message << '\n' << Usage() << std::flush;
        return status;
    }

    int RunParsed(const RunSettings& settings, const RunChoice& choice)
    {
        // The version comes before all other checks, so "--version" succeeds even beside a missing
        // or unknown mode.
        if (settings.version)
        {
            *m_out << "velt-installer " VELT_VERSION_STRING "\n" << std::flush;
            return 0;
        }
        // Only "--version" and "--headless" bring a run here, and the entry point finds them
        // where the parser does; this stays as a guard should the two ever disagree.
        if (!settings.headless)
            return Reject("Neither --headless nor --version stands as a switch here.",
                          ToolkitErrorStatus);
        if (!settings.modeValue)
            return Reject("--headless needs --mode install, --mode uninstall or --mode check.");
        // The mode was given, since its absence is handled above, so None here means a word that
        // ReadCommandLine did not recognise, such as "Install" with a capital.
        if (choice.mode == RunMode::None)
            return Reject("Unknown mode '" + *settings.modeValue +
                          "': --mode takes install, uninstall or check.");
        if (settings.fix && choice.mode != RunMode::Check)
            return Reject("--fix goes only with --mode check.");
        // The pairs hold pointers, so no path is copied. An option that is absent passes; only one
        // given with an empty value is refused.
        for (const auto& [given, option] : {std::pair{&settings.gameDir, "--game-dir"},
                                            std::pair{&settings.docsDir, "--docs-dir"},
                                            std::pair{&settings.logFile, "--log"}})
        {
            if (*given && (*given)->empty())
                return Reject(std::string(option) + " needs a name, not an empty text.");
        }
        // Checked before the run, because the log file is written only after the work is done,
        // when a bad name could no longer stop it.
        if (settings.logFile)
        {
            if (const auto problem = LogFileProblem(*settings.logFile))
                return Reject("The log cannot be written: " + *problem + ".");
        }
        if (settings.packageDir)
        {
            if (const auto problem = PackageDirProblem(*settings.packageDir))
                return Reject(*problem);
        }

        HeadlessRequest request{choice,          settings.gameDir,    settings.docsDir,
                                settings.force,  settings.keepOptions, settings.logFile,
                                settings.packageDir, ThisProgramFile()};
        request.fix = settings.fix;
        return RunHeadless(request, *m_out, *m_errors);
    }

    const OptionParser m_parser;
    const std::string m_program;
    // Members are initialised in the order of their declaration, so this one must stay above
    // m_headless, which is computed from it.
    const std::vector<std::string> m_arguments;
    const bool m_headless;
    // The streams belong to the caller and must outlive this object.
    std::ostream* m_out;
    std::ostream* m_errors;
};

// Whether the bytes are UTF-8 as a strict decoder takes it: no overlong form, no surrogate,
// nothing beyond U+10FFFF.
bool IsUtf8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t point = 0;
        if (lead < 0x80)
        {
            ++at;
            continue;
        }
        // 0xc0 and 0xc1 could start only overlong two-byte forms, so leaving them out here means
        // the range check below needs no case for length 2. A continuation byte (0x80 to 0xbf)
        // cannot lead either.
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2, point = lead & 0x1f;
        else if (lead >= 0xe0 && lead <= 0xef)
            length = 3, point = lead & 0x0f;
        else if (lead >= 0xf0 && lead <= 0xf4)
            length = 4, point = lead & 0x07;
        else
            return false;
        // Keeps the loop below from reading past the end when the text stops inside a character.
        if (text.size() - at < length)
            return false;
        for (std::size_t next = 1; next < length; ++next)
        {
            const auto byte = static_cast<unsigned char>(text[at + next]);
            if ((byte & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
            point = (point << 6) | (byte & 0x3f);
        }
        // The lead byte alone does not rule these out: e0 80 80 decodes to 0, ed a0 80 to the
        // surrogate 0xd800 and f4 90 80 80 to 0x110000.
        if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) ||
            (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff)
            return false;
        at += length;
    }
    return true;
}

} // namespace

int RunConsole(const std::vector<std::string>& commandLine, std::ostream& out, std::ostream& errors)
{
    return ConsoleCommandLine(commandLine, out, errors).Run();
}

std::vector<std::string> ReadableCommandLine(int argc, char** argv, std::ostream& errors)
{
    std::vector<std::string> commandLine;
    for (int at = 0; at < argc; ++at)
    {
        // The warning's number is the position in argv, so words dropped earlier still count.
        const std::string_view word = argv[at];
        if (IsUtf8(word))
        {
            commandLine.emplace_back(word);
            continue;
        }
        // The toolkit's log line: the time of day, then the warning.
        const std::time_t now = std::time(nullptr);
        char time[32] = "";
        // When the local time cannot be had, the text stays empty and the warning is still
        // written.
        if (const std::tm* local = std::localtime(&now))
            std::strftime(time, sizeof time, "%H:%M:%S", local);
        errors << time << ": Warning: Command line argument " << at
               << " couldn't be converted to Unicode and will be ignored.\n"
               << std::flush;
    }
    return commandLine;
}
