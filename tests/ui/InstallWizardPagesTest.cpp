// The install wizard's pages as the user first sees them: order, texts, fonts and layout.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include "GameMachine.h"
#include "WizardDriver.h"
#include "WizardsUnderTest.h"

namespace
{

// Builds a fresh install wizard for each test and inspects it through its own members: the page
// chain, the window style, labels and fonts, starting values, minimum sizes and the placement of
// the directory rows. Most checks read the controls without starting the wizard; those that need a
// current page or a laid-out page call StartWizard first and move on with ClickNext. The order of
// m_wizardPages is welcome, licence, directories, log, and the tests address pages by those
// indexes, so a reordering shows up in several of them.
class InstallWizardPages : public testing::Test
{
protected:
    InstallWizardPages() : wizard(std::make_unique<InstallWizardUnderTest>(0)) {}

    // Owned by the fixture, so it outlives everything a test creates in its body, including the
    // GameMachine of the directory-row test.
    std::unique_ptr<InstallWizardUnderTest> wizard;
};

// Asked for at run time because the default font's size differs between systems and wxNORMAL_FONT
// can only be used once wxWidgets is initialised.
int NormalPointSize() { return wxNORMAL_FONT->GetPointSize(); }

} // namespace

TEST_F(InstallWizardPages, FourPagesChainedBothWaysFromWelcomeToLog)
{
    const auto& pages = wizard->m_wizardPages;
    // Stops the test here, because the fixed indexes up to 3 below would read past the end of a
    // shorter list.
    ASSERT_EQ(pages.size(), 4u);
    // A control's parent tells which page it sits on, so one control from each page pins down what
    // every index holds.
    EXPECT_EQ(wizard->m_welcomeTitle->GetParent(), pages[0]);
    EXPECT_EQ(wizard->m_licenceHeading->GetParent(), pages[1]);
    EXPECT_EQ(wizard->m_installDirText->GetParent(), pages[2]);
    EXPECT_EQ(wizard->m_logView->GetParent(), pages[3]);

    EXPECT_EQ(pages[0]->GetPrev(), nullptr);
    EXPECT_EQ(pages[3]->GetNext(), nullptr);
    // Checks each neighbouring pair from both sides: index runs from 1 to 3 and covers the links
    // 0-1, 1-2 and 2-3. A page whose Next is right but whose Prev was not set fails on the second
    // expectation.
    for (std::size_t index = 1; index < pages.size(); ++index)
    {
        EXPECT_EQ(pages[index - 1]->GetNext(), pages[index]) << "page " << index - 1;
        EXPECT_EQ(pages[index]->GetPrev(), pages[index - 1]) << "page " << index;
    }

    StartWizard(*wizard, pages.front());
    EXPECT_EQ(wizard->GetCurrentPage(), pages[0]);
    EXPECT_FALSE(BackButtonEnabled(*wizard));
    // wxWizard creates a Help button only when asked to by an extra style, so finding no window
    // with this id means it was not requested.
    EXPECT_EQ(wizard->FindWindow(wxID_HELP), nullptr);
}

TEST_F(InstallWizardPages, WindowIsATopLevelWizardWithItsTitle)
{
    EXPECT_EQ(wizard->GetTitle(), "VELT Install Wizard");
    EXPECT_EQ(wizard->GetParent(), nullptr);
    // Masking ignores other style bits, while comparing with the full combination requires every
    // bit of it: a dialog style with only some of its parts set fails. wxDIALOG_NO_PARENT keeps
    // wxWidgets from picking the application's main window as parent.
    EXPECT_EQ(wizard->GetWindowStyle() & (wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT),
              wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT);
}

