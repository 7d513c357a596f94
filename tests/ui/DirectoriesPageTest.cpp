// The directories page of both wizards: detection on every arrival, the form check and its
// confirmation, the two "Choose..." pickers, the engine run on the log page, and what an
// exception from the engine does to the wizard.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "WizardFixture.h"

namespace fs = std::filesystem;

namespace
{

// What the user does in a directory chooser.
enum class Pick { Cancel, GameDir, OtherDir };

// One row of the picker test: which of the two buttons is pressed, what the chooser hands back,
// how a follow-up question is answered, and whether the field must then hold the choice.
struct ChooserCase
{
    const char* name;
    bool documents;
    Pick pick;
    // Read only for Pick::OtherDir, the one choice that leads to a question; the other rows carry
    // 0 as a filler.
    int answerToQuestion;
    // When false, the field must still hold the "before" text that the test puts in it ahead of
    // the click.
    bool fillsField;
};

// Both pickers go through the same four outcomes: cancelled, accepted at once, refused with No,
// and accepted with Yes. A refused directory and a cancelled chooser must look the same in the
// field.
constexpr ChooserCase ChooserCases[] = {
    {"installation cancelled", false, Pick::Cancel, 0, false},
    {"installation valid", false, Pick::GameDir, 0, true},
    {"installation invalid, answered No", false, Pick::OtherDir, wxID_NO, false},
    {"installation invalid, answered Yes", false, Pick::OtherDir, wxID_YES, true},
    {"documents cancelled", true, Pick::Cancel, 0, false},
    {"documents valid", true, Pick::GameDir, 0, true},
    {"documents invalid, answered No", true, Pick::OtherDir, wxID_NO, false},
    {"documents invalid, answered Yes", true, Pick::OtherDir, wxID_YES, true},
};

// Adds nothing to the base; it exists so that these tests form a suite of their own.
template <typename Side>
class WizardDirectories : public WizardTest<Side>
{
};

} // namespace

// Each test body below is instantiated once per type in BothWizards. Expected texts and pages
// therefore come from Boxes(), DirectoriesPage() and TypeParam instead of being written for one
// wizard. The base class depends on the template parameter, which is why its members need
// "this->".
TYPED_TEST_SUITE(WizardDirectories, BothWizards, SideNames);

TYPED_TEST(WizardDirectories, ArrivalFillsBothFieldsWithWhatTheEngineFinds)
{
    this->Open();
    this->ArriveAtDirectoriesPage();

    EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());
    EXPECT_EQ(this->InstallField(), PathText(this->machine.InstallDir()));
    EXPECT_EQ(this->DocsField(), PathText(this->machine.DocumentsDir()));
}

TYPED_TEST(WizardDirectories, TheRegistrysAnswerFillsTheFieldUntested)
{
    // The registry may name a folder the game has left; the field takes it without a word.
    const fs::path gone = this->machine.Tree() / "Uninstalled Games" / "The Sims 4";
    // The folder is never created in the tree, so a filled field shows that the registry's path is
    // taken without a look at the disk.
    this->machine.Locations().registryInstallDir = gone.wstring();
    this->Open();
    this->ArriveAtDirectoriesPage();
    EXPECT_EQ(this->InstallField(), PathText(gone));
}

TYPED_TEST(WizardDirectories, NothingFoundIsToldInstallationFirstAndTheFieldsKeepTheirText)
{
    this->machine.ForgetInstallDir();
    this->machine.LoseDocumentsDir();
    this->Open();
    // The expectations are met in the order given, so this also fixes that the installation box
    // comes before the documents box.
    wxTEST_DIALOG(this->ArriveAtDirectoriesPage(),
                  this->Notice(this->Boxes().installDirNotFound),
                  this->Notice(this->Boxes().documentsDirNotFound));
    EXPECT_EQ(this->InstallField(), "");
    EXPECT_EQ(this->DocsField(), "");

    this->wizard->m_installDirText->SetValue("D:\\My Games\\Sims");
    this->wizard->m_docsDirText->SetValue("typed documents");
    ClickBack(*this->wizard);
    // Arriving again repeats the detection and both of its boxes. A failed detection writes
    // nothing, which is why the typed text outlives it.
    wxTEST_DIALOG(ClickNext(*this->wizard), this->Notice(this->Boxes().installDirNotFound),
                  this->Notice(this->Boxes().documentsDirNotFound));
    EXPECT_EQ(this->InstallField(), "D:\\My Games\\Sims");
    EXPECT_EQ(this->DocsField(), "typed documents");
}

