// Where the package is taken from: the working directory, the program's own folder, the folder
// above it, or the folder the command line names; and what happens when none of them holds
// one. Each case is run twice: headless, as the built program started in a folder of the
// sandbox (not on Windows, see ProgramRun.h), and windowed, as the application started in this
// process with its boxes answered through the toolkit's testing hook.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

#include "support/ModalHook.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"

#include "InstallerRun.h"
#include "PackagePrompt.h"
#ifndef _WIN32
#include "ProgramRun.h"
#include "Sandbox.h"
#endif

namespace fs = std::filesystem;

// The cases: where the package lies, and how the player answers when it lies nowhere.
enum class PackageAt
{
    WorkingDir,
    ProgramDir,
    AboveProgram,
    Given,
    Nowhere,
};

// How the player answers the box that says no package was found.
enum class PackageBoxAnswer
{
    NoBox,
    // A folder that is no package first, which brings the box back; then the package.
    ChoosesPackage,
    Cancels,
    // A player who installed already: the check instead, which needs no package.
    ChecksInstead,
};

struct PackageFolderCase
{
    const char* name;
    RunMode mode;
    PackageAt packageAt;
    PackageBoxAnswer answer;
};

void PrintTo(const PackageFolderCase& c, std::ostream* out) { *out << c.name; }

namespace
{

// A package, a home folder to start from, and room for the program, as the tree of the
// headless run holds them (a sandbox machine) or, for the windowed run, a tree of its own.
struct Places
{
    fs::path package;
    fs::path home;
    fs::path elsewhere; // a folder that is no package, for a wrong pick
    fs::path toolsProgram;
};

fs::path ProgramFileFor(const PackageFolderCase& c, const Places& places)
{
    switch (c.packageAt)
    {
    case PackageAt::ProgramDir: return places.package / "velt-installer";
    case PackageAt::AboveProgram: return places.package / "velt-installer-linux" / "velt-installer";
    default: return places.toolsProgram;
    }
}

fs::path WorkingDirFor(const PackageFolderCase& c, const Places& places)
{
    return c.packageAt == PackageAt::WorkingDir ? places.package : places.home;
}

std::vector<std::string> ArgumentsFor(const PackageFolderCase& c, const Places& places)
{
    std::vector<std::string> arguments{"--mode",
                                       c.mode == RunMode::Install ? "install" : "uninstall"};
    if (c.packageAt == PackageAt::Given)
        arguments.insert(arguments.end(), {"--package-dir", places.package.string()});
    return arguments;
}

// The folders a run that finds nothing names, in the order it looked in them.
std::vector<fs::path> PlacesLooked(const Places& places)
{
    return {places.home, places.toolsProgram.parent_path(),
            places.toolsProgram.parent_path().parent_path()};
}

// The box that says no package was found: its texts, then the answer.
class ExpectPackageBox : public wxExpectModalBase<wxMessageDialog, ExpectPackageBox>
{
public:
    ExpectPackageBox(std::vector<fs::path> placesLooked, int answer)
        : m_placesLooked(std::move(placesLooked)), m_answer(answer)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(box->GetParent(), nullptr);
        EXPECT_EQ(box->GetCaption(), "VELT Package Not Found");
        const std::string message = box->GetMessage().utf8_string();
        std::string list;
        for (const fs::path& place : m_placesLooked)
            list += "\n    " + place.string();
        EXPECT_NE(message.find(":\n" + list + "\n\n"), std::string::npos) << message;
        EXPECT_NE(message.find("--package-dir"), std::string::npos) << message;
        EXPECT_NE(message.find("choose \"Check Installation\" to see whether VELT is ready"),
                  std::string::npos)
            << message;
        EXPECT_EQ(box->GetYesLabel(), "Choose Folder...");
        EXPECT_EQ(box->GetNoLabel(), "Check Installation");
        EXPECT_EQ(box->GetCancelLabel(), "Cancel");
        return m_answer;
    }

private:
    std::vector<fs::path> m_placesLooked;
    int m_answer;
};

