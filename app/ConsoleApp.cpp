#include "ConsoleApp.h"

#include <iostream>
#include <string>
#include <vector>

#include <wx/cmdline.h>

#include <velt/LogFile.h>
#include <velt/Version.h>

#include "CommandLine.h"
#include "PackageSearch.h"

namespace
{

// The toolkit's status for help and for a command line it could not take, kept from the
// windowed program for runs that do not ask for the headless mode.
constexpr int ToolkitErrorStatus = 255;

wxAppConsole* CreateConsoleApp()
{
    // The toolkit owns its application object and deletes it when it shuts down.
    return new ConsoleApp;
}

} // namespace

void UseConsoleApp()
{
    wxAppConsole::SetInitializerFunction(CreateConsoleApp);
}

bool ConsoleApp::Headless() const
{
    std::vector<std::string> arguments;
    for (int at = 1; at < argc; ++at)
        arguments.push_back(argv[at].utf8_string());
    return HasSwitch(arguments, "headless");
}

void ConsoleApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxAppConsole::OnInitCmdLine(parser);
    AddInstallerOptions(parser);
}

bool ConsoleApp::OnCmdLineHelp(wxCmdLineParser& parser)
{
    // A script asked for the usage: it is the run's output, and the run succeeded.
    if (Headless())
    {
        std::cout << parser.GetUsageString().utf8_string() << std::flush;
        m_status = HeadlessCompleted;
    }
    else
    {
        parser.Usage();
        m_status = ToolkitErrorStatus;
    }
    return true;
}

bool ConsoleApp::OnCmdLineError(wxCmdLineParser& parser)
{
    // The parser has printed what it could not take; the usage follows.
    parser.Usage();
    m_status = Headless() ? HeadlessCommandLineError : ToolkitErrorStatus;
    return true;
}

void ConsoleApp::RejectCommandLine(wxCmdLineParser& parser, const wxString& message, int status)
{
    std::cerr << message.utf8_string() << '\n' << std::flush;
    parser.Usage();
    m_status = status;
}

bool ConsoleApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (!wxAppConsole::OnCmdLineParsed(parser))
        return false;

    const RunSettings settings = ReadRunSettings(parser);
    if (settings.version)
    {
        std::cout << "velt-installer " VELT_VERSION_STRING "\n" << std::flush;
        m_status = 0;
        return true;
    }
    if (!settings.headless)
    {
        // Only "--version" and "--headless" bring a run here, and the entry point finds them
        // where the parser does; this stays as a guard should the two ever disagree.
        RejectCommandLine(parser, "Neither --headless nor --version stands as a switch here.",
                          ToolkitErrorStatus);
        return true;
    }

    const RunChoice choice = ReadCommandLine(parser);
    if (!settings.modeValue)
    {
        RejectCommandLine(parser,
                          "--headless needs --mode install, --mode uninstall or --mode check.");
        return true;
    }
    if (choice.mode == RunMode::None)
    {
        RejectCommandLine(parser, "Unknown mode '" + *settings.modeValue +
                                      "': --mode takes install, uninstall or check.");
        return true;
    }
    if (settings.fix && choice.mode != RunMode::Check)
    {
        RejectCommandLine(parser, "--fix goes only with --mode check.");
        return true;
    }
    for (const auto& [given, option] : {std::pair{&settings.gameDir, "--game-dir"},
                                        std::pair{&settings.docsDir, "--docs-dir"},
                                        std::pair{&settings.logFile, "--log"}})
    {
        if (*given && (*given)->empty())
        {
            RejectCommandLine(parser, wxString(option) + " needs a name, not an empty text.");
            return true;
        }
    }
    if (settings.logFile)
    {
        if (const auto problem = LogFileProblem(*settings.logFile))
        {
            RejectCommandLine(parser, "The log cannot be written: " + wxString::FromUTF8(*problem) + ".");
            return true;
        }
    }

    if (settings.packageDir)
    {
        if (const auto problem = PackageDirProblem(*settings.packageDir))
        {
            RejectCommandLine(parser, wxString::FromUTF8(*problem));
            return true;
        }
    }

    m_request = HeadlessRequest{choice, settings.gameDir, settings.docsDir, settings.force,
                                settings.keepOptions, settings.logFile, settings.packageDir,
                                ThisProgramFile()};
    m_request->fix = settings.fix;
    return true;
}

int ConsoleApp::OnRun()
{
    if (m_request)
        m_status = RunHeadless(*m_request, std::cout, std::cerr);
    return m_status;
}