TYPED_TEST(WizardDirectories, EveryArrivalOverwritesAFieldWhoseDirectoryIsFound)
{
    // Only the documents are lost, so one arrival shows both behaviours side by side: "typed
    // install" gives way to the detected path, while "typed documents" stays because there is
    // nothing to replace it.
    this->machine.LoseDocumentsDir();
    this->Open();
    wxTEST_DIALOG(this->ArriveAtDirectoriesPage(),
                  this->Notice(this->Boxes().documentsDirNotFound));

    this->wizard->m_installDirText->SetValue("typed install");
    this->wizard->m_docsDirText->SetValue("typed documents");
    ClickBack(*this->wizard);
    wxTEST_DIALOG(ClickNext(*this->wizard), this->Notice(this->Boxes().documentsDirNotFound));

    EXPECT_EQ(this->InstallField(), PathText(this->machine.InstallDir()));
    EXPECT_EQ(this->DocsField(), "typed documents");
}

TYPED_TEST(WizardDirectories, AnEmptyFieldStopsTheUserWithoutAQuestion)
{
    this->Open();
    this->ArriveAtDirectoriesPage();

    struct Fields
    {
        const char* install;
        const char* docs;
    };
    // One row for each way a form can be incomplete. With both fields empty there is still a
    // single box, not one per field. The page never changes, so the loop can go on without
    // arriving again, which would refill the fields.
    for (const Fields fields : {Fields{"", "C:\\Docs"}, Fields{"C:\\Game", ""}, Fields{"", ""}})
    {
        SCOPED_TRACE(std::string("install \"") + fields.install + "\", documents \"" +
                     fields.docs + "\"");
        this->wizard->m_installDirText->SetValue(fields.install);
        this->wizard->m_docsDirText->SetValue(fields.docs);
        wxTEST_DIALOG(ClickNext(*this->wizard), this->Notice(this->Boxes().formIncomplete));
        EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());
        EXPECT_EQ(this->InstallField(), fields.install);
        EXPECT_EQ(this->DocsField(), fields.docs);
    }
}

TYPED_TEST(WizardDirectories, AnyTextEvenBlanksIsConfirmedAndNoKeepsThePageFieldsAndLog)
{
    this->Open();
    this->ArriveAtDirectoriesPage();

    struct Fields
    {
        const char* install;
        const char* docs;
    };
    // A single space or a tab counts as text, and a name that exists nowhere gets as far as the
    // confirmation too: before that question only emptiness is checked.
    for (const Fields fields : {Fields{" ", " "}, Fields{"no such directory", "\t"}})
    {
        SCOPED_TRACE(std::string("install \"") + fields.install + "\", documents \"" +
                     fields.docs + "\"");
        this->wizard->m_installDirText->SetValue(fields.install);
        this->wizard->m_docsDirText->SetValue(fields.docs);
        wxTEST_DIALOG(ClickNext(*this->wizard),
                      this->Question(this->Boxes().confirmation, wxID_NO));
        EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());
        EXPECT_EQ(this->InstallField(), fields.install);
        EXPECT_EQ(this->DocsField(), fields.docs);
        // Comparing the whole page source shows that a declined confirmation adds nothing to the
        // log, not even the start of a document.
        EXPECT_EQ(PageSource(*this->wizard->m_logView), this->viewBefore);
    }
}

