// A wizard of either kind, started on a machine with the game, ready to be driven. The two
// wizards share their directories page's behaviour, so the same tests run on both.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "GameMachine.h"
#include "WizardDriver.h"
#include "WizardTexts.h"
#include "WizardsUnderTest.h"

struct InstallSide
{
    using Wizard = InstallWizardUnderTest;
    static constexpr std::size_t DirectoriesPage = 2;
    static constexpr std::size_t LogPage = 3;
    static const DirectoryBoxes& Boxes() { return InstallWizardBoxes; }
};

struct UninstallSide
{
    using Wizard = UninstallWizardUnderTest;
    static constexpr std::size_t DirectoriesPage = 1;
    static constexpr std::size_t LogPage = 2;
    static const DirectoryBoxes& Boxes() { return UninstallWizardBoxes; }
};

// Typed tests that run for both wizards, named after the wizard.
using BothWizards = testing::Types<InstallSide, UninstallSide>;

class SideNames
{
public:
    template <typename Side>
    static std::string GetName(int)
    {
        return std::is_same_v<Side, InstallSide> ? "Install" : "Uninstall";
    }
};

template <typename Side>
class WizardTest : public testing::Test
{
protected:
    using Wizard = typename Side::Wizard;

    // The wizard as the application starts it, on its first page.
    void Open(InstallFlags flags = 0)
    {
        // The previous wizard goes first: a dialog made while another is active may take it as
        // its parent on Windows, and would go down with it.
        wizard.reset();
        wizard = std::make_unique<Wizard>(flags);
        viewBefore = PageSource(*wizard->m_logView);
        StartWizard(*wizard, wizard->m_wizardPages.front());
    }

    wxWizardPage* DirectoriesPage() const { return wizard->m_wizardPages[Side::DirectoriesPage]; }
    wxWizardPage* LogPage() const { return wizard->m_wizardPages[Side::LogPage]; }
    const DirectoryBoxes& Boxes() const { return Side::Boxes(); }

    // Next up to and including the click that shows the directories page; the boxes that
    // detection shows there are for the caller to expect.
    void ArriveAtDirectoriesPage()
    {
        for (std::size_t page = 0; page < Side::DirectoriesPage; ++page)
            ClickNext(*wizard);
    }

    ExpectBox Notice(const ExpectedBox& box) const
    {
        return ExpectBox(box.caption, box.message, box.style, wxID_OK);
    }
    ExpectBox Question(const ExpectedBox& box, int answer) const
    {
        return ExpectBox(box.caption, box.message, box.style, answer, wizard.get());
    }
    ExpectBox ErrorBox(const std::string& message) const
    {
        return ExpectBox("Error", message, wxOK | wxICON_ERROR, wxID_OK);
    }

    // A machine on which the wizard's run has its work to do: for the uninstall wizard, VELT is
    // installed (an uninstallation that finds none of VELT's three entries fails).
    void GiveTheRunItsWork()
    {
        if constexpr (std::is_same_v<Side, UninstallSide>)
            machine.InstallVelt();
    }

    // Fills both fields and leaves the directories page for the log page, which runs the
    // engine.
    void RunWith(const std::filesystem::path& installDir, const std::filesystem::path& docsDir)
    {
        wizard->m_installDirText->SetValue(wxString::FromUTF8(PathText(installDir)));
        wizard->m_docsDirText->SetValue(wxString::FromUTF8(PathText(docsDir)));
        wxTEST_DIALOG(ClickNext(*wizard), Question(Boxes().confirmation, wxID_YES));
        ASSERT_EQ(wizard->GetCurrentPage(), LogPage());
    }

    std::string InstallField() const { return wizard->m_installDirText->GetValue().utf8_string(); }
    std::string DocsField() const { return wizard->m_docsDirText->GetValue().utf8_string(); }
    std::vector<LogLine> LogLines() const { return LogLinesAfter(*wizard->m_logView, viewBefore); }

    GameMachine machine;
    // The package folder is the working directory, as when the tool is started from it.
    ScopedCurrentDir workingDir{machine.PackageDir()};
    std::unique_ptr<Wizard> wizard;
    // What the log view held before any run.
    std::string viewBefore;
};
