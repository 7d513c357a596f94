/*
 * Keeps runs on the same game folders from overlapping and undoes or completes what an interrupted
 * run left before a new one starts. Begin drives it: it takes the lock, hands each journal found
 * beside the targets to PutRight, and then opens this run's own journal, which the file operations
 * record into. PutRight checks a found journal in full before acting on it, and refuses the run by
 * throwing RunRefused when it can't. Afterwards the caller ends the run with Settle or TakeBack,
 * both of which do nothing unless Begin got as far as opening the journal.
 */
#include "journal/RunJournal.h"

#include <string>
#include <system_error>
#include <utility>

#include "checks/RunRefused.h"
#include "files/EntryKinds.h"
#include "files/FileChanges.h"
#include "platform/testing/ChangeGate.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

// A place whose status query is refused (a name too long, a folder without permission) holds
// no journal that could be read or written; the run's own steps report such a place.
bool IsFolder(const fs::path& entry)
{
    std::error_code refused;
    // The error_code overload doesn't throw; a refused query gives a status that is no directory,
    // so the answer is false. As status follows links, a link to a folder counts as a folder.
    return fs::is_directory(fs::status(entry, refused));
}

std::string Quoted(const fs::path& path) { return "\"" + LogPath(path) + "\""; }

std::string KindText(EntryKind kind)
{
    switch (kind)
    {
    case EntryKind::Directory: return "a folder";
    case EntryKind::Link: return "a link";
    default: return "something that is not a file";
    }
}

// The first name beside the journal that names nothing: "<journal>.rejected", then ".1", ...
fs::path RejectedName(const fs::path& file)
{
    fs::path candidate = file;
    candidate += ".rejected";
    for (unsigned number = 1; EntryExists(candidate); ++number)
    {
        // Starts again from the journal's name each round, so the numbers replace one another
        // instead of piling up. With ".rejected" and ".rejected.1" both taken, the loop ends on
        // ".rejected.2".
        candidate = file;
        candidate += ".rejected." + std::to_string(number);
    }
    return candidate;
}

// Counts the changes to the disk that pass while it lives (the journal's own lines aside), and
// lets each on to the gate that was in place.
class ChangeCounter : public platform::ChangeGate
{
public:
    std::size_t Count() const { return m_count; }

    void BeforeChange(platform::ChangeKind kind, const fs::path& entry,
                      const fs::path& second) override
    {
        // The earlier gate goes first: if it throws to stop a change, that change is not counted.
        m_next.BeforeChange(kind, entry, second);
        if (kind != platform::ChangeKind::Journal)
            ++m_count;
    }

private:
    // Must stay declared above m_override. Members are initialised in this order, so the gate in
    // place is fetched before this counter takes over; the other way round, the counter would
    // forward to itself.
    platform::ChangeGate& m_next = platform::Gate();
    std::size_t m_count = 0;
    platform::ScopedOverride<platform::ChangeGate> m_override{*this};
};

// Has no full stop because it serves both as the exception's text and as the start of a longer log
// line.
constexpr const char* AnotherRun = "Another run of the installer is working on these folders";

} // namespace

RunJournal::RunJournal(fs::path packageDir, fs::path installDir, fs::path documentsDir,
                       InstallFlags flags, Procedure procedure)
    : m_packageDir(std::move(packageDir)), m_installDir(std::move(installDir)),
      m_documentsDir(std::move(documentsDir)), m_flags(flags), m_procedure(procedure)
{
}

RunPlaces RunJournal::Places() const
{
    // Becomes the heading of this run's own journal, which a later run's PutRight compares with
    // its own directories.
    return {m_procedure, m_packageDir, m_installDir, m_documentsDir};
}

std::optional<fs::path> RunJournal::JournalHome() const
{
    // Documents first, the executable folder only as a fallback. Relative paths are passed over,
    // as they would move with the working directory. Begin and IsAnotherRunWorking both go through
    // here, so they ask about the same lock file.
    for (const fs::path& place : {m_documentsDir, m_installDir / GameBinDir})
        if (!place.empty() && place.is_absolute() && IsFolder(place))
            return NormalPath(place);
    return std::nullopt;
}

