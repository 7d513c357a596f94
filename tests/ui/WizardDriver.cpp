#include "WizardDriver.h"

#include <chrono>
#include <memory>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/button.h>
#include <wx/evtloop.h>

#include <velt/Installer.h>

#include "LogView.h"

namespace fs = std::filesystem;

namespace
{

// A wizard's modal loop, answered as soon as it would start.
class ExpectModalLoop : public wxExpectModalBase<wxWizard, ExpectModalLoop>
{
protected:
    int OnInvoked(wxWizard*) const override { return wxID_CANCEL; }
};

// The toolkit's assertions fail the test that triggers them instead of opening a dialog.
void FailOnToolkitAssertion(const wxString& file, int line, const wxString& function,
                            const wxString& condition, const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "toolkit assertion in " << function.utf8_string() << ": "
        << condition.utf8_string() << " " << message.utf8_string();
}

// Guards every test of the program: the toolkit's assertions fail the test, and a modal dialog
// that no expectation of the test answers fails it too and is cancelled at once, instead of
// waiting for a user who is not there.
class WizardTestGuards : public testing::Environment
{
public:
    void SetUp() override
    {
        wxSetAssertHandler(FailOnToolkitAssertion);
        m_unexpectedDialogs.emplace(__FILE__, __LINE__, "a test outside its expected dialogs");
    }
    void TearDown() override { m_unexpectedDialogs.reset(); }

private:
    std::optional<GTestModalHook> m_unexpectedDialogs;
};

[[maybe_unused]] const testing::Environment* const wizardTestGuards =
    testing::AddGlobalTestEnvironment(new WizardTestGuards);

} // namespace

wxWindow& WizardButton(wxWizard& wizard, wxWindowID id)
{
    wxWindow* button = wizard.FindWindow(id);
    if (button == nullptr)
        throw std::logic_error("the wizard has no such button");
    return *button;
}

ExpectBox::ExpectBox(std::string caption, std::string message, long style, int answer,
                     const wxWindow* parent)
    : m_caption(std::move(caption)),
      m_message(std::move(message)),
      m_style(style),
      m_answer(answer),
      m_parent(parent)
{
}

int ExpectBox::OnInvoked(wxMessageDialog* box) const
{
    EXPECT_EQ(box->GetCaption().utf8_string(), m_caption);
    EXPECT_EQ(box->GetMessage().utf8_string(), m_message);
    EXPECT_EQ(box->GetMessageDialogStyle(), m_style) << "box \"" << m_caption << "\"";
    if (m_parent != nullptr)
    {
        EXPECT_EQ(box->GetParent(), m_parent) << "box \"" << m_caption << "\"";
    }
    return m_answer;
}

wxString ExpectBox::GetDefaultDescription() const
{
    return wxString::FromUTF8("message box \"" + m_caption + "\"");
}

ExpectChooser::ExpectChooser(std::string prompt, const wxWindow* parent,
                             std::optional<fs::path> choice)
    : m_prompt(std::move(prompt)), m_parent(parent), m_choice(std::move(choice))
{
}

int ExpectChooser::OnInvoked(wxDirDialog* chooser) const
{
    EXPECT_EQ(chooser->GetMessage().utf8_string(), m_prompt);
    EXPECT_EQ(chooser->GetParent(), m_parent);
    EXPECT_EQ(chooser->GetWindowStyle() & wxDD_CHANGE_DIR, 0);
    if (!m_choice)
        return wxID_CANCEL;
    // What the user's pick leaves in the chooser: the toolkit's own record of the path.
    chooser->wxDirDialogBase::SetPath(wxString::FromUTF8(PathText(*m_choice)));
    return wxID_OK;
}

void StartWizard(wxWizard& wizard, wxWizardPage* firstPage)
{
    wxTEST_DIALOG(wizard.RunWizard(firstPage), ExpectModalLoop());
    wizard.Show();
}

void Click(wxWindow& button)
{
    ASSERT_TRUE(button.IsEnabled()) << "the button " << button.GetLabel().utf8_string()
                                    << " cannot be clicked";
    wxCommandEvent click(wxEVT_BUTTON, button.GetId());
    click.SetEventObject(&button);
    button.GetEventHandler()->ProcessEvent(click);
}

void ClickNext(wxWizard& wizard)
{
    Click(WizardButton(wizard, wxID_FORWARD));
    WaitForRunEnd(wizard);
}

void ClickBack(wxWizard& wizard)
{
    Click(WizardButton(wizard, wxID_BACKWARD));
    WaitForRunEnd(wizard);
}

void WaitForRunEnd(wxWizard& wizard)
{
    const wxWindow& cancel = WizardButton(wizard, wxID_CANCEL);
    DispatchUntil([&] { return cancel.IsEnabled(); });
}

void DispatchUntil(const std::function<bool()>& reached)
{
    if (reached())
        return;
    // The tests run outside the toolkit's main loop; a loop of their own takes the run's
    // events while they wait.
    std::unique_ptr<wxEventLoopBase> ownLoop;
    std::optional<wxEventLoopActivator> activation;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr)
    {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        activation.emplace(ownLoop.get());
        loop = ownLoop.get();
    }
    // Only a safety net against a run that never ends, far beyond any run of the tests.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!reached())
    {
        if (std::chrono::steady_clock::now() > giveUp)
        {
            ADD_FAILURE() << "the awaited state never came";
            return;
        }
        loop->DispatchTimeout(50);
        wxTheApp->ProcessPendingEvents();
    }
}

wxString NextButtonLabel(wxWizard& wizard) { return WizardButton(wizard, wxID_FORWARD).GetLabel(); }
bool BackButtonEnabled(wxWizard& wizard) { return WizardButton(wizard, wxID_BACKWARD).IsEnabled(); }

std::string PageSource(const LogView& view) { return view.Source(); }

std::vector<LogLine> LogLinesAfter(const LogView& view, const std::string& before)
{
    const std::string source = PageSource(view);
    if (source.compare(0, before.size(), before) != 0)
    {
        ADD_FAILURE() << "the view lost what it held before: " << source;
        return {};
    }
    return ParseLogSource(source.substr(before.size()));
}

int LogDocumentsAfter(const LogView& view, const std::string& before)
{
    const std::string source = PageSource(view);
    const std::string opening = "<html><body>\n";
    int documents = 0;
    for (auto at = source.find(opening, before.size()); at != std::string::npos;
         at = source.find(opening, at + opening.size()))
        ++documents;
    return documents;
}
