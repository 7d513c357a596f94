// The VELT install library: everything that inspects the machine and changes files.
// It has no user interface of its own; it reports only into an InstallLog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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
// A path as it enters a log line: its UTF-8 text with every sequence that is not valid UTF-8
// replaced by U+FFFD, and escaped as HTML text, so a file name never reads as markup.
std::string LogPath(const std::filesystem::path& path);
// Plain text, such as an exception's message, as it enters a log line: valid UTF-8 and escaped
// as HTML text, so it never reads as markup.
std::string LogText(std::string_view text);

// ---------------------------------------------------------------------------------------------
// The installation log.
//
// The engine writes whole lines into an InstallLog; the log composes the HTML document (the
// opening markup, one fragment per line, the closing markup) and hands each line to a sink,
// which shows, prints or keeps it. The engine never knows where its lines go.

enum class LogStyle
{
    Info,
    Warning,
    Error,
    Note,
};

// Room set aside for a log's text per unit of progress: a moved file writes a line of about
// this size. Memory that is reserved but not written costs nothing; growing a text of
// megabytes step by step copies it and touches fresh memory each time.
inline constexpr std::size_t LogBytesPerProgressUnit = 512;
// No more is set aside at once, however large the total.
inline constexpr std::size_t LogReserveLimit = std::size_t{64} << 20;

// The markup written before and after a line's text in each style.
std::string_view LogLineOpening(LogStyle style);
std::string_view LogLineClosing(LogStyle style);
inline constexpr std::string_view LogDocumentOpening = "<html><body>\n";
inline constexpr std::string_view LogDocumentClosing = "</body></html>\n";

// Where a log's lines go. Called on the thread that writes the log.
class LogSink
{
public:
    virtual ~LogSink() = default;

    // The document's opening markup has been written.
    virtual void Opened() {}
    // One line: its style, its text as the engine wrote it, and the HTML fragment (opening
    // markup, text, closing markup) that stands for it in the document.
    virtual void Line(LogStyle style, const std::string& text, const std::string& fragment) = 0;
    // The run's progress: `done` of `total` units of work (total 0: not known yet).
    virtual void Progress(std::size_t /*done*/, std::size_t /*total*/) {}
    // The closing markup has been written; the document is complete.
    virtual void Closed() {}
};

// Whether a log keeps its whole document for Document(). A log whose lines a view keeps, or
// that no one reads back, need not hold a second copy of every line of a run.
enum class LogDocument
{
    Kept,
    NotKept,
};

class InstallLog
{
public:
    explicit InstallLog(LogSink& sink, LogDocument document = LogDocument::Kept);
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
        std::string text;
        (AppendPart(text, parts), ...);
        return text;
    }

    // Progress of the run, for a sink that shows it. The total is set once the work is known
    // (the package's entries counted); each unit of work done advances it by one.
    void SetProgressTotal(std::size_t total);
    void AdvanceProgress(std::size_t units = 1);
    // The units done so far, so the last step of a run can complete the total.
    std::size_t ProgressDone() const { return m_progressDone; }

    // The HTML document so far, in UTF-8: the bytes the view receives. Empty for a log that
    // does not keep it.
    const std::string& Document() const { return m_document; }
    bool KeepsDocument() const { return m_keepsDocument; }

private:
    // A part as a stream would write it. Text, by far the most common part (a run writes a
    // line or more for each file it moves), is appended as it is, without a stream.
    template <typename Part>
    static void AppendPart(std::string& text, const Part& part)
    {
        if constexpr (std::is_convertible_v<const Part&, std::string_view>)
        {
            text += std::string_view(part);
        }
        else if constexpr (std::is_integral_v<Part> && !std::is_same_v<Part, bool> &&
                           !std::is_same_v<Part, char> && !std::is_same_v<Part, signed char> &&
                           !std::is_same_v<Part, unsigned char>)
        {
            text += std::to_string(part);
        }
        else
        {
            std::ostringstream stream;
            stream << part;
            text += stream.str();
        }
    }

    void Write(LogStyle style, const std::string& text);

    LogSink* m_sink;
    bool m_keepsDocument;
    std::string m_document;
    std::size_t m_progressDone = 0;
    std::size_t m_progressTotal = 0;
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

