#include "journal/RunJournal.h"

#include <string>
#include <system_error>
#include <utility>

#include "platform/ChecksPlatform.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

// A place whose status query is refused (a name too long, a folder without permission) holds
// no journal that could be read or written; the run's own steps report such a place.
bool Exists(const fs::path& entry)
{
    std::error_code refused;
    return fs::exists(fs::symlink_status(entry, refused));
}

bool IsFolder(const fs::path& entry)
{
    std::error_code refused;
    return fs::is_directory(fs::status(entry, refused));
}

void PutRightInterruptedRun(const fs::path& file, InstallLog& log)
{
    ChangeJournal journal = ChangeJournal::Resume(file);
    if (journal.IsSettling())
    {
        log.Warning("An earlier run of the installer was interrupted after it had succeeded; "
                    "removing what it set aside, as its journal \"",
                    LogPath(file), "\" says...");
        journal.FinishSettling(log);
        log.Info("The interrupted run is complete now.");
        return;
    }
    log.Warning("An earlier run of the installer did not finish; putting back what it "
                "changed, as its journal \"",
                LogPath(file), "\" says...");
    if (!journal.TakeBack(log))
        throw InstallError("Unable to put back everything an interrupted run changed");
    log.Info("Everything the interrupted run changed is put back.");
}

} // namespace

void RefuseWhileGameRuns(InstallFlags flags, InstallLog& log)
{
    if (!velt::platform::Checks().IsGameRunning())
        return;
    if (Simulating(flags))
    {
        log.Warning("The Sims 4 is running. Close the game before a real run.");
        return;
    }
    log.Error("The Sims 4 is running and holds VELT's files open. Close the game, then run "
              "the installer again. Nothing was changed.");
    throw RunRefused("The Sims 4 is running");
}

RunJournal::RunJournal(fs::path installDir, fs::path documentsDir, InstallFlags flags,
                       Procedure procedure)
    : m_installDir(std::move(installDir)), m_documentsDir(std::move(documentsDir)),
      m_flags(flags), m_procedure(procedure)
{
}

std::vector<fs::path> RunJournal::JournalPlaces() const
{
    // Beside the targets: the documents folder holds two of them and the options file, the
    // game's executable folder the third. The package folder serves a run whose targets do
    // not exist yet, and it is where the player starts the next run from.
    std::vector<fs::path> places{m_documentsDir, m_installDir / GameBinDir, PackageDir()};
    for (fs::path& place : places)
        if (!place.has_filename() && place.has_parent_path())
            place = place.parent_path();
    return places;
}

void RunJournal::Begin(InstallLog& log)
{
    const std::vector<fs::path> places = JournalPlaces();
    for (const fs::path& place : places)
    {
        const fs::path file = place / JournalFileName;
        if (!Exists(file))
            continue;
        if (Simulating(m_flags))
            log.Warning("An earlier run of the installer did not finish; its journal \"",
                        LogPath(file), "\" says what a real run puts back first.");
        else
            PutRightInterruptedRun(file, log);
    }
    if (Simulating(m_flags))
        return;

    fs::path home = places.back();
    for (const fs::path& place : places)
    {
        if (IsFolder(place))
        {
            home = place;
            break;
        }
    }
    m_journal.emplace(home / JournalFileName);
    m_current.emplace(&*m_journal);
}

void RunJournal::Settle(InstallLog& log)
{
    if (m_journal)
        m_journal->Settle(log);
}

void RunJournal::TakeBack(InstallLog& log)
{
    if (!m_journal || !m_journal->HasChanges())
        return;
    m_current.reset();
    if (m_journal->TakeBack(log))
    {
        log.Info(m_procedure == Procedure::Installation
                     ? "Everything is as it was before the installation."
                     : "Everything is as it was before the uninstallation.");
    }
    else
    {
        log.Warning("Not everything could be put back: the errors above say where it is now. "
                    "The next run of the installer tries again.");
    }
}

} // namespace velt::detail