TYPED_TEST(WizardDirectories, BackNeverChecksTheFields)
{
    this->machine.ForgetInstallDir();
    this->machine.LoseDocumentsDir();
    this->Open();
    wxTEST_DIALOG(this->ArriveAtDirectoriesPage(),
                  this->Notice(this->Boxes().installDirNotFound),
                  this->Notice(this->Boxes().documentsDirNotFound));

    // Empty fields, and no box on the way back.
    ClickBack(*this->wizard);
    // TypeParam::DirectoriesPage is an index into m_wizardPages, so one less is the page before it
    // in either wizard.
    EXPECT_EQ(this->wizard->GetCurrentPage(),
              this->wizard->m_wizardPages[TypeParam::DirectoriesPage - 1]);
}

TYPED_TEST(WizardDirectories, LogPageIsTheLastAndEveryArrivalAppendsAnotherDocument)
{
    // An uninstallation that finds no VELT fails; this one is to complete.
    this->machine.InstallVelt();
    // The second run can only log the same lines as the first if the first leaves the files as
    // they were, hence a simulated run.
    this->Open(Simulate);
    this->ArriveAtDirectoriesPage();
    wxTEST_DIALOG(ClickNext(*this->wizard),
                  this->Question(this->Boxes().confirmation, wxID_YES));
    ASSERT_EQ(this->wizard->GetCurrentPage(), this->LogPage());
    EXPECT_EQ(NextButtonLabel(*this->wizard), "&Finish");
    // Taken before the second run, because the view keeps earlier documents and could not be split
    // into runs as easily afterwards.
    const std::vector<LogLine> firstRun = this->LogLines();
    ASSERT_FALSE(firstRun.empty());
    EXPECT_EQ(LogDocumentsAfter(*this->wizard->m_logView, this->viewBefore), 1);

    // Back returns to the directories page, where Next asks for confirmation again; an earlier Yes
    // is not remembered.
    ClickBack(*this->wizard);
    wxTEST_DIALOG(ClickNext(*this->wizard),
                  this->Question(this->Boxes().confirmation, wxID_YES));

    EXPECT_EQ(LogDocumentsAfter(*this->wizard->m_logView, this->viewBefore), 2);
    // The expected log is the first run's lines followed by the same lines again: appended,
    // neither replaced nor merged.
    std::vector<LogLine> twice = firstRun;
    twice.insert(twice.end(), firstRun.begin(), firstRun.end());
    EXPECT_EQ(this->LogLines(), twice);
}

TYPED_TEST(WizardDirectories, ChoosersFillTheirFieldWithAGameDirectoryOrWhenTheUserInsists)
{
    // An existing directory with none of the game's files in it, so it fails the test of either
    // picker.
    const fs::path elsewhere = this->machine.Tree().MakeDir("elsewhere");
    this->Open();
    this->ArriveAtDirectoriesPage();

    for (const ChooserCase& chooser : ChooserCases)
    {
        SCOPED_TRACE(chooser.name);
        wxTextCtrl* field =
            chooser.documents ? this->wizard->m_docsDirText : this->wizard->m_installDirText;
        wxTextCtrl* otherField =
            chooser.documents ? this->wizard->m_installDirText : this->wizard->m_docsDirText;
        // The rows share one wizard, so both fields are reset each time. The distinct texts reveal
        // a picker that writes to the wrong field.
        field->SetValue("before");
        otherField->SetValue("other");

        // Stays empty for Pick::Cancel, which makes the expected chooser act as cancelled.
        std::optional<fs::path> choice;
        if (chooser.pick == Pick::GameDir)
            choice = chooser.documents ? this->machine.DocumentsDir() : this->machine.InstallDir();
        else if (chooser.pick == Pick::OtherDir)
            choice = elsewhere;

        {
            // The hook is set up by hand because the number of expected dialogs depends on the
            // row: the chooser alone, or the chooser and then a question.
            GTestModalHook hook(__FILE__, __LINE__, chooser.name);
            const ExpectChooser dialog(chooser.documents ? DocumentsDirPrompt : InstallDirPrompt,
                                       this->wizard.get(), choice);
            hook.AddExpectation(dialog);
            // The hook keeps the address of an expectation, not a copy. The question is therefore
            // declared outside the "if" that fills it, so that it is still alive when the click
            // below opens the box.
            std::optional<ExpectBox> question;
            if (chooser.pick == Pick::OtherDir)
            {
                hook.AddExpectation(question.emplace(this->Question(
                    chooser.documents ? this->Boxes().invalidDocumentsDir
                                      : this->Boxes().invalidInstallDir,
                    chooser.answerToQuestion)));
            }
            Click(chooser.documents ? *this->wizard->m_docsDirButton
                                    : *this->wizard->m_installDirButton);
            // Reports an expected dialog that never opened, such as a missing question after an
            // invalid choice.
            hook.CheckUnmetExpectations();
        }

        // The choice is dereferenced only in rows that fill the field, and none of those is a
        // cancelled one. For "installation invalid, answered Yes" the field must hold the path of
        // "elsewhere"; for the same row answered No it must hold "before".
        EXPECT_EQ(field->GetValue().utf8_string(), chooser.fillsField ? PathText(*choice) : "before");
        EXPECT_EQ(otherField->GetValue(), "other");
        // Browsing to a directory must leave the process's working directory at the package
        // folder.
        EXPECT_EQ(fs::current_path(), this->machine.PackageDir());
    }
}

