// Modal dialogs in the application tests are answered through the toolkit's testing hook.
// Its failures become GoogleTest failures, and a dialog that no expectation answers is closed
// at once (Cancel) instead of waiting for a user who is not there.
#pragma once

#include <gtest/gtest.h>

#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

class GTestModalHook : public wxTestingModalHook
{
public:
    GTestModalHook(const char* file, int line, const char* function)
        : wxTestingModalHook(file, line, function), m_file(file), m_line(line)
    {
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        const int answer = wxTestingModalHook::Enter(dialog);
        return answer != wxID_NONE ? answer : wxID_CANCEL;
    }

    void ReportFailure(const wxString& message) override
    {
        ADD_FAILURE_AT(m_file, m_line) << message.utf8_string();
    }

private:
    const char* m_file;
    int m_line;
};