TEST_F(InstallWizardPages, TextsInTheirFonts)
{
    struct Expected
    {
        const char* name;
        // The common base class lets static texts, buttons and the check box share one table.
        wxControl* control;
        std::string label;
        wxFontWeight weight;
        int pointSize;
    };
    const int normal = NormalPointSize();
    // Labels are compared whole, so a change to a text in the wizard needs the same change here.
    // The formality note is the one row with a fixed point size; the others follow the system's
    // normal font.
    const Expected texts[] = {
        {"welcome title", wizard->m_welcomeTitle, "Welcome to the VELT Installation Wizard v0.2",
         wxFONTWEIGHT_BOLD, normal},
        {"welcome text", wizard->m_welcomeText,
         "This tool will guide you through the installation of the VELT mod for the Sims 4.",
         wxFONTWEIGHT_NORMAL, normal},
        {"risk warning", wizard->m_riskWarning,
         "Please remember that VELT is experimental software that could potentially cause "
         "damage to your computer. Use at your own risk.",
         wxFONTWEIGHT_BOLD, normal},
        {"licence heading", wizard->m_licenceHeading,
         "VELT Installation Tool, Copyright (c) 2026 The VELT Project", wxFONTWEIGHT_BOLD, normal},
        {"licence text", wizard->m_licenceText,
         "The software is provided \"as is\", without warranty of any kind, express or implied, "
         "including but not limited to the warranties of merchantability, fitness for a "
         "particular purpose and noninfringement. In no event shall the authors or copyright "
         "holders be liable for any claim, damages or other liability, whether in an action of "
         "contract, tort or otherwise, arising from, out of or in connection with the software "
         "or the use or other dealings in the software.",
         wxFONTWEIGHT_NORMAL, normal},
        {"formality note", wizard->m_formalityNote,
         "Don't worry, this is just a formality. I just don't want people suing me if my "
         "software accidently does something bad to their computer.",
         wxFONTWEIGHT_NORMAL, 8},
        {"install directory label", wizard->m_installDirLabel, "Sims 4 Installation Directory:",
         wxFONTWEIGHT_BOLD, normal},
        {"documents directory label", wizard->m_docsDirLabel, "Sims 4 Documents Directory:",
         wxFONTWEIGHT_BOLD, normal},
        {"options check box", wizard->m_modifyOptionsCheck, "Modify Sims 4 Configuration?",
         wxFONTWEIGHT_BOLD, normal},
        {"options text", wizard->m_modifyOptionsText,
         "Your Sims 4 configuration file might need to be modified for VELT compatibility. "
         "Unless you know better it is recommended that you leave this checked.",
         wxFONTWEIGHT_NORMAL, normal},
        {"log label", wizard->m_logLabel, "Installation Log:", wxFONTWEIGHT_BOLD, normal},
        {"install directory button", wizard->m_installDirButton, "Choose...",
         wxFONTWEIGHT_NORMAL, normal},
        {"documents directory button", wizard->m_docsDirButton, "Choose...",
         wxFONTWEIGHT_NORMAL, normal},
    };
    for (const Expected& text : texts)
    {
        // The expectations below are shared by all rows, so the name is what tells which control
        // failed.
        SCOPED_TRACE(text.name);
        // GetLabel keeps mnemonic ampersands, unlike GetLabelText, so a stray one in a label would
        // fail the comparison.
        EXPECT_EQ(text.control->GetLabel().utf8_string(), text.label);
        EXPECT_EQ(text.control->GetFont().GetWeight(), text.weight);
        EXPECT_EQ(text.control->GetFont().GetPointSize(), text.pointSize);
        EXPECT_EQ(text.control->GetFont().GetStyle(), wxFONTSTYLE_NORMAL);
    }
    // The two texts with line breaks keep their paragraphs apart.
    EXPECT_NE(wizard->m_modNotice->GetLabel().Find("or worse.\n\nThat being said"), wxNOT_FOUND);
    // Only the joint between the two paragraphs is searched for; the rest of the text may change
    // without failing here.
    EXPECT_NE(wizard->m_directoriesIntro->GetLabel().Find("are needed.\n\nThe installer"),
              wxNOT_FOUND);
}

