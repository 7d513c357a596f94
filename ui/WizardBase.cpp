/*
 * Holds what the wizards share: the page list, the directory and log controls, and the reaction to
 * page and button events. A derived constructor calls CreateWizard, adds its pages in order and
 * calls ConnectPages; SetUpBehaviour then supplies the pages, texts and log run that the handlers
 * use. After that the events drive the wizard: directories are detected when their page appears,
 * confirmed when it is left forwards, and RunLogPage is called when the log page appears. StartRun
 * hands the actual work to the log run.
 */
#include "WizardBase.h"

#include <exception>
#include <utility>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <velt/LogFile.h>

#include "HandlerFailure.h"
#include "LogView.h"
#include "PageLayout.h"

namespace
{

constexpr int Border = 5;

} // namespace

WizardBase::WizardBase() = default;

// The pages and their controls go with the window tree.
WizardBase::~WizardBase() = default;

void WizardBase::SetPresetDirectories(const velt::wizard::PresetDirectories& presets)
{
    m_presetDirectories = presets;
}

// Copied by StartRun, so a change made later does not affect a run already started. An empty path
// means no log file, and the run is then told not to keep the document.
void WizardBase::SetLogFile(const std::filesystem::path& file)
{
    m_logFile = file;
}

// The constructor leaves the window uncreated; this creates it. It has to come before AddPage,
// whose pages take the window as their parent.
void WizardBase::CreateWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                              const wxBitmapBundle& bitmap, const wxPoint& pos, long style)
{
    Create(parent, id, title, bitmap, pos, style);
    SetSizeHints(wxDefaultSize, wxDefaultSize);
}

// The position in the list matters: ChainPages links the pages in this order, and derived classes
// look pages up by index or by back().
wxWizardPageSimple* WizardBase::AddPage()
{
    auto* page = new wxWizardPageSimple(this);
    m_wizardPages.push_back(page);
    return page;
}

// Returns the sizer unfinished, so that the caller can add its own controls or a spacer below the
// rows. The caller then has to pass it to FinishPage.
wxBoxSizer* WizardBase::AddDirectoriesControls(wxWizardPageSimple* page, const wxString& intro,
                                               const wxString& chooseLabel, const wxFont& bold,
                                               const DirectoriesPageStyle& style)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_directoriesIntro = velt::wizard::NewPageText(page, intro);
    sizer->Add(m_directoriesIntro, 0, wxEXPAND | wxALL, Border);

    m_directoriesLine =
        new wxStaticLine(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    sizer->Add(m_directoriesLine, 0, wxEXPAND | wxALL, Border);

    // Label, field and button come in as references to pointers, so the same steps fill the
    // members of either directory.
    const auto addRow = [&](wxStaticText*& label, const wxString& labelText, wxTextCtrl*& field,
                            wxButton*& button) {
        label = velt::wizard::NewPageText(page, labelText);
        label->SetFont(bold);
        sizer->Add(label, 0, style.labelFlags, Border);
        sizer->Add(velt::wizard::NewDirectoryRow(page, field, button, chooseLabel,
                                                 style.rowItemFlags),
                   style.rowProportion, wxEXPAND, Border);
    };
    addRow(m_installDirLabel, wxGetTranslation("Sims 4 Installation Directory:"),
           m_installDirText, m_installDirButton);
    addRow(m_docsDirLabel, wxGetTranslation("Sims 4 Documents Directory:"), m_docsDirText,
           m_docsDirButton);
    return sizer;
}

void WizardBase::BuildLogPage(const wxString& label, const wxFont* labelFont, int labelFlags)
{
    wxWizardPageSimple* page = AddPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_logLabel = velt::wizard::NewPageText(page, label);
    if (labelFont != nullptr)
        m_logLabel->SetFont(*labelFont);
    sizer->Add(m_logLabel, 0, labelFlags, Border);

    // The button row is kept in a member so that a derived class can add to it, as the check
    // wizard does with "Fix".
    m_logButtons = velt::wizard::AddLogControls(page, sizer, m_logView, m_logStep, m_logProgress,
                                                m_saveLogButton);
    velt::wizard::FinishPage(page, sizer);
}

// Needs the complete page list and the directory controls: a page added afterwards would not be
// linked, and the Bind calls below dereference both choose buttons.
void WizardBase::ConnectPages()
{
    Centre(wxBOTH);
    velt::wizard::ChainPages(m_wizardPages);

    Bind(wxEVT_WIZARD_PAGE_CHANGING, &WizardBase::OnWizardPageChanging, this);
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &WizardBase::OnWizardPageShown, this);
    m_installDirButton->Bind(wxEVT_BUTTON, &WizardBase::OnChooseInstallDir, this);
    m_docsDirButton->Bind(wxEVT_BUTTON, &WizardBase::OnChooseDocumentsDir, this);
}