// Where the game's installation directory may also be: the game's folder in each Steam
// library the system knows (none on Windows, where the registry names it).
std::optional<std::filesystem::path> SearchSteamLibrariesForInstallDir();

// The Windows machine the engine inspects: Windows itself, or under Wine a prefix, which may be
// missing altogether.
struct WindowsMachineSearch
{
    bool found = true;
    // Each place looked at, as a line for the user: a folder, or what a variable held.
    std::vector<std::string> placesLooked;
};
WindowsMachineSearch FindWindowsMachine();

// A directory as the user types it. Where Windows is a Wine prefix, a path with one of the
// prefix's drive letters ("C:\Program Files\...", as the game's launcher shows it) is mapped
// into the prefix; any other text is the path unchanged.
std::filesystem::path PathFromUserText(std::string_view utf8);

// The folder the VELT package is taken from: the one the application settled on with
// SetPackageDir, else the directory the tool was started in. Its entries are looked at afresh
// each time they are needed, so every step sees the folder as it is then.
std::filesystem::path PackageDir();
// Settles the package folder for the rest of the process (made absolute); nothing goes back to
// the working directory.
void SetPackageDir(const std::optional<std::filesystem::path>& dir);
// True when the folder holds all three entries of a VELT package: d3d11.dll, VELT and
// VELT Mod, of whatever kind.
bool HoldsPackage(const std::filesystem::path& dir);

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
// True while The Sims 4 runs. The game then holds VELT's files open, and they can be neither
// replaced nor removed.
bool IsGameRunning();
// True while another run of the installer works on these directories: a run started now would
// be refused.
bool IsAnotherRunWorking(const std::filesystem::path& installDir,
                         const std::filesystem::path& documentsDir);

// True when an installation that was interrupted after its changes were prepared waits in
// these directories: the next installation finishes it, with or without the package.
bool IsInstallationToFinish(const std::filesystem::path& installDir,
                            const std::filesystem::path& documentsDir);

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

// Looks at VELT in the two directories and at everything on the machine that keeps it from
// showing up in the game, and writes one line for each finding: an Info for what is fine, a
// Warning that says what to do for a problem. Ends with a summary line. Changes nothing on
// disk. Returns the number of problems found, 0 when VELT is installed and ready.
std::size_t CheckInstallation(const std::filesystem::path& installDir,
                              const std::filesystem::path& documentsDir, InstallLog& log);

// How a run ended, for callers that must tell it apart (a script's exit status).
enum class RunOutcome
{
    // The run went to its end; the log holds its completion line.
    Completed,
    // The run failed; the log holds its failure report.
    Failed,
    // A check refused the run before anything changed (the game running, a refused package).
    Refused,
};

// InstallMod and UninstallMod, telling how the run ended. RunUninstall reports a failure in
// the log and returns Failed where UninstallMod lets the exception pass.
RunOutcome RunInstall(const std::filesystem::path& installDir,
                      const std::filesystem::path& documentsDir, InstallFlags flags,
                      InstallLog& log);
RunOutcome RunUninstall(const std::filesystem::path& installDir,
                        const std::filesystem::path& documentsDir, InstallFlags flags,
                        InstallLog& log);

// The number of findings of CheckInstallation that FixInstallation can fix: the game's settings
// in Options.ini that keep VELT from working, a Corvane.ini that does not name the game's
// directory, an interrupted run left unfinished. Changes nothing.
std::size_t CountFixableFindings(const std::filesystem::path& installDir,
                                 const std::filesystem::path& documentsDir);

struct FixResult
{
    // Completed when the fix went to its end (whatever the check after it found), Refused when
    // it was stopped before any change (the game running, another run working), Failed when
    // it failed and was taken back.
    RunOutcome outcome = RunOutcome::Completed;
    // The problems the check after the fix still finds (what no fix can mend: a missing part,
    // Wine's load order), each named in the log with what to do.
    std::size_t problemsLeft = 0;
};
// Fixes what CheckInstallation finds that can be fixed, all or nothing, as an installation
// changes the disk (a backup of Options.ini first), then checks the installation again and
// writes the new report into the same log.
FixResult FixInstallation(const std::filesystem::path& installDir,
                          const std::filesystem::path& documentsDir, InstallFlags flags,
                          InstallLog& log);