// The order matters: the lock comes before any journal is read, so that a run still at work is not
// mistaken for an interrupted one, and old journals are dealt with before the new one is opened
// under the same name.
void RunJournal::Begin(InstallLog& log)
{
    const std::optional<fs::path> home = JournalHome();
    if (home && Simulating(m_flags))
    {
        // A simulation changes nothing, not even a lock file: it only asks whether a run holds
        // the lock now.
        if (platform::IsRunLockHeld(*home / LockFileName))
        {
            log.Error(AnotherRun, ". Wait until it has finished, then run the installer "
                      "again. Nothing was changed.");
            throw RunRefused(AnotherRun);
        }
    }
    else if (home)
    {
        try
        {
            // Held in a member so that it outlasts Begin and covers the whole run. It is declared
            // before m_journal, so it is also destroyed after it.
            m_lock = platform::TryLockRun(*home / LockFileName);
            if (!m_lock)
            {
                log.Error(AnotherRun, ". Wait until it has finished, then run the installer "
                          "again. Nothing was changed.");
                throw RunRefused(AnotherRun);
            }
        }
        catch (const fs::filesystem_error& failure)
        {
            log.Error("Unable to take the installer's lock \"",
                      LogPath(*home / LockFileName), "\" (", LogText(failure.what()),
                      "). Make sure the folder is writable, then run the installer again. "
                      "Nothing was changed.");
            throw RunRefused("Unable to take the installer's lock");
        }
    }

    // Beside the targets only: never the package folder or the working directory, which a
    // downloaded archive fills.
    std::vector<fs::path> places;
    // Both folders are looked at, not just the home. If the documents folder was missing during an
    // earlier run, that run's journal lies in the executable folder, even though the home is the
    // documents folder now. SamePath keeps one folder from being handled twice.
    for (const fs::path& place : {m_documentsDir, m_installDir / GameBinDir})
        if (place.is_absolute() && IsFolder(place) &&
            (places.empty() || !SamePath(places.front(), place)))
            places.push_back(NormalPath(place));
    for (const fs::path& place : places)
        if (KindOf(place / JournalFileName) != EntryKind::Missing)
            PutRight(place / JournalFileName, log);
    // From here on a simulation has no m_journal, so Recorder gives null, and Settle and TakeBack
    // do nothing.
    if (Simulating(m_flags))
        return;

    // Checked this late so that a simulation can do without a home. Nothing was skipped on the
    // way: without a home, the list of places above is empty too.
    if (!home)
    {
        log.Error("Neither \"", LogPath(m_documentsDir), "\" nor \"",
                  LogPath(m_installDir / GameBinDir),
                  "\" is a folder, so the installer has nowhere to keep its journal. Check the "
                  "game's directories, then run the installer again. Nothing was changed.");
        throw RunRefused("No folder to keep the installer's journal in");
    }
    const fs::path file = *home / JournalFileName;
    // Asked afresh, since PutRight may have just dealt with an entry of this name. Whatever is
    // still there stops the run instead of having a new journal opened over it.
    if (const EntryKind kind = KindOf(file); kind != EntryKind::Missing)
    {
        log.Error("The installer keeps its journal at \"", LogPath(file), "\", but ",
                  KindText(kind), " is there. Move it elsewhere, then run the installer again. "
                  "Nothing was changed.");
        throw RunRefused("The installer's journal cannot be written");
    }
    m_journal.emplace(file, Places());
    // Recovery may have gathered these from two journals. Recording them in the new one keeps them
    // known after the old journals are gone.
    if (!m_leftovers.empty())
        m_journal->InheritLeftovers(m_leftovers);
}

// Both branches throw, and PutRight relies on that: it goes on after its calls without a return.
// Unlike the other problems PutRight finds, this one ends a simulation too.
void RunJournal::Reject(const fs::path& file, const std::string& reason, InstallLog& log)
{
    if (Simulating(m_flags))
    {
        log.Warning("The installer's journal ", Quoted(file), " cannot be used: ", reason,
                    ". A real run keeps it aside and stops.");
        throw RunRefused("The installer's journal cannot be used");
    }
    const fs::path rejected = RejectedName(file);
    // Frees the journal's name, so the next run does not meet the same journal again.
    GatedRename(file, rejected);
    log.Error("The installer's journal ", Quoted(file), " was not acted on: ", reason,
              ". It is kept as ", Quoted(rejected),
              " for a support request. Check that the game's folders hold what you expect, "
              "then run the installer again. Nothing was changed.");
    throw RunRefused("The installer's journal cannot be used");
}