// Called once all pages are built, since it measures them and takes references to the log
// controls.
void WizardBase::SetUpBehaviour(InstallFlags flags, wxWizardPageSimple* directoriesPage,
                                wxWizardPageSimple* logPage,
                                const velt::wizard::DirectoryPageTexts& texts,
                                std::string logFileName)
{
    m_flags = flags;
    m_directoriesPage = directoriesPage;
    m_logPage = logPage;
    // Only the address is stored, so the texts must outlive the wizard; an object with static
    // lifetime does, a temporary would not.
    m_texts = &texts;
    velt::wizard::SizePageArea(*this, m_wizardPages, m_directoriesPage);
    m_logRun = std::make_unique<velt::wizard::LogPageRun>(
        *this,
        velt::wizard::LogPageControls{*m_logView, *m_logStep, *m_logProgress, *m_saveLogButton},
        std::move(logFileName));
}

void WizardBase::OnWizardPageChanging(wxWizardEvent& event)
{
    // Only a forward move off the directories page is checked; the event names the page being
    // left, not the one to come.
    if (event.GetPage() != m_directoriesPage || !event.GetDirection())
        return;

    // Without an answer, as when the check throws, the move is vetoed.
    bool mayLeave = false;
    velt::wizard::RunReportingFailure([&] { mayLeave = MayLeaveDirectoriesPage(); });
    if (!mayLeave)
        event.Veto();
}

// In the check wizard the directories page has no predecessor, so detection is deferred; in the
// uninstall wizard the welcome page comes before it, so detection runs at once. The deferred call
// has its own RunReportingFailure because it runs after this handler has returned. GetPrev relies
// on ChainPages having linked the pages.
void WizardBase::OnWizardPageShown(wxWizardEvent& event)
{
    if (event.GetPage() == m_directoriesPage)
    {
        // A first page is shown before the wizard's window is on screen. Detection, which may
        // tell the user that a directory was not found, then waits for the window, so its boxes
        // stand over the wizard.
        if (m_directoriesPage->GetPrev() == nullptr)
            CallAfter([this] { velt::wizard::RunReportingFailure([this] { DetectDirectories(); }); });
        else
            velt::wizard::RunReportingFailure([this] { DetectDirectories(); });
    }
    else if (event.GetPage() == m_logPage)
        velt::wizard::RunReportingFailure([this] { RunLogPage(); });
}

void WizardBase::OnChooseInstallDir(wxCommandEvent&)
{
    velt::wizard::RunReportingFailure(
        [&] { velt::wizard::ChooseInstallDir(*this, *m_installDirText, *m_texts); });
}

void WizardBase::OnChooseDocumentsDir(wxCommandEvent&)
{
    velt::wizard::RunReportingFailure(
        [&] { velt::wizard::ChooseDocumentsDir(*this, *m_docsDirText, *m_texts); });
}

bool WizardBase::MayLeaveDirectoriesPage()
{
    return velt::wizard::ConfirmGameDirectories(*this, *m_installDirText, *m_docsDirText, *m_texts,
                                                m_flags);
}

// On a machine that fails the check the fields are left untouched.
void WizardBase::DetectDirectories()
{
    if (velt::wizard::CheckWindowsMachine())
        FillDetectedDirectories();
}

void WizardBase::FillDetectedDirectories()
{
    velt::wizard::DetectGameDirectories(*m_installDirText, *m_docsDirText, *m_texts,
                                        m_presetDirectories);
}

// The job owns the work and a copy of the log file's path, so it does not depend on the caller's
// arguments or on later changes to the member. An exception from the work is passed on after the
// log has been written; its text is not added here, so work that wants it in the log must write it
// there before throwing.
void WizardBase::StartRun(Work work, std::function<void()> finished)
{
    m_logRun->Start(
        [work = std::move(work), logFile = m_logFile](InstallLog& log) {
            const auto keepLogInFile = [&] {
                if (!logFile.empty())
                    WriteLogFile(logFile, log);
            };
            try
            {
                work(log);
            }
            catch (const std::exception&)
            {
                keepLogInFile();
                throw;
            }
            // Kept out of the try so that a failed write here does not lead to a second attempt in
            // the handler above.
            keepLogInFile();
        },
        std::move(finished), m_logFile.empty() ? LogDocument::NotKept : LogDocument::Kept);
}

// Valid only after SetUpBehaviour, which creates the log run.
bool WizardBase::IsRunning() const
{
    return m_logRun->IsRunning();
}

// Reads the control at each call, so it returns what the field holds at that moment. Controls
// belong to the window's thread: fetch the path before starting a run and give the work a copy.
std::filesystem::path WizardBase::InstallDirFromField() const
{
    return velt::wizard::PathFromField(m_installDirText->GetValue());
}

std::filesystem::path WizardBase::DocumentsDirFromField() const
{
    return velt::wizard::PathFromField(m_docsDirText->GetValue());
}