TYPED_TEST(WizardDirectories, AFailingLookupIsShownAndTheWizardStaysOnThePage)
{
    struct Failure
    {
        const char* message;
        // Plain function pointers, so the lambdas below cannot capture and get the machine's parts
        // as arguments.
        void (*Break)(FakeLocations&);
        void (*Mend)(FakeLocations&, const GameMachine&);
    };
    const Failure failures[] = {
        {"Unable to get system locale?!", [](FakeLocations& locations) { locations.localeName.reset(); },
         [](FakeLocations& locations, const GameMachine&) { locations.localeName = L"en-US"; }},
        {"Unable to determine current user's documents directory",
         [](FakeLocations& locations) { locations.documentsFolder.reset(); },
         [](FakeLocations& locations, const GameMachine& machine) {
             // Two steps up from "Documents/Electronic Arts/The Sims 4" is "Documents", the value
             // the machine started with.
             locations.documentsFolder = machine.DocumentsDir().parent_path().parent_path();
         }},
    };
    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.message);
        // Each case starts as a fresh program would, before any documents folder was found.
        velt::detail::ForgetUserDocumentsDir();
        failure.Break(this->machine.Locations());
        this->Open();
        wxTEST_DIALOG(this->ArriveAtDirectoriesPage(), this->ErrorBox(failure.message));
        EXPECT_TRUE(this->wizard->IsShown());
        EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());
        EXPECT_EQ(this->DocsField(), "");

        // Once the cause is gone, the next arrival finds the directories.
        failure.Mend(this->machine.Locations(), this->machine);
        ClickBack(*this->wizard);
        ClickNext(*this->wizard);
        EXPECT_EQ(this->DocsField(), PathText(this->machine.DocumentsDir()));
    }
}

TYPED_TEST(WizardDirectories, AChosenDirectoryThatCannotBeTestedIsShownAndLeavesTheField)
{
    // A link that points to itself cannot be resolved. The directory test then ends in an
    // exception instead of a plain "not valid", which is the path this test needs.
    const fs::path loop = this->machine.Tree() / "loop";
    std::error_code linkFailure;
    // The overload with an error code does not throw, so a system that refuses to create the link
    // skips the test instead of failing it.
    fs::create_directory_symlink(loop, loop, linkFailure);
    if (linkFailure)
        GTEST_SKIP() << "this system cannot make a link loop: " << linkFailure.message();
    this->Open();
    this->ArriveAtDirectoriesPage();

    for (const bool documents : {false, true})
    {
        SCOPED_TRACE(documents ? "documents" : "installation");
        std::string message;
        try
        {
            // Called for its exception alone. The error text comes from the system and differs
            // between platforms, so the test collects it here and expects the same text in the
            // box.
            documents ? IsValidGameDocumentsDir(loop) : IsValidGameInstallDir(loop);
        }
        catch (const std::exception& failure)
        {
            message = failure.what();
        }
        ASSERT_FALSE(message.empty()) << "a directory test through a link loop must fail";

        wxTextCtrl* field = documents ? this->wizard->m_docsDirText : this->wizard->m_installDirText;
        field->SetValue("before");
        // The error box follows the chooser directly: a directory that could not be tested does
        // not lead to the question about an invalid one.
        wxTEST_DIALOG(Click(documents ? *this->wizard->m_docsDirButton
                                      : *this->wizard->m_installDirButton),
                      ExpectChooser(documents ? DocumentsDirPrompt : InstallDirPrompt,
                                    this->wizard.get(), loop),
                      this->ErrorBox(message));
        EXPECT_EQ(field->GetValue(), "before");
        EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());
    }
}

