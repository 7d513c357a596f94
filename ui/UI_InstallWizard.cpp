/*
 * Builds the install wizard's four pages and leaves their controls in protected members for the
 * derived class. Each builder gets its page from AddPage, which also records it, so the order of
 * the build calls is the order of the pages. The window must exist before the first page, and
 * ConnectPages comes last because it links the finished list and binds buttons that the
 * directories page creates.
 */
#include "UI_InstallWizard.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "PageLayout.h"

using velt::wizard::FinishPage;
using velt::wizard::NewPageText;

namespace
{

constexpr int Border = 5;
constexpr int SmallPrintPointSize = 8;
// SizePageArea gives the page area at least each page's own minimum, so this height of 505 counts
// for the whole wizard and outweighs that function's floor of 205.
const wxSize WelcomePageMinSize(760, 505);

} // namespace

UI_InstallWizard::UI_InstallWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxBitmapBundle& bitmap, const wxPoint& pos, long style)
{
    CreateWizard(parent, id, title, bitmap, pos, style);

    const wxFont bold = velt::wizard::NormalSizeFont(wxFONTWEIGHT_BOLD);
    const wxFont normal = velt::wizard::NormalSizeFont(wxFONTWEIGHT_NORMAL);
    const wxFont smallPrint = velt::wizard::PageFont(SmallPrintPointSize, wxFONTWEIGHT_NORMAL);

    BuildWelcomePage(bold);
    BuildLicencePage(bold, smallPrint);
    BuildDirectoriesPage(bold, normal);
    // The font goes by address because BuildLogPage takes null to mean the default font. It is
    // used during the call and the pointer is not kept.
    BuildLogPage("Installation Log:", &bold, wxEXPAND | wxALL);

    ConnectPages();
}

UI_InstallWizard::~UI_InstallWizard() = default;

void UI_InstallWizard::BuildWelcomePage(const wxFont& bold)
{
    wxWizardPageSimple* page = AddPage();
    page->SetMinSize(WelcomePageMinSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_welcomeTitle = NewPageText(page, "Welcome to the VELT Installation Wizard");
    m_welcomeTitle->SetFont(bold);
    // Centred rather than expanded: stretched to the full width, the left-aligned text would sit
    // at the left edge.
    sizer->Add(m_welcomeTitle, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, Border);

    m_welcomeText = NewPageText(
        page, "This tool will guide you through the installation of the VELT mod for the Sims 4.");
    sizer->Add(m_welcomeText, 0, wxEXPAND | wxALL, Border);

    m_riskWarning = NewPageText(
        page, "Please remember that VELT is experimental software that could potentially cause "
              "damage to your computer. Use at your own risk.");
    m_riskWarning->SetFont(bold);
    sizer->Add(m_riskWarning, 0, wxEXPAND | wxALL, Border);

    m_modNotice = NewPageText(
        page,
        "Also, remember, VELT is not a \"mod\" in the traditional sense. VELT is more like a hack "
        "that tricks the Sims 4 into doing things nobody at Maxis ever intended. It could crash "
        "your game, cause damage to your save files, or worse.\n\nThat being said, Talmere, the "
        "creator of VELT plays with bleeding edge VELT 100% of the time and has never "
        "experienced any serious problems.");
    // The notice and the empty spacer below both have proportion 2, so they split the height the
    // fixed texts leave. With 300 pixels left, each gets 150, provided the notice needs no more
    // than that.
    sizer->Add(m_modNotice, 2, wxEXPAND | wxALL, Border);

    sizer->Add(0, 0, 2, wxEXPAND, Border);

    // Not fitted to its sizer: the page keeps the minimum size set above.
    page->SetSizer(sizer);
    // SetSizer alone places nothing; this positions the controls for the page's current size.
    page->Layout();
}

void UI_InstallWizard::BuildLicencePage(const wxFont& bold, const wxFont& smallPrint)
{
    wxWizardPageSimple* page = AddPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_licenceHeading =
        NewPageText(page, "VELT Installation Tool, Copyright (c) 2026 The VELT Project");
    m_licenceHeading->SetFont(bold);
    sizer->Add(m_licenceHeading, 0, wxEXPAND | wxALL, Border);

    m_licenceText = NewPageText(
        page,
        "The software is provided \"as is\", without warranty of any kind, express or implied, "
        "including but not limited to the warranties of merchantability, fitness for a "
        "particular purpose and noninfringement. In no event shall the authors or copyright "
        "holders be liable for any claim, damages or other liability, whether in an action of "
        "contract, tort or otherwise, arising from, out of or in connection with the software "
        "or the use or other dealings in the software.");
    sizer->Add(m_licenceText, 1, wxEXPAND | wxALL, Border);

    // Shares the free height equally with the licence text above and so pushes the small print,
    // which has proportion 0, to the foot of the page.
    sizer->Add(0, 0, 1, wxEXPAND, Border);

    m_formalityNote = NewPageText(
        page, "Don't worry, this is just a formality. I just don't want people suing me if my "
              "software accidently does something bad to their computer.");
    m_formalityNote->SetFont(smallPrint);
    sizer->Add(m_formalityNote, 0, wxALL, Border);

    FinishPage(page, sizer);
}

void UI_InstallWizard::BuildDirectoriesPage(const wxFont& bold, const wxFont& normal)
{
    wxWizardPageSimple* page = AddPage();
    // The closing 0 keeps the directory rows at their natural height, so the free height goes to
    // the explanation and the spacer at the end of the page.
    wxBoxSizer* sizer = AddDirectoriesControls(
        page,
        "To install VELT, your Sims 4 installation directory and your Sims 4 documents "
        "directory are needed.\n\nThe installer has attempted to automatically detect these "
        "locations. Unless you know better, it's suggested you leave these unchanged.",
        "Choose...", bold, {wxEXPAND | wxALL, wxALL | wxALIGN_CENTER_VERTICAL, 0});

    // Created after the directory rows, so the Tab key reaches it after them, as the layout shows
    // it.
    m_modifyOptionsCheck = new wxCheckBox(page, wxID_ANY, "Modify Sims 4 Configuration?",
                                          wxDefaultPosition, wxDefaultSize, 0);
    // Ticked from the start: a user who does not want the configuration file modified has to clear
    // it.
    m_modifyOptionsCheck->SetValue(true);
    m_modifyOptionsCheck->SetFont(bold);
    sizer->Add(m_modifyOptionsCheck, 0, wxEXPAND | wxALL, Border);

    m_modifyOptionsText = NewPageText(
        page, "Your Sims 4 configuration file might need to be modified for VELT compatibility. "
              "Unless you know better it is recommended that you leave this checked.");
    m_modifyOptionsText->SetFont(normal);
    sizer->Add(m_modifyOptionsText, 1, wxEXPAND | wxALL, Border);

    sizer->Add(0, 0, 1, wxEXPAND, Border);

    FinishPage(page, sizer);
}
