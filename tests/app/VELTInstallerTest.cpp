// The application's start-up in this process: the command line, the "What's Up?" prompt and
// the launch of the real wizards. Dialogs are answered through the toolkit's testing hook; a
// wizard is seen when its modal loop would start and is cancelled there.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include "support/ModalHook.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"

#include "CommandLine.h"
#include "InstallerRun.h"
#include "ModePrompt.h"
#include "OwnedWindow.h"

namespace fs = std::filesystem;

namespace
{

// What a wizard looked like when its modal loop was about to start.
struct WizardSighting
{
    InstallFlags flags;
    bool onFirstPage;
    bool verboseLogging;
    wxWeakRef<wxWizard> window;
};

// Records the wizard and answers its modal loop like the Cancel button.
template <typename Wizard>
class ExpectWizard : public wxExpectModalBase<Wizard, ExpectWizard<Wizard>>
{
public:
    explicit ExpectWizard(std::vector<WizardSighting>& sightings) : m_sightings(&sightings) {}

protected:
    int OnInvoked(Wizard* wizard) const override
    {
        m_sightings->push_back({wizard->m_flags,
                                wizard->GetCurrentPage() == wizard->m_wizardPages.front(),
                                wxLog::GetVerbose(), wizard});
        return wxID_CANCEL;
    }

private:
    std::vector<WizardSighting>* m_sightings;
};

// Throws out of the wizard's modal loop, as a handler's uncaught exception would.
class WizardThrows : public wxExpectModalBase<InstallWizard, WizardThrows>
{
public:
    explicit WizardThrows(wxWeakRef<wxWizard>& seen) : m_seen(&seen) {}

protected:
    int OnInvoked(InstallWizard* wizard) const override
    {
        *m_seen = wizard;
        throw std::runtime_error("thrown inside the wizard");
    }

private:
    wxWeakRef<wxWizard>* m_seen;
};

// A plain message box without a parent, answered with OK.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox>
{
public:
    ExpectMessageBox(std::string caption, std::string message, long style)
        : m_caption(std::move(caption)), m_message(std::move(message)), m_style(style)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(box->GetParent(), nullptr);
        EXPECT_EQ(box->GetCaption().utf8_string(), m_caption);
        EXPECT_EQ(box->GetMessage().utf8_string(), m_message);
        EXPECT_EQ(box->GetMessageDialogStyle() & m_style, m_style);
        return wxID_OK;
    }

private:
    std::string m_caption;
    std::string m_message;
    long m_style;
};

// The program started in a folder that holds a package, as a player starts it; elsewhere an
// installation would first ask for the package.
class StartedInAPackage
{
public:
    StartedInAPackage() : m_workingDir(MakePackage(m_tree)) {}

private:
    static fs::path MakePackage(TempTree& tree)
    {
        for (const char* entry : {"d3d11.dll", "VELT/Settings.ini", "VELT Mod/VELT.package"})
            tree.Write(entry, "package");
        return tree.Root();
    }

    TempTree m_tree;
    ScopedCurrentDir m_workingDir;
};

// Checks the prompt's texts and buttons and gives the answer.
class AnswerPrompt : public wxExpectModalBase<wxMessageDialog, AnswerPrompt>
{
public:
    explicit AnswerPrompt(int answer) : m_answer(answer) {}

protected:
    int OnInvoked(wxMessageDialog* prompt) const override
    {
        EXPECT_EQ(prompt->GetParent(), nullptr);
        EXPECT_EQ(prompt->GetCaption(), "What's Up?");
        EXPECT_EQ(prompt->GetMessage(),
                  "Welcome to the VELT installation tool. What are we doing today?");
        EXPECT_EQ(prompt->GetMessageDialogStyle(), wxYES_NO | wxCANCEL | wxCENTRE);
        EXPECT_EQ(prompt->GetYesLabel(), "Install");
        EXPECT_EQ(prompt->GetNoLabel(), "Uninstall");
        EXPECT_EQ(prompt->GetCancelLabel(), "Cancel");
        return m_answer;
    }

private:
    int m_answer;
};

} // namespace

TEST(ModePrompt, AsksWithItsOwnTextsAndButtons)
{
    RunMode chosen = RunMode::None;
    wxTEST_DIALOG(chosen = AskForMode(), AnswerPrompt(wxID_YES));
    EXPECT_EQ(chosen, RunMode::Install);
}