// The folder chooser that follows, answered with the folder.
class ExpectPackageChooser : public wxExpectModalBase<wxDirDialog, ExpectPackageChooser>
{
public:
    explicit ExpectPackageChooser(fs::path choice) : m_choice(std::move(choice)) {}

protected:
    int OnInvoked(wxDirDialog* chooser) const override
    {
        EXPECT_EQ(chooser->GetMessage(), PackageChooserPrompt);
        EXPECT_EQ(chooser->GetWindowStyle() & wxDD_CHANGE_DIR, 0);
        // What the user's pick leaves in the chooser: the toolkit's own record of the path.
        chooser->wxDirDialogBase::SetPath(wxString::FromUTF8(m_choice.string()));
        return wxID_OK;
    }

private:
    fs::path m_choice;
};

// Records the engine's package folder when the wizard's modal loop starts, and cancels it.
template <typename Wizard>
class ExpectWizardWithPackage : public wxExpectModalBase<Wizard, ExpectWizardWithPackage<Wizard>>
{
public:
    explicit ExpectWizardWithPackage(std::optional<fs::path>& seen) : m_seen(&seen) {}

protected:
    int OnInvoked(Wizard*) const override
    {
        *m_seen = PackageDir();
        return wxID_CANCEL;
    }

private:
    std::optional<fs::path>* m_seen;
};

} // namespace

class PackageFolder : public testing::TestWithParam<PackageFolderCase>
{
};

const PackageFolderCase Cases[] = {
    {"InTheWorkingDirectory", RunMode::Install, PackageAt::WorkingDir, PackageBoxAnswer::NoBox},
    {"InTheProgramsFolder", RunMode::Install, PackageAt::ProgramDir, PackageBoxAnswer::NoBox},
    {"InTheFolderAboveTheProgram", RunMode::Install, PackageAt::AboveProgram,
     PackageBoxAnswer::NoBox},
    {"GivenOnTheCommandLine", RunMode::Install, PackageAt::Given, PackageBoxAnswer::NoBox},
    {"NowhereAndTheWizardsBoxChoosesIt", RunMode::Install, PackageAt::Nowhere,
     PackageBoxAnswer::ChoosesPackage},
    {"NowhereAndTheWizardsBoxIsCancelled", RunMode::Install, PackageAt::Nowhere,
     PackageBoxAnswer::Cancels},
    {"NowhereAndTheWizardsBoxLeadsToTheCheck", RunMode::Install, PackageAt::Nowhere,
     PackageBoxAnswer::ChecksInstead},
    // An uninstallation needs no package: no box, no stop; the working directory stays.
    {"NowhereForAnUninstallation", RunMode::Uninstall, PackageAt::Nowhere,
     PackageBoxAnswer::NoBox},
};

TEST_P(PackageFolder, TheWizardTakesThePackageFoundOrChosen)
{
    const PackageFolderCase& c = GetParam();
    TempTree tree;
    const fs::path root = fs::canonical(tree.Root());
    const Places places{root / "package", root / "home", root / "elsewhere",
                        root / "tools" / "bin" / "velt-installer"};
    for (const char* entry : {"d3d11.dll", "VELT/Settings.ini", "VELT Mod/VELT.package"})
        tree.Write(fs::path("package") / entry, "package");
    tree.MakeDir("home");
    tree.MakeDir("elsewhere");
    tree.MakeDir("tools/bin");

    InstallerRun run(ArgumentsFor(c, places));
    // The program file need not exist: only the folders around it are looked in.
    run.Installer().programFile = ProgramFileFor(c, places);
    const ScopedCurrentDir workingDir(WorkingDirFor(c, places));

    std::optional<fs::path> seen;
    {
        GTestModalHook hook(__FILE__, __LINE__, "start-up");
        std::vector<fs::path> placesLooked = PlacesLooked(places);
        std::optional<ExpectPackageBox> firstBox;
        std::optional<ExpectPackageChooser> wrongPick;
        std::optional<ExpectPackageBox> secondBox;
        std::optional<ExpectPackageChooser> rightPick;
        if (c.answer == PackageBoxAnswer::Cancels)
            hook.AddExpectation(firstBox.emplace(placesLooked, wxID_CANCEL));
        if (c.answer == PackageBoxAnswer::ChoosesPackage)
        {
            hook.AddExpectation(firstBox.emplace(placesLooked, wxID_YES));
            hook.AddExpectation(wrongPick.emplace(places.elsewhere));
            placesLooked.push_back(places.elsewhere);
            hook.AddExpectation(secondBox.emplace(placesLooked, wxID_YES));
            hook.AddExpectation(rightPick.emplace(places.package));
        }
        std::optional<ExpectWizardWithPackage<InstallWizard>> installWizard;
        std::optional<ExpectWizardWithPackage<UninstallWizard>> uninstallWizard;
        std::optional<ExpectWizardWithPackage<CheckWizard>> checkWizard;
        if (c.answer == PackageBoxAnswer::ChecksInstead)
        {
            hook.AddExpectation(firstBox.emplace(placesLooked, wxID_NO));
            hook.AddExpectation(checkWizard.emplace(seen));
        }
        else if (c.answer != PackageBoxAnswer::Cancels && c.mode == RunMode::Install)
            hook.AddExpectation(installWizard.emplace(seen));
        if (c.mode == RunMode::Uninstall)
            hook.AddExpectation(uninstallWizard.emplace(seen));

        EXPECT_TRUE(run.Start());
        hook.CheckUnmetExpectations();
    }

    // Cancelling the box ends the run as the wizard's Cancel does: the exit, and no wizard.
    EXPECT_EQ(run.Installer().exitCalls, 1);
    if (c.answer == PackageBoxAnswer::Cancels)
        EXPECT_FALSE(seen);
    else if (c.packageAt == PackageAt::Nowhere && c.answer != PackageBoxAnswer::ChoosesPackage)
        EXPECT_EQ(seen, places.home);
    else
        EXPECT_EQ(seen, places.package);
}

