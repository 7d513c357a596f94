/*
 * Asks for a file and writes the log's pieces to it in binary, so that no line ending is
 * translated. Write failures travel as exceptions from WriteLogFile to SaveLog, which shows them
 * in a message box.
 */
#include "SaveLog.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <velt/Installer.h>

#include "DirectoryPage.h"

namespace fs = std::filesystem;

namespace velt::wizard
{

void WriteLogFile(const fs::path& file, const std::vector<std::string_view>& document)
{
    auto failure = [&](int error) {
        return std::runtime_error("The log could not be saved to \"" + PathText(file) +
                                  "\".\n\n" + std::generic_category().message(error));
    };
    // A stream need not set errno when it fails: cleared here, an older value cannot pass for the
    // reason, and a 0 is reported as EIO.
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw failure(errno != 0 ? errno : EIO);
    for (const std::string_view piece : document)
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    // Buffered bytes may leave only now, so a full disk can first show here; the destructor would
    // drop that error.
    out.close();
    if (!out)
        throw failure(errno != 0 ? errno : EIO);
}

// The pieces are views: their text must stay alive and unmoved until this returns, also while the
// dialog is open.
void SaveLog(wxWindow& parent, const std::vector<std::string_view>& document,
             const std::string& fileName)
{
    // Without a working directory to fall back on, the chooser starts where the toolkit likes.
    fs::path packageDir;
    try
    {
        packageDir = PackageDir();
    }
    catch (const fs::filesystem_error&)
    {
    }
    wxFileDialog chooser(&parent, "Save Log", FieldFromPath(packageDir),
                         wxString::FromUTF8(fileName), "HTML files (*.html)|*.html|All files|*",
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    try
    {
        WriteLogFile(PathFromField(chooser.GetPath()), document);
    }
    catch (const std::exception& failure)
    {
        wxMessageBox(wxString::FromUTF8(failure.what()), "Save Log", wxOK | wxICON_ERROR);
    }
}

} // namespace velt::wizard