// ---------------------------------------------------------------------------------------------
// One start-up per case: the command line, the prompt's answer when a prompt is expected, and
// the wizard that must run with which flags.

struct StartCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::optional<int> promptAnswer;
    RunMode wizard;
    InstallFlags flags;
};

void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

class ApplicationStart : public testing::TestWithParam<StartCase>
{
};

TEST_P(ApplicationStart, SettlesTheModeRunsOneWizardAndExits)
{
    const StartCase& start = GetParam();
    std::vector<WizardSighting> sightings;
    const StartedInAPackage inPackage;

    InstallerRun run(start.arguments);
    bool started = false;
    {
        GTestModalHook hook(__FILE__, __LINE__, "start-up");
        std::optional<wxExpectModal<wxMessageDialog>> prompt;
        if (start.promptAnswer)
            hook.AddExpectation(prompt.emplace(*start.promptAnswer));
        std::optional<ExpectWizard<InstallWizard>> installWizard;
        std::optional<ExpectWizard<UninstallWizard>> uninstallWizard;
        std::optional<ExpectWizard<CheckWizard>> checkWizard;
        if (start.wizard == RunMode::Install)
            hook.AddExpectation(installWizard.emplace(sightings));
        if (start.wizard == RunMode::Uninstall)
            hook.AddExpectation(uninstallWizard.emplace(sightings));
        if (start.wizard == RunMode::Check)
            hook.AddExpectation(checkWizard.emplace(sightings));

        started = run.Start();
        hook.CheckUnmetExpectations();
    }

    // The real Exit ends the process here; it is called exactly once, wizard or not.
    EXPECT_TRUE(started);
    EXPECT_EQ(run.Installer().exitCalls, 1);

    if (start.wizard == RunMode::None)
    {
        EXPECT_TRUE(sightings.empty());
        return;
    }
    ASSERT_EQ(sightings.size(), 1u);
    EXPECT_EQ(sightings[0].flags, start.flags);
    EXPECT_TRUE(sightings[0].onFirstPage);
    // Deleted as soon as its modal loop ended, before the exit.
    EXPECT_EQ(sightings[0].window.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ApplicationStart,
    testing::Values(
        StartCase{"NoArgumentsPromptInstall", {}, wxID_YES, RunMode::Install, 0},
        StartCase{"NoArgumentsPromptUninstall", {}, wxID_NO, RunMode::Uninstall, 0},
        StartCase{"NoArgumentsPromptCancelled", {}, wxID_CANCEL, RunMode::None, 0},
        StartCase{"LongInstallSimulate", {"--mode", "install", "--simulate"}, std::nullopt,
                  RunMode::Install, Simulate},
        StartCase{"ShortInstallSimulate", {"-m", "install", "-s"}, std::nullopt, RunMode::Install,
                  Simulate},
        StartCase{"LongUninstall", {"--mode", "uninstall"}, std::nullopt, RunMode::Uninstall, 0},
        StartCase{"AttachedValueUninstallSimulate", {"--mode=uninstall", "-s"}, std::nullopt,
                  RunMode::Uninstall, Simulate},
        StartCase{"LongCheck", {"--mode", "check"}, std::nullopt, RunMode::Check, 0},
        StartCase{"ShortCheckSimulate", {"-m", "check", "-s"}, std::nullopt, RunMode::Check,
                  Simulate},
        StartCase{"CapitalisedCheckPrompts", {"--mode", "Check"}, wxID_CANCEL, RunMode::None, 0},
        StartCase{"CapitalisedModePrompts", {"--mode", "Install"}, wxID_YES, RunMode::Install, 0},
        StartCase{"UnknownModePrompts", {"--mode", "repair"}, wxID_NO, RunMode::Uninstall, 0},
        StartCase{"ModeWithTrailingTextPrompts", {"--mode", "installer"}, wxID_CANCEL,
                  RunMode::None, 0},
        StartCase{"SimulateAlonePromptsThenInstalls", {"--simulate"}, wxID_YES, RunMode::Install,
                  Simulate},
        StartCase{"SimulateAlonePromptsThenUninstalls", {"-s"}, wxID_NO, RunMode::Uninstall,
                  Simulate},
        StartCase{"SimulateWithCancelledPrompt", {"-s"}, wxID_CANCEL, RunMode::None, 0}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(ApplicationStartUp, TheToolkitTakesItsVerboseSwitchBeforeTheWizardRuns)
{
    std::vector<WizardSighting> sightings;
    {
        InstallerRun run({"--verbose", "--mode", "uninstall"});
        wxTEST_DIALOG(EXPECT_TRUE(run.Start()), ExpectWizard<UninstallWizard>(sightings));
    }
    ASSERT_EQ(sightings.size(), 1u);
    EXPECT_TRUE(sightings[0].verboseLogging);
}

TEST(ApplicationStartUp, TheCommandLinesDirectoriesAndLogFileReachTheWizard)
{
    const TempTree tree;
    const fs::path logFile = tree / "run.html";
    std::vector<WizardSighting> sightings;
    InstallerRun run({"--mode", "uninstall", "--game-dir", "/games/The Sims 4", "--docs-dir",
                      "/documents/The Sims 4", "--log", logFile.string()});
    wxTEST_DIALOG(EXPECT_TRUE(run.Start()), ExpectWizard<UninstallWizard>(sightings));

    ASSERT_EQ(sightings.size(), 1u);
    const auto& setup = run.Installer().m_wizardSetup;
    EXPECT_EQ(setup.presets.install, fs::path("/games/The Sims 4"));
    EXPECT_EQ(setup.presets.documents, fs::path("/documents/The Sims 4"));
    EXPECT_EQ(setup.logFile, logFile);
    // Checked, not written: nothing has run yet.
    EXPECT_FALSE(fs::exists(logFile));
}

TEST(ApplicationStartUp, WithoutDirectoriesTheWizardDetectsThem)
{
    const StartedInAPackage inPackage;
    std::vector<WizardSighting> sightings;
    InstallerRun run({"--mode", "install"});
    wxTEST_DIALOG(EXPECT_TRUE(run.Start()), ExpectWizard<InstallWizard>(sightings));
    const auto& setup = run.Installer().m_wizardSetup;
    EXPECT_FALSE(setup.presets.install);
    EXPECT_FALSE(setup.presets.documents);
    EXPECT_FALSE(setup.logFile);
}

TEST(ApplicationStartUp, ALogFileThatCannotBeWrittenIsReportedAndNoWizardRuns)
{
    const TempTree tree;
    const fs::path logFile = tree / "missing" / "run.html";
    InstallerRun run({"--mode", "install", "--log", logFile.string()});
    bool started = true;
    // Any wizard would be an unexpected dialog.
    wxTEST_DIALOG(started = run.Start(),
                  ExpectMessageBox("Log File",
                                   "The log cannot be written: cannot write \"" +
                                       logFile.string() + "\": No such file or directory.",
                                   wxOK | wxICON_ERROR));
    // Start-up fails, so the toolkit ends the process with its error status.
    EXPECT_FALSE(started);
    EXPECT_EQ(run.Installer().exitCalls, 0);
    EXPECT_FALSE(fs::exists(logFile.parent_path()));
}

// ---------------------------------------------------------------------------------------------
// The choice between a windowed and a console run, made before the toolkit starts.

struct ConsoleRunCase
{
    const char* name;
    std::vector<std::string> arguments;
    bool console;
};

void PrintTo(const ConsoleRunCase& run, std::ostream* out) { *out << run.name; }

class ConsoleRunChoice : public testing::TestWithParam<ConsoleRunCase>
{
};

TEST_P(ConsoleRunChoice, OnlyTheSwitchesThemselvesAskForIt)
{
    EXPECT_EQ(AsksForConsoleRun(GetParam().arguments), GetParam().console);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ConsoleRunChoice,
    testing::Values(
        ConsoleRunCase{"Nothing", {}, false},
        ConsoleRunCase{"WizardMode", {"--mode", "install", "-s"}, false},
        ConsoleRunCase{"Headless", {"--mode", "install", "--headless"}, true},
        ConsoleRunCase{"Version", {"--version"}, true},
        ConsoleRunCase{"HeadlessFirst", {"--headless"}, true},
        ConsoleRunCase{"AFolderNamedLikeTheSwitch", {"--game-dir", "--headless"}, false},
        ConsoleRunCase{"ALogNamedLikeTheSwitch", {"--log", "--version", "-m", "install"}, false},
        ConsoleRunCase{"AModeValueLikeTheSwitch", {"-m", "--headless"}, false},
        ConsoleRunCase{"AfterAValue", {"--docs-dir", "/d", "--headless"}, true},
        ConsoleRunCase{"AttachedValue", {"--log=--headless"}, false},
        ConsoleRunCase{"AfterTheEndOfOptions", {"--", "--headless"}, false},
        ConsoleRunCase{"OneDashOnly", {"-headless"}, false},
        ConsoleRunCase{"WithAValue", {"--headless=yes"}, false}),
    [](const testing::TestParamInfo<ConsoleRunCase>& info) { return std::string(info.param.name); });

// The toolkit's -1 for a failed start-up becomes 255 on every system (Windows would pass it on
// as 0xffffffff); a console run's own statuses pass unchanged.
TEST(ProcessExitStatus, AFailedStartUpIs255AndEveryOtherStatusStays)
{
    EXPECT_EQ(ExitStatus(-1), 255);
    for (const int status : {0, 1, 2, 3, 255})
        EXPECT_EQ(ExitStatus(status), status) << status;
}

// ---------------------------------------------------------------------------------------------
// The launch itself.

TEST(WizardLaunch, EachModeRunsItsOwnWizardWithTheFlagsGiven)
{
    InstallerRun run;
    std::vector<WizardSighting> sightings;
    wxTEST_DIALOG(run.Installer().LaunchWizard(RunMode::Install, Simulate),
                  ExpectWizard<InstallWizard>(sightings));
    wxTEST_DIALOG(run.Installer().LaunchWizard(RunMode::Uninstall, Simulate),
                  ExpectWizard<UninstallWizard>(sightings));
    wxTEST_DIALOG(run.Installer().LaunchWizard(RunMode::Install, 0),
                  ExpectWizard<InstallWizard>(sightings));
    {
        // No mode: no dialog at all; the hook reports any that shows.
        GTestModalHook hook(__FILE__, __LINE__, "no mode");
        run.Installer().LaunchWizard(RunMode::None, Simulate);
    }

    ASSERT_EQ(sightings.size(), 3u);
    EXPECT_EQ(sightings[0].flags, Simulate);
    EXPECT_EQ(sightings[1].flags, Simulate);
    EXPECT_EQ(sightings[2].flags, 0u);
    for (const WizardSighting& sighting : sightings)
    {
        EXPECT_TRUE(sighting.onFirstPage);
        EXPECT_EQ(sighting.window.get(), nullptr);
    }
}

TEST(WizardLaunch, AnExceptionFromTheWizardPassesAndTheApplicationDeletesTheWizardLater)
{
    wxWeakRef<wxWizard> seen;
    {
        InstallerRun run;
        GTestModalHook hook(__FILE__, __LINE__, "launch");
        const WizardThrows throwing(seen);
        hook.AddExpectation(throwing);
        EXPECT_THROW(run.Installer().LaunchWizard(RunMode::Install, 0), std::runtime_error);
        hook.CheckUnmetExpectations();
        // Still held: the launch does not catch, so it never reached the delete.
        EXPECT_NE(seen.get(), nullptr);
    }
    EXPECT_EQ(seen.get(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The holder of a top-level window.

TEST(OwnedWindow, DeletesTheWindowWhenReplacedAndWhenItGoes)
{
    wxWeakRef<wxFrame> first;
    wxWeakRef<wxFrame> second;
    {
        OwnedWindow<wxFrame> holder;
        first = new wxFrame(nullptr, wxID_ANY, "first");
        holder.Reset(first.get());
        second = new wxFrame(nullptr, wxID_ANY, "second");
        holder.Reset(second.get());
        EXPECT_EQ(first.get(), nullptr);
        EXPECT_EQ(holder.Get(), second.get());
    }
    EXPECT_EQ(second.get(), nullptr);
}

TEST(OwnedWindow, ForgetsAWindowThatTheToolkitDeletedFirst)
{
    OwnedWindow<wxFrame> holder;
    holder.Reset(new wxFrame(nullptr, wxID_ANY, "closed elsewhere"));
    // As the toolkit does with every top-level window left at shut-down.
    delete holder.Get();
    EXPECT_FALSE(holder);
    // Going out of scope now must not delete it a second time (the sanitizer would report it).
}