#ifndef _WIN32

TEST_P(PackageFolder, TheHeadlessRunTakesThePackageFoundOrStopsWithStatus3)
{
    // A wizard's answer has no headless counterpart: without a package the run stops.
    const PackageFolderCase& c = GetParam();
    Sandbox sandbox;
    const fs::path root = fs::canonical(sandbox.Root());
    const Places places{root / Sandbox::PackageFolder, root / "home", root / "elsewhere",
                        root / "tools" / "bin" / "velt-installer"};
    // The program itself, where the case puts it: a link to the same file where the file
    // system allows one, else a copy.
    const fs::path program = ProgramFileFor(c, places);
    fs::create_directories(program.parent_path());
    std::error_code noLink;
    fs::create_hard_link(InstallerProgram(), program, noLink);
    if (noLink)
        fs::copy_file(InstallerProgram(), program);

    // What an uninstallation removes is put there first, from the package folder.
    if (c.mode == RunMode::Uninstall)
    {
        const ProgramRun install =
            RunInstaller({"--headless", "--mode", "install"}, sandbox.Setting());
        ASSERT_EQ(install.status, 0) << install.out;
    }

    ProgramSetting setting = sandbox.Setting();
    setting.workingDir = WorkingDirFor(c, places);
    setting.program = program;
    std::vector<std::string> arguments = ArgumentsFor(c, places);
    arguments.insert(arguments.end(), {"--headless", "--simulate"});
    const ProgramRun run = RunInstaller(arguments, setting);

    EXPECT_EQ(run.err, "");
    const std::string notFound = "error: Unable to find the VELT package";
    if (c.packageAt == PackageAt::Nowhere && c.mode == RunMode::Install)
    {
        EXPECT_EQ(run.status, 3) << run.out;
        std::string looked;
        for (const fs::path& place : PlacesLooked(places))
            looked += (looked.empty() ? "\"" : ", \"") + place.string() + "\"";
        EXPECT_NE(run.out.find(notFound + " (d3d11.dll, VELT and VELT Mod in one folder). "
                                          "Looked in " + looked +
                               ". Start the installer in the VELT package folder, or name that "
                               "folder with --package-dir.\n"),
                  std::string::npos)
            << run.out;
    }
    else
    {
        EXPECT_EQ(run.out.find(notFound), std::string::npos) << run.out;
        EXPECT_EQ(run.status, 0) << run.out;
        if (c.mode == RunMode::Install)
        {
            EXPECT_NE(run.out.find("\ninfo: VELT Package Dir: " + places.package.string() + "\n"),
                      std::string::npos)
                << run.out;
        }
    }
    // Simulated: the package, or the installation, is where it was.
    const fs::path library = c.mode == RunMode::Install
                                 ? places.package / "d3d11.dll"
                                 : sandbox.GameDir() / "Game" / "Bin" / "d3d11.dll";
    EXPECT_TRUE(fs::is_regular_file(library));
}

#endif // _WIN32

INSTANTIATE_TEST_SUITE_P(
    Places, PackageFolder, testing::ValuesIn(Cases),
    [](const testing::TestParamInfo<PackageFolderCase>& info) { return std::string(info.param.name); });