TEST_F(InstallWizardPages, StartsWithEmptyFieldsTheBoxTickedAndRoomForTheWelcome)
{
    EXPECT_TRUE(wizard->m_installDirText->IsEmpty());
    EXPECT_TRUE(wizard->m_docsDirText->IsEmpty());
    EXPECT_TRUE(wizard->m_modifyOptionsCheck->GetValue());
    EXPECT_EQ(wizard->m_wizardPages[0]->GetMinSize(), wxSize(760, 505));

    // One size serves all pages, so it has to be large enough for the most demanding of them.
    const wxSize pageSize = wizard->GetPageSize();
    EXPECT_GE(pageSize.x, 760);
    EXPECT_GE(pageSize.y, 205);
    // The best size depends on the system's fonts and button sizes, hence a comparison with the
    // page itself and not with a number.
    EXPECT_GE(pageSize.x, wizard->m_wizardPages[2]->GetBestSize().x);
    EXPECT_GE(pageSize.y, wizard->m_wizardPages[2]->GetBestSize().y);
    // Every page's minimum fits the page area, and so does the one-line risk warning.
    for (wxWizardPageSimple* page : wizard->m_wizardPages)
    {
        EXPECT_GE(pageSize.x, page->GetMinSize().x);
        EXPECT_GE(pageSize.y, page->GetMinSize().y);
    }
    wxClientDC dc(wizard->m_riskWarning);
    // Measured in the label's own bold font, since the same words in a normal weight could come
    // out narrower than what is drawn.
    dc.SetFont(wizard->m_riskWarning->GetFont());
    EXPECT_GE(pageSize.x, dc.GetTextExtent(wizard->m_riskWarning->GetLabel()).x + 10);
}

TEST_F(InstallWizardPages, DirectoryFieldsTakeTheRowsSpareWidthBesideTheirButtons)
{
    // Arriving at the directories page triggers detection, so the machine has to be in place
    // before the clicks that lead there.
    GameMachine machine;
    StartWizard(*wizard, wizard->m_wizardPages.front());
    ClickNext(*wizard);
    ClickNext(*wizard);
    // Without this page on show, the rectangles below would not describe a finished layout.
    ASSERT_EQ(wizard->GetCurrentPage(), wizard->m_wizardPages[2]);

    const int pageWidth = wizard->m_wizardPages[2]->GetClientSize().x;
    for (auto [field, button] : {std::pair{wizard->m_installDirText, wizard->m_installDirButton},
                                 std::pair{wizard->m_docsDirText, wizard->m_docsDirButton}})
    {
        const wxRect fieldRect = field->GetRect();
        const wxRect buttonRect = button->GetRect();
        // The button stays at its natural width, which leaves all the spare width to the field.
        EXPECT_EQ(buttonRect.GetWidth(), button->GetBestSize().x);
        // GetRight is the last pixel inside the rectangle, so adding 1 gives the first one
        // outside. On a page 760 wide the button must end at pixel 754, because 754 + 1 + 5 = 760.
        EXPECT_EQ(buttonRect.GetRight() + 1 + 5, pageWidth);
        // Field and button each bring a border of 5: a field that ends at pixel 600 puts its
        // button at 611.
        EXPECT_EQ(fieldRect.GetRight() + 1 + 2 * 5, buttonRect.GetLeft());
        // Together with the two checks above this fixes the field's width at the page width less
        // the button's width less 20.
        EXPECT_EQ(fieldRect.GetLeft(), 5);
        // Centres may differ by up to a pixel, because an odd difference in height cannot be split
        // evenly: 25 beside 30 leaves an offset of 2 or 3, not 2.5.
        EXPECT_NEAR(fieldRect.GetTop() + fieldRect.GetHeight() / 2.0,
                    buttonRect.GetTop() + buttonRect.GetHeight() / 2.0, 1.0);
    }
}
