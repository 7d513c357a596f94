// The file chooser of "Save Log...", as the log pages of every wizard open it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <wx/filedlg.h>

#include <velt/Installer.h>

#include "WizardDriver.h"

// The file chooser of "Save Log...": it must propose `fileName` in `directory` for saving, with
// a question before an existing file is overwritten. It is answered with `choice`, or
// cancelled when there is none.
class ExpectSaveChooser : public wxExpectModalBase<wxFileDialog, ExpectSaveChooser>
{
public:
    ExpectSaveChooser(const wxWindow* parent, std::string fileName, std::filesystem::path directory,
                      std::optional<std::filesystem::path> choice)
        : m_parent(parent),
          m_fileName(std::move(fileName)),
          m_directory(std::move(directory)),
          m_choice(std::move(choice))
    {
    }

protected:
    int OnInvoked(wxFileDialog* chooser) const override
    {
        EXPECT_EQ(chooser->GetParent(), m_parent);
        EXPECT_EQ(chooser->GetFilename().utf8_string(), m_fileName);
        std::error_code notThere;
        EXPECT_TRUE(std::filesystem::equivalent(PathFromText(chooser->GetDirectory().utf8_string()),
                                   m_directory, notThere))
            << chooser->GetDirectory().utf8_string();
        const long style = chooser->GetWindowStyle();
        EXPECT_EQ(style & (wxFD_SAVE | wxFD_OVERWRITE_PROMPT), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (!m_choice)
            return wxID_CANCEL;
        // The native chooser takes in the folder of the pick in its own time.
        chooser->SetPath(wxString::FromUTF8(PathText(*m_choice)));
        DispatchUntil([&] { return !chooser->GetPath().empty(); });
        return wxID_OK;
    }

private:
    const wxWindow* m_parent;
    std::string m_fileName;
    std::filesystem::path m_directory;
    std::optional<std::filesystem::path> m_choice;
};

