// The console program's parser against the toolkit's, both built from the one option table:
// for each command line the same outcome, the same message, the same entries and values, and
// the same usage text.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/msgout.h>

#include "OptionParser.h"
#include "ToolkitCommandLine.h"

void PrintTo(const FoundOptions& found, std::ostream* out)
{
    *out << testing::PrintToString(found.All());
}

namespace
{

// Keeps what the toolkit's parser prints, in place of the standard error stream.
class CapturedMessages : public wxMessageOutput
{
public:
    CapturedMessages() : m_previous(wxMessageOutput::Set(this)) {}
    ~CapturedMessages() override { wxMessageOutput::Set(m_previous); }

    void Output(const wxString& text) override { m_text += text.utf8_string(); }
    const std::string& Text() const { return m_text; }

private:
    wxMessageOutput* m_previous;
    std::string m_text;
};

struct ToolkitParse
{
    int result;
    std::string printed;
    std::string usage;
    FoundOptions found;
};

// The parse the wizard program's application makes: the toolkit's standard entries, then the
// table's, and the usage not shown with an error.
ToolkitParse ParseWithToolkit(const std::vector<std::string>& commandLine,
                              std::string_view switchCharacters)
{
    std::vector<wxString> words;
    for (const std::string& word : commandLine)
        words.push_back(wxString::FromUTF8(word));
    std::vector<const wxChar*> argv;
    for (const wxString& word : words)
        argv.push_back(word.wc_str());
    argv.push_back(nullptr);

    wxCmdLineParser parser(static_cast<int>(words.size()), const_cast<wxChar**>(argv.data()));
    parser.SetSwitchChars(wxString::FromUTF8(switchCharacters.data(), switchCharacters.size()));
    parser.AddSwitch("h", "help", "show this help message", wxCMD_LINE_OPTION_HELP);
    parser.AddSwitch("", "verbose", "generate verbose log messages");
    AddInstallerOptions(parser);
    ToolkitParse parse;
    {
        CapturedMessages messages;
        parse.result = parser.Parse(false);
        parse.printed = messages.Text();
    }
    parse.usage = parser.GetUsageString().utf8_string();
    parse.found = FoundBy(parser);
    return parse;
}

int ResultOf(ParsedCommandLine::Outcome outcome)
{
    switch (outcome)
    {
    case ParsedCommandLine::Outcome::Parsed: return 0;
    case ParsedCommandLine::Outcome::HelpAsked: return -1;
    case ParsedCommandLine::Outcome::Refused: return 1;
    }
    return 2;
}

void ExpectSameAsToolkit(const std::vector<std::string>& arguments,
                         std::string_view switchCharacters)
{
    std::vector<std::string> commandLine{"/opt/velt/velt-installer-cli"};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    const ToolkitParse expected = ParseWithToolkit(commandLine, switchCharacters);

    std::vector<OptionEntry> entries(StandardOptions.begin(), StandardOptions.end());
    entries.insert(entries.end(), InstallerOptions.begin(), InstallerOptions.end());
    const OptionParser parser(entries, switchCharacters);
    const ParsedCommandLine parsed = parser.Parse(arguments);

    const std::string run = testing::PrintToString(arguments) + " with " +
                            std::string(switchCharacters);
    EXPECT_EQ(ResultOf(parsed.outcome), expected.result) << run;
    EXPECT_EQ(parsed.error, expected.printed) << run;
    EXPECT_EQ(parsed.found, expected.found) << run;
    EXPECT_EQ(parser.Usage(commandLine.front()), expected.usage) << run;
}

const std::vector<std::vector<std::string>> CommandLines{
    {},
    // Help, alone, in a cluster and after other entries; what follows it is not read.
    {"-h"}, {"--help"}, {"--headless", "-h", "--unknown"}, {"-sh"}, {"-hs"},
    {"--help=x"}, {"-h-"},
    // Every entry, by each of its names, with each way of giving a value.
    {"--verbose", "--version"},
    {"-m", "install", "-s", "--headless", "--game-dir", "/g", "--docs-dir", "/d",
     "--package-dir", "/p", "--force", "--keep-options", "--fix", "--log", "/l"},
    {"--mode=check", "--simulate", "--game-dir=/g", "--docs-dir:/d", "--log=/l"},
    {"-mcheck"}, {"-m=check"}, {"-m:check"}, {"--mode:check"}, {"--mode!check"},
    // Values with spaces, "=", a leading dash, or nothing.
    {"--game-dir", "/a b/c d", "--docs-dir=/x=y", "--log", "--headless"},
    {"--mode="}, {"--mode", ""}, {"-m", "-s"}, {"--log", "--"},
    // An option repeated keeps its last value; a switch repeated is found once.
    {"--mode", "install", "--mode", "check", "-s", "-s"},
    // Clusters of short switches, and a value after a switch in one.
    {"-sm", "check"}, {"-smcheck"}, {"-ss"}, {"-s-"}, {"-sx"},
    // Unknown entries, long and short, and switches that take no value.
    {"--unknown"}, {"--HEADLESS"}, {"-x"}, {"-xyz"}, {"-S"}, {"-?"}, {"-_"}, {"--_x"},
    {"--force=1"}, {"--force:1"}, {"--force-"}, {"--foo-"}, {"---"}, {"----x"},
    {"-=x"}, {"-é"}, {"--headlessé"}, {"--modeΩ", "x"}, {"-s😀"}, {"--forceü-"},
    // A value missing at the end.
    {"--mode"}, {"-m"}, {"--headless", "--game-dir"}, {"-sm"},
    // Parameters, which the tool takes none of, and "--".
    {"stray"}, {"-"}, {""}, {"--headless", "é"}, {"--", "--mode"}, {"--version", "--"},
    {"--", "--", "x"}, {"--headless", "--", "-s"},
    // What "/" starts, where it starts an option and where it is a path.
    {"/h"}, {"/s", "/mcheck"}, {"/mode=check"}, {"/", "x"}, {"//x"}, {"/tmp/package"},
    {"--game-dir", "/h"},
};

} // namespace

TEST(OptionParser, TakesEveryCommandLineAsTheToolkitsParserDoes)
{
    for (const std::string_view switchCharacters : {std::string_view("-"), std::string_view("/-")})
    {
        for (const std::vector<std::string>& arguments : CommandLines)
            ExpectSameAsToolkit(arguments, switchCharacters);
    }
}

// The toolkit fails an assertion on a long option without a name and takes the usage text for
// it; here it is an unknown option.
TEST(OptionParser, ALongOptionWithoutANameIsUnknown)
{
    for (const std::string argument : {"--=x", "--=", "--!", "--+x"})
    {
        const ParsedCommandLine parsed = InstallerOptionParser().Parse({argument});
        EXPECT_EQ(parsed.outcome, ParsedCommandLine::Outcome::Refused) << argument;
        EXPECT_EQ(parsed.error, "Unknown long option ''\n") << argument;
    }
}

TEST(OptionParser, NamesTheProgramInTheUsageAsTheToolkitDoes)
{
    for (const char* program :
         {"velt-installer-cli", "/opt/velt/velt-installer-cli", "./velt-installer-cli",
          "velt-installer.exe", "/opt/v.1/velt-installer", "/opt/v.1/velt.installer.bin", ".hidden",
          "dir/.hidden", "dir/", "", ".", "..", "C:velt-installer-cli.exe",
          "C:\\VELT\\velt-installer-cli.exe", "\\\\server\\share\\velt.exe", "a\\b.c/d"})
    {
        EXPECT_EQ(ProgramNameForUsage(program), wxFileName(program).GetName().utf8_string())
            << program;
    }
}