// Returns normally when the journal was dealt with or, in a simulation, once a warning is logged.
// The checks run in a fixed order: kind of entry, readability, directories, each path, package
// folder. Only after the last one is any recorded change acted on.
void RunJournal::PutRight(const fs::path& file, InstallLog& log)
{
    if (const EntryKind kind = KindOf(file); kind != EntryKind::File)
    {
        const std::string text = "The installer keeps its journal at " + Quoted(file) +
                                 ", but " + KindText(kind) +
                                 " is there. Move it elsewhere, then run the installer again.";
        if (Simulating(m_flags))
        {
            log.Warning(text);
            return;
        }
        log.Error(text, " Nothing was changed.");
        throw RunRefused("The installer's journal cannot be read");
    }

    JournalContent content;
    try
    {
        content = JournalFile::Read(file);
    }
    catch (const UnreadableJournal& unreadable)
    {
        Reject(file, std::string("it cannot be read, as ") + unreadable.what(), log);
    }
    // A journal of the first version named no directories: it may only act on this run's.
    RunPlaces recorded = content.places.value_or(RunPlaces{std::nullopt, m_packageDir,
                                                           m_installDir, m_documentsDir});
    // Such a journal is left where it is, not rejected, because it is still good for a run on its
    // own directories. For example, a run on game A with documents D is interrupted, and a run on
    // game B with D then finds its journal in D.
    if (!SamePath(recorded.gameDir, m_installDir) ||
        !SamePath(recorded.documentsDir, m_documentsDir))
    {
        const std::string text =
            "The installer's journal " + Quoted(file) +
            " is from an interrupted run on other directories: the game in " +
            Quoted(recorded.gameDir) + " and its documents in " + Quoted(recorded.documentsDir) +
            ". Run the installer on those directories to put it right, or, if they are no longer "
            "used, move the journal elsewhere.";
        if (Simulating(m_flags))
        {
            log.Warning(text);
            return;
        }
        log.Error(text, " Nothing was changed.");
        throw RunRefused("The installer's journal is from a run on other directories");
    }
    // All changes are checked before the first is put back, so one foreign path discards the whole
    // journal and never leaves it half applied.
    for (const Change& change : content.changes)
        if (const std::optional<fs::path> foreign = ForeignPath(recorded, change))
            Reject(file,
                   "it names " + Quoted(*foreign) + ", which is not a place the installer changes",
                   log);
    // Putting back an installation moves files into its package folder: that must be the one
    // this run knows, never one the journal chose.
    if (!content.settling && recorded.procedure != Procedure::Uninstallation &&
        content.undone.size() < content.changes.size() &&
        !SamePath(recorded.packageDir, m_packageDir))
    {
        // Matters only while changes remain to be put back: with 5 changes and 3 undone the folder
        // is needed, with all 5 undone it is not. A journal that names no procedure is treated
        // like an installation.
        const std::string text =
            "The installer's journal " + Quoted(file) +
            " is from an interrupted installation from the VELT package folder " +
            Quoted(recorded.packageDir) +
            ", and putting back what it changed needs that folder. Start the installer from " +
            Quoted(recorded.packageDir) +
            " (unpack the VELT package there again if it is gone); or, to keep the game as it "
            "is, move the journal elsewhere.";
        if (Simulating(m_flags))
        {
            log.Warning(text);
            return;
        }
        log.Error(text, " Nothing was changed.");
        throw RunRefused("The installer's journal is from a run with another package folder");
    }

    if (Simulating(m_flags))
    {
        log.Warning("An earlier run of the installer did not finish; its journal \"",
                    LogPath(file), "\" says what a real run puts back first.");
        return;
    }

    // The content is moved from here; read nothing from it below this line.
    ChangeJournal journal = ChangeJournal::Resume(file, std::move(content));
    if (journal.IsSettling())
    {
        log.Warning("An earlier run of the installer was interrupted after it had succeeded; "
                    "removing what it set aside, as its journal \"",
                    LogPath(file), "\" says...");
        // Has to exist before FinishSettling starts, as it sees only the changes made during its
        // lifetime.
        const ChangeCounter changes;
        const std::vector<fs::path> left = journal.FinishSettling(log);
        // Joined with the old value because PutRight can run for two journals, and the second must
        // not erase what the first one did.
        m_recoveryChangedDisk = m_recoveryChangedDisk || changes.Count() != 0;
        m_leftovers.insert(m_leftovers.end(), left.begin(), left.end());
        log.Info("The interrupted run is complete now.");
        return;
    }
    log.Warning("An earlier run of the installer did not finish; putting back what it "
                "changed, as its journal \"",
                LogPath(file), "\" says...");
    const ChangeCounter changes;
    const ChangeJournal::TakeBackResult result = journal.TakeBack(log);
    // Noted before the refusal below, so RecoveryChangedDisk is right even for a caller that
    // catches the exception.
    m_recoveryChangedDisk = m_recoveryChangedDisk || changes.Count() != 0;
    if (!result.complete)
    {
        log.Error("Not everything the interrupted run changed could be put back. Do what the "
                  "lines above say, then run the installer again: its journal \"",
                  LogPath(file), "\" keeps what is left to do.");
        throw RunRefused("Unable to put back everything an interrupted run changed");
    }
    log.Info("Everything the interrupted run changed is put back.");
    // Kept only for what an earlier run could not remove: this run takes that over.
    if (KindOf(file) != EntryKind::Missing)
    {
        const std::vector<fs::path> left = journal.FinishSettling(log);
        m_leftovers.insert(m_leftovers.end(), left.begin(), left.end());
    }
}

void RunJournal::Settle(InstallLog& log)
{
    if (m_journal)
        m_journal->Settle(log);
}

void RunJournal::TakeBack(InstallLog& log)
{
    if (!m_journal)
        return;
    // Read before taking back, so it tells what the run itself had recorded. A run that failed
    // before its first change logs no closing line.
    const bool changed = m_journal->HasChanges();
    const ChangeJournal::TakeBackResult result = m_journal->TakeBack(log);
    if (!changed)
        return;
    if (result.complete)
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

bool IsAnotherRunWorking(const fs::path& installDir, const fs::path& documentsDir)
{
    // Only a vehicle for JournalHome, which needs no package folder. Begin is never called on it,
    // so no lock is taken and no journal is touched.
    const velt::detail::RunJournal probe({}, installDir, documentsDir, Simulate,
                                          velt::detail::Procedure::Installation);
    const std::optional<fs::path> home = probe.JournalHome();
    // Begin refuses a real run that has no home, so there is no lock to ask about.
    if (!home)
        return false;
    return velt::platform::IsRunLockHeld(*home / velt::detail::LockFileName);
}
