// The VELT install library: everything that inspects the machine and changes files.
// It has no user interface of its own; it reports only into an InstallLog.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

class wxHtmlWindow;
class wxString;

// ---------------------------------------------------------------------------------------------
// Flags handed from the application through the wizard to the engine.

using InstallFlags = std::uint32_t;

// Report every change in the log and make none.
inline constexpr InstallFlags Simulate = 1u;
// Allow the edit of the game's Options.ini during installation.
inline constexpr InstallFlags ModifyGameOptions = 4u;

// ---------------------------------------------------------------------------------------------
// The engine's exception type. It adds nothing to its base.

class InstallError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------------------------
// Text helpers. A path enters a log line as its UTF-8 text, and a field's text becomes a path.

std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(std::string_view utf8);

// ---------------------------------------------------------------------------------------------
// The installation log: an HTML document written into a wxHtmlWindow.
//
// The document (opening markup, one fragment per line, closing markup) is handed to the view in
// a single AppendToPage when the log is destroyed: the view parses and lays out its whole page
// on every append, so appending fragment by fragment grows quadratically with the log and
// freezes the wizard on a large package.

class InstallLog
{
public:
    explicit InstallLog(wxHtmlWindow* view);
    ~InstallLog();

    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    void Info(const std::string& text);
    void Warning(const std::string& text);
    void Error(const std::string& text);
    void Note(const std::string& text);

    // Composing forms: the parts are streamed one after another, nothing between them.
    template <typename... Parts>
    void Info(const Parts&... parts) { Info(Compose(parts...)); }
    template <typename... Parts>
    void Warning(const Parts&... parts) { Warning(Compose(parts...)); }
    template <typename... Parts>
    void Error(const Parts&... parts) { Error(Compose(parts...)); }
    template <typename... Parts>
    void Note(const Parts&... parts) { Note(Compose(parts...)); }

    template <typename... Parts>
    static std::string Compose(const Parts&... parts)
    {
        std::ostringstream stream;
        (stream << ... << parts);
        return stream.str();
    }

private:
    void Write(std::string_view before, const std::string& text, std::string_view after);
    void Append(std::string_view fragment);

    wxHtmlWindow* m_view;
    // The fragments converted for the view, in the order they were written.
    std::unique_ptr<wxString> m_document;
};

// ---------------------------------------------------------------------------------------------
// Game locations.

// Locations of the game relative to a drive root, searched in this order.
extern const std::array<std::filesystem::path, 4> GameInstallCandidates;
// The folder of the game's executable, relative to the installation directory; it ends with a
// separator.
extern const std::filesystem::path GameBinDir;
extern const std::filesystem::path GameExecutable;
// Entries that a game documents directory holds.
extern const std::array<std::filesystem::path, 2> GameDocumentsMarkers;
extern const std::filesystem::path ProxyLibraryName;
extern const std::filesystem::path ModFolderName;
extern const std::filesystem::path DocumentsFolderName;

std::optional<std::filesystem::path> FindGameInstallDir();
std::optional<std::filesystem::path> FindGameDocumentsDir();
bool IsValidGameInstallDir(const std::filesystem::path& dir);
bool IsValidGameDocumentsDir(const std::filesystem::path& dir);

std::optional<std::filesystem::path> ReadInstallDirFromRegistry();
std::optional<std::filesystem::path> SearchDrivesForInstallDir();
const std::filesystem::path& GetUserDocumentsDir();

// ---------------------------------------------------------------------------------------------
// File operations. Each announces itself in the log and honours Simulate.

void BackupFile(const std::filesystem::path& file, InstallFlags flags, InstallLog& log);
void MoveEntry(const std::filesystem::path& source, const std::filesystem::path& target,
               InstallFlags flags, InstallLog& log);
void MoveEntries(const std::filesystem::path& sourceDir, const std::filesystem::path& targetDir,
                 const std::filesystem::path& name, InstallFlags flags, InstallLog& log);
void DeleteEntry(const std::filesystem::path& entry, InstallFlags flags, InstallLog& log);

// ---------------------------------------------------------------------------------------------
// System checks.

bool CheckD3D11Support();
bool TestLoadLibrary(InstallLog& log, const std::filesystem::path& library);
bool CheckRequisiteLibraries(const std::filesystem::path& installDir, InstallLog& log);

// ---------------------------------------------------------------------------------------------
// Settings files and download unblocking.

void WriteCorvaneSettings(const std::filesystem::path& documentsFolder,
                          const std::filesystem::path& installDir, InstallFlags flags,
                          InstallLog& log);
bool EditGameOptionsFile(const std::filesystem::path& optionsFile, InstallFlags flags,
                         InstallLog& log);
bool UnblockFile(const std::filesystem::path& file, InstallFlags flags, InstallLog& log);

// ---------------------------------------------------------------------------------------------
// The two procedures.

void InstallMod(const std::filesystem::path& installDir, const std::filesystem::path& documentsDir,
                InstallFlags flags, InstallLog& log);
void UninstallMod(const std::filesystem::path& installDir,
                  const std::filesystem::path& documentsDir, InstallFlags flags, InstallLog& log);