TYPED_TEST(WizardDirectories, NoWinePrefixIsToldInOneBoxInsteadOfEveryProbeFailing)
{
    FakeLocations& locations = this->machine.Locations();
    const std::vector<std::string> places = {
        "WINEPREFIX (not set)",
        "/home/player/.local/share/Steam/steamapps/compatdata/1222670/pfx",
        "/mnt/sd/SteamLibrary/steamapps/compatdata/1222670/pfx",
        "/home/player/.wine",
    };
    // The flag says whether a prefix was found, and the list holds the places searched, which the
    // box must repeat in this order.
    locations.machine = {false, places};
    // Without a prefix every probe would fail and say so in a box of its own.
    this->machine.Checks().d3d11Supported = false;
    // Kept because the next lines clear both values, and the last part of the test needs them
    // back.
    const std::optional<std::wstring> registered = locations.registryInstallDir;
    const std::optional<fs::path> documentsFolder = locations.documentsFolder;
    this->machine.ForgetInstallDir();
    locations.documentsFolder.reset();

    const std::string message =
        "Unable to Find a Wine Prefix.\n\nThe Sims 4 runs inside a Wine or Proton prefix, and the "
        "installer found none. It looked at:\n"
        "\n    WINEPREFIX (not set)"
        "\n    /home/player/.local/share/Steam/steamapps/compatdata/1222670/pfx"
        "\n    /mnt/sd/SteamLibrary/steamapps/compatdata/1222670/pfx"
        "\n    /home/player/.wine"
        "\n\nStart the installer with WINEPREFIX set to the game's prefix "
        "(WINEPREFIX=/path/to/prefix velt-installer), or run the game once through Steam so that "
        "its Proton prefix exists, then open the installer again. You can also choose both "
        "directories yourself.";
    this->Open();
    wxTEST_DIALOG(this->ArriveAtDirectoriesPage(),
                  ExpectBox("No Wine Prefix Found", message, wxOK | wxICON_ERROR, wxID_OK));
    EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());
    // Zero counts show that the probes were never made, rather than made with their failures kept
    // quiet.
    EXPECT_EQ(this->machine.Checks().d3d11Probes, 0);
    EXPECT_EQ(locations.registryQueries, 0);
    EXPECT_EQ(locations.documentsQueries, 0);
    EXPECT_EQ(this->InstallField(), "");
    EXPECT_EQ(this->DocsField(), "");

    // The user may still choose both directories and go on.
    this->wizard->m_installDirText->SetValue(wxString::FromUTF8(PathText(this->machine.InstallDir())));
    this->wizard->m_docsDirText->SetValue(wxString::FromUTF8(PathText(this->machine.DocumentsDir())));
    // Answered No so that the wizard stays on this page and the steps below can leave it and
    // arrive again.
    wxTEST_DIALOG(ClickNext(*this->wizard), this->Question(this->Boxes().confirmation, wxID_NO));

    // With a prefix in place, the next arrival detects as ever, without the box.
    locations.machine = {true, {}};
    this->machine.Checks().d3d11Supported = true;
    // The drive mask that ForgetInstallDir() cleared is not restored; the registry's answer is
    // enough to fill the field.
    locations.registryInstallDir = registered;
    locations.documentsFolder = documentsFolder;
    ClickBack(*this->wizard);
    ClickNext(*this->wizard);
    EXPECT_EQ(this->InstallField(), PathText(this->machine.InstallDir()));
    EXPECT_EQ(this->DocsField(), PathText(this->machine.DocumentsDir()));
}
