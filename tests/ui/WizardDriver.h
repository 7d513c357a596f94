// Running the real wizards in the test program: their modal dialogs are answered through the
// toolkit's testing hook, and they are driven through their own Back, Next and "Choose..."
// buttons, so every page change goes through the toolkit's own navigation and events.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/wizard.h>

#include "support/ModalHook.h"
#include "support/LogCapture.h"

class LogView;

// A message box with its caption, text and style (as the dialog holds it, after the toolkit
// added its implicit OK button and icon), answered with `answer`. A question box must also have
// the given parent; a box without a parent is checked for nothing else.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox>
{
public:
    ExpectBox(std::string caption, std::string message, long style, int answer,
              const wxWindow* parent = nullptr);

protected:
    int OnInvoked(wxMessageDialog* box) const override;
    wxString GetDefaultDescription() const override;

private:
    std::string m_caption;
    std::string m_message;
    long m_style;
    int m_answer;
    const wxWindow* m_parent;
};

// A directory chooser with the given prompt, parented to the wizard, that must not change the
// working directory. It is answered with the directory, or cancelled when there is none.
class ExpectChooser : public wxExpectModalBase<wxDirDialog, ExpectChooser>
{
public:
    ExpectChooser(std::string prompt, const wxWindow* parent,
                  std::optional<std::filesystem::path> choice);

protected:
    int OnInvoked(wxDirDialog* chooser) const override;

private:
    std::string m_prompt;
    const wxWindow* m_parent;
    std::optional<std::filesystem::path> m_choice;
};

// Starts a wizard as the application does, with RunWizard on its first page. Its modal loop is
// answered at once, so the wizard stays open on the first page, and it is then shown modeless
// for the test to drive.
void StartWizard(wxWizard& wizard, wxWizardPage* firstPage);

// Clicks a button the user could click: it must be enabled.
void Click(wxWindow& button);
// Next and Back, as a user clicks them: a click that starts a run on the log page returns once
// the run is over and the wizard's buttons are back.
void ClickNext(wxWizard& wizard);
void ClickBack(wxWizard& wizard);
// Handles the program's events, as its event loop would, until a run that keeps the wizard's
// buttons disabled is over.
void WaitForRunEnd(wxWizard& wizard);
// Handles the program's events until `reached` holds.
void DispatchUntil(const std::function<bool()>& reached);
wxWindow& WizardButton(wxWizard& wizard, wxWindowID id);
wxString NextButtonLabel(wxWizard& wizard);
bool BackButtonEnabled(wxWizard& wizard);

// The documents the view received, one after another.
std::string PageSource(const LogView& view);
// The lines of the log documents appended to the view after it held `before`.
std::vector<LogLine> LogLinesAfter(const LogView& view, const std::string& before);
// How many log documents were appended after `before`.
int LogDocumentsAfter(const LogView& view, const std::string& before);
