// Folders reached through descriptors on POSIX (Linux). The folder is opened once by its path;
// below it, every folder on the way is opened with openat2(RESOLVE_BENEATH|RESOLVE_NO_SYMLINKS)
// where the kernel has it, else one component at a time with openat(O_NOFOLLOW|O_DIRECTORY),
// and the last component is acted on with the *at calls from its parent's descriptor, never
// asked to follow a link.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/AnchoredFolder.h"
#include "platform/testing/ChangeGate.h"
#include "platform/wine/PosixDescriptor.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

using posix::Descriptor;
using posix::Fail;
using posix::WriteAll;

// A directory stream over its own duplicate of a descriptor, closed with it.
class DirectoryStream
{
public:
    explicit DirectoryStream(DIR* stream) : m_stream(stream) {}
    ~DirectoryStream()
    {
        if (m_stream)
            ::closedir(m_stream);
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;

    DIR* Get() const { return m_stream; }

private:
    DIR* m_stream;
};

// The plain components of a name below a folder; anything else is refused before a thing is
// touched, since `..`, a root or an empty component would lead elsewhere than below.
std::vector<std::string> Components(const fs::path& folder, const fs::path& name)
{
    if (name.empty() || name.has_root_name() || name.has_root_directory())
        Fail("not a name below the folder", folder, name, EINVAL);
    std::vector<std::string> parts;
    for (const fs::path& part : name)
    {
        const std::string text = part.string();
        if (text.empty() || text == "." || text == "..")
            Fail("not a name below the folder", folder, name, EINVAL);
        parts.push_back(text);
    }
    return parts;
}

EntryKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

// Whether openat2 is there; a kernel older than 5.6 (or a filter that hides it) says ENOSYS
// once and the walk goes component by component from then on.
std::atomic<bool> g_openat2Missing{false};

// openat2 below `dir` with no link and no way out; -1 with errno set, ENOSYS when the kernel
// lacks it.
int OpenBeneath(int dir, const std::string& relative, int flags)
{
    if (g_openat2Missing.load(std::memory_order_relaxed))
    {
        errno = ENOSYS;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (;;)
    {
        const long fd = ::syscall(SYS_openat2, dir, relative.c_str(), &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        // EAGAIN: a rename elsewhere raced the lookup; the kernel asks for another try.
        if (errno == EAGAIN || errno == EINTR)
            continue;
        if (errno == ENOSYS)
            g_openat2Missing.store(true, std::memory_order_relaxed);
        return -1;
    }
}

// Opens the folder reached by `parts` from `dir`, refusing any link on the way and at the end.
// -1 with errno: ELOOP for a link, ENOENT or ENOTDIR for a missing or other entry.
int OpenFolderBelow(int dir, const std::vector<std::string>& parts, std::size_t count,
                    int flags)
{
    if (count == 0)
        return ::openat(dir, ".", flags | O_DIRECTORY | O_CLOEXEC);

    std::string relative;
    for (std::size_t at = 0; at < count; ++at)
        relative += (at ? "/" : "") + parts[at];
    const int fast = OpenBeneath(dir, relative, flags | O_DIRECTORY);
    // Only a success or a plain answer is taken from openat2; anything else (ENOTDIR could be
    // a link at the end, a filter could say EPERM) is asked again one component at a time,
    // which is as safe and tells the cases apart.
    if (fast >= 0 || errno == ELOOP || errno == ENOENT || errno == EACCES)
        return fast;

    Descriptor current(::dup(dir));
    if (!current.Valid())
        return -1;
    for (std::size_t at = 0; at < count; ++at)
    {
        const bool last = at + 1 == count;
        const int openFlags = (last ? flags : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        Descriptor next(::openat(current.Get(), parts[at].c_str(), openFlags));
        if (!next.Valid())
        {
            const int error = errno;
            struct stat status{};
            if ((error == ENOTDIR || error == ELOOP) &&
                ::fstatat(current.Get(), parts[at].c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode))
                errno = ELOOP;
            else
                errno = error;
            return -1;
        }
        current = std::move(next);
    }
    return current.Release();
}

class PosixAnchoredFolder;

// Counts the renames and folder removals made through any anchored folder of this process:
// a folder's handle kept from before one of them may no longer stand for the same name.
std::atomic<std::uint64_t> g_folderNamesChanged{0};

void FolderNamesChanged() { g_folderNamesChanged.fetch_add(1, std::memory_order_relaxed); }

// An entry's folder, opened, and the entry's own name in it. The folder's handle is shared with
// the anchored folder's memory of the last folder it opened, which may move on meanwhile.
struct Place
{
    std::shared_ptr<const Descriptor> folder;
    std::string leaf;
    fs::path full;

    int Parent() const { return folder->Get(); }
};

class PosixAnchoredFolder : public AnchoredFolder
{
public:
    PosixAnchoredFolder(fs::path path, Descriptor fd) : m_path(std::move(path)), m_fd(std::move(fd))
    {
    }

    const fs::path& Path() const override { return m_path; }

    EntryKind KindOf(const fs::path& name) override
    {
        const std::optional<Place> place = Reach(name, /*missingIsAnswer=*/true);
        if (!place)
            return EntryKind::Missing;
        struct stat status{};
        if (!Stat(*place, status))
            return EntryKind::Missing;
        return KindOfMode(status.st_mode);
    }

    std::vector<FolderEntry> List(const fs::path& name) override
    {
        const Descriptor folder = OpenFolderAt(name, O_RDONLY);
        const fs::path full = name.empty() ? m_path : m_path / name;
        std::vector<FolderEntry> entries;
        for (auto& [entry, kind] : ListDescriptor(folder.Get(), full))
            entries.push_back({fs::path(entry), kind});
        return entries;
    }

    FileIdentity IdentityOf(const fs::path& name) override
    {
        const struct stat status = StatRegular(name);
        return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    }

    std::uint64_t SizeOf(const fs::path& name) override
    {
        return static_cast<std::uint64_t>(StatRegular(name).st_size);
    }

    std::unique_ptr<AnchoredFolder> OpenFolder(const fs::path& name) override
    {
        Components(m_path, name);
        Descriptor folder = OpenFolderAt(name, O_RDONLY);
        return std::make_unique<PosixAnchoredFolder>(m_path / name, std::move(folder));
    }

    std::string ReadFile(const fs::path& name, std::size_t limit) override
    {
        const Place place = Must(name);
        const Descriptor file = OpenRegular(place, O_RDONLY);
        struct stat status{};
        if (::fstat(file.Get(), &status) != 0)
            Fail("cannot query", place.full);
        if (static_cast<std::uint64_t>(status.st_size) > limit)
            Fail("is too large to read", place.full, EFBIG);
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(status.st_size));
        char buffer[1 << 16];
        for (;;)
        {
            const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                Fail("cannot read", place.full);
            }
            if (got == 0)
                break;
            // A file that grows while it is read is held to the same limit.
            if (bytes.size() + static_cast<std::size_t>(got) > limit)
                Fail("is too large to read", place.full, EFBIG);
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

    void WriteNewFile(const fs::path& name, std::string_view bytes) override
    {
        const Place place = Must(name);
        Gate().BeforeChange(ChangeKind::Write, place.full, {});
        const Descriptor file = CreateNew(place, 0666);
        WriteAllOrRemove(place, file, bytes);
    }

    void CopyFileFrom(AnchoredFolder& source, const fs::path& from, const fs::path& to) override
    {
        PosixAnchoredFolder& origin = Posix(source, from);
        const Place sourcePlace = origin.Must(from);
        const Place place = Must(to);
        const Descriptor input = OpenRegular(sourcePlace, O_RDONLY);
        struct stat status{};
        if (::fstat(input.Get(), &status) != 0)
            Fail("cannot query", sourcePlace.full);

        Gate().BeforeChange(ChangeKind::Copy, sourcePlace.full, place.full);
        const Descriptor output = CreateNew(place, status.st_mode & 07777);
        try
        {
            posix::CopyContent(input.Get(), output.Get(), sourcePlace.full, place.full);
            if (::fchmod(output.Get(), status.st_mode & 07777) != 0)
                Fail("cannot set the permissions of", place.full);
            const struct timespec times[2] = {status.st_atim, status.st_mtim};
            if (::futimens(output.Get(), times) != 0)
                Fail("cannot set the time of", place.full);
        }
        catch (...)
        {
            RemoveIfStill(place, output);
            throw;
        }
    }

    bool LinkFileFrom(AnchoredFolder& source, const fs::path& from, const fs::path& to) override
    {
        PosixAnchoredFolder& origin = Posix(source, from);
        const Place sourcePlace = origin.Must(from);
        const Place place = Must(to);
        struct stat status{};
        if (!Stat(sourcePlace, status))
            Fail("cannot link", sourcePlace.full, place.full, ENOENT);
        if (!S_ISREG(status.st_mode))
            Fail("is not a regular file", sourcePlace.full, EINVAL);
        // Another volume than this folder's: a copy, with nothing tried. A volume mounted
        // below this folder is told by the link's EXDEV.
        if (Device() != status.st_dev)
            return false;

        Gate().BeforeChange(ChangeKind::Copy, sourcePlace.full, place.full);
        // No AT_SYMLINK_FOLLOW: were the source swapped for a link meanwhile, the new name
        // would be a second name of that link, never of what it leads to.
        if (::linkat(sourcePlace.Parent(), sourcePlace.leaf.c_str(), place.Parent(),
                     place.leaf.c_str(), 0) == 0)
            return true;
        // EXDEV: two mounts of one file system; EPERM, EOPNOTSUPP: no hard links there.
        if (errno == EXDEV || errno == EPERM || errno == EOPNOTSUPP)
            return false;
        Fail("cannot link", sourcePlace.full, place.full);
    }

    bool CopyLinkFrom(AnchoredFolder& source, const fs::path& from, const fs::path& to) override
    {
        PosixAnchoredFolder& origin = Posix(source, from);
        const Place sourcePlace = origin.Must(from);
        const Place place = Must(to);
        struct stat status{};
        if (!Stat(sourcePlace, status))
            Fail("cannot read the link", sourcePlace.full, ENOENT);
        if (!S_ISLNK(status.st_mode))
            Fail("is not a link", sourcePlace.full, EINVAL);
        std::string text(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 256) + 1,
                         '\0');
        for (;;)
        {
            const ssize_t length = ::readlinkat(sourcePlace.Parent(), sourcePlace.leaf.c_str(),
                                                text.data(), text.size());
            if (length < 0)
                Fail("cannot read the link", sourcePlace.full);
            if (static_cast<std::size_t>(length) < text.size())
            {
                text.resize(static_cast<std::size_t>(length));
                break;
            }
            text.resize(text.size() * 2);
        }

        Gate().BeforeChange(ChangeKind::Copy, sourcePlace.full, place.full);
        if (::symlinkat(text.c_str(), place.Parent(), place.leaf.c_str()) == 0)
            return true;
        if (errno == EPERM || errno == EOPNOTSUPP)
            return false;
        Fail("cannot create the link", place.full);
    }

    bool CreateFolder(const fs::path& name) override
    {
        const Place place = Must(name);
        struct stat status{};
        if (Stat(place, status))
            return false;
        Gate().BeforeChange(ChangeKind::CreateFolder, place.full, {});
        if (::mkdirat(place.Parent(), place.leaf.c_str(), 0777) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        Fail("cannot create the folder", place.full);
    }

    void Rename(const fs::path& from, const fs::path& to) override { RenameInto(from, *this, to); }

    void RenameInto(const fs::path& from, AnchoredFolder& target, const fs::path& to) override
    {
        const Place source = Must(from);
        const Place place = Posix(target, to).Must(to);
        Gate().BeforeChange(ChangeKind::Rename, source.full, place.full);
        // Counted before the change: a rename that fails halfway leaves nothing to trust.
        FolderNamesChanged();
        if (::renameat2(source.Parent(), source.leaf.c_str(), place.Parent(),
                        place.leaf.c_str(), RENAME_NOREPLACE) == 0)
            return;
        // A file system without RENAME_NOREPLACE (some network and FUSE ones) says EINVAL;
        // there a look first is the best that can be done: a gap remains between the look
        // and the rename, which only another process of this user could use.
        if (errno != EINVAL && errno != ENOSYS)
            Fail("cannot rename", source.full, place.full);
        struct stat status{};
        if (Stat(place, status))
            Fail("cannot rename", source.full, place.full, EEXIST);
        if (::renameat(source.Parent(), source.leaf.c_str(), place.Parent(),
                       place.leaf.c_str()) != 0)
            Fail("cannot rename", source.full, place.full);
    }

    bool RemoveEntry(const fs::path& name) override
    {
        const Place place = Must(name);
        Gate().BeforeChange(ChangeKind::Remove, place.full, {});
        // Nearly every entry removed is a file: one call, with no look first (a link goes as
        // itself). A folder is told by the refusal, EISDIR on Linux (POSIX allows EPERM), and
        // then removed as a folder.
        if (::unlinkat(place.Parent(), place.leaf.c_str(), 0) == 0)
            return true;
        if (errno == ENOENT)
            return false;
        if (errno != EISDIR && errno != EPERM)
            Fail("cannot remove", place.full);
        const int refusal = errno;
        struct stat status{};
        if (!Stat(place, status))
            return false;
        if (!S_ISDIR(status.st_mode))
            Fail("cannot remove", place.full, refusal);
        FolderNamesChanged();
        if (::unlinkat(place.Parent(), place.leaf.c_str(), AT_REMOVEDIR) == 0)
            return true;
        if (errno == ENOENT)
            return false;
        Fail("cannot remove", place.full);
    }

    bool RemoveTree(const fs::path& name,
                    const std::function<void(const fs::path&)>& removed) override
    {
        const Place place = Must(name);
        struct stat status{};
        if (!Stat(place, status))
            return false;
        FolderNamesChanged();
        RemoveChild(place.Parent(), place.leaf, S_ISDIR(status.st_mode), m_path / name, name,
                    removed);
        return true;
    }

    bool SameVolume(AnchoredFolder& other) override
    {
        const PosixAnchoredFolder& posix = Posix(other, {});
        struct stat mine{};
        struct stat theirs{};
        if (::fstat(m_fd.Get(), &mine) != 0)
            Fail("cannot query", m_path);
        if (::fstat(posix.m_fd.Get(), &theirs) != 0)
            Fail("cannot query", posix.m_path);
        return mine.st_dev == theirs.st_dev;
    }

    void FlushVolume() override
    {
        if (::syncfs(m_fd.Get()) != 0)
            Fail("cannot flush to the disk", m_path);
    }

    void FlushNames() override
    {
        if (::fsync(m_fd.Get()) != 0)
            Fail("cannot flush to the disk", m_path);
    }

private:
    // The parent of `name`, opened; nothing when a folder on the way is missing or is not one
    // and `missingIsAnswer`. A link on the way is always refused.
    std::optional<Place> Reach(const fs::path& name, bool missingIsAnswer)
    {
        const std::vector<std::string> parts = Components(m_path, name);
        Place place;
        place.full = m_path / name;
        place.leaf = parts.back();
        if (parts.size() == 1)
        {
            // The anchored folder's own handle, which it outlives.
            place.folder = std::shared_ptr<const Descriptor>(std::shared_ptr<void>(), &m_fd);
            return place;
        }
        std::string parent = parts.front();
        for (std::size_t at = 1; at + 1 < parts.size(); ++at)
            parent.append("/").append(parts[at]);
        const std::uint64_t changes = g_folderNamesChanged.load(std::memory_order_relaxed);
        if (m_lastFolder && m_lastFolderName == parent && m_lastFolderChanges == changes)
        {
            place.folder = m_lastFolder;
            return place;
        }
        auto folder = std::make_shared<const Descriptor>(
            OpenFolderBelow(m_fd.Get(), parts, parts.size() - 1, O_PATH));
        if (!folder->Valid())
        {
            if (errno == ELOOP)
                Fail("a link is on the way to", place.full, ELOOP);
            if (missingIsAnswer && (errno == ENOENT || errno == ENOTDIR))
                return std::nullopt;
            Fail("cannot open the folder of", place.full);
        }
        // Changes go in runs through one folder (a folder's files staged, then removed): its
        // handle serves the next change there, until a name of a folder may have changed.
        m_lastFolder = folder;
        m_lastFolderName = std::move(parent);
        m_lastFolderChanges = changes;
        place.folder = std::move(folder);
        return place;
    }

    Place Must(const fs::path& name) { return *Reach(name, false); }

    Descriptor OpenFolderAt(const fs::path& name, int flags)
    {
        if (name.empty())
        {
            Descriptor self(::openat(m_fd.Get(), ".", flags | O_DIRECTORY | O_CLOEXEC));
            if (!self.Valid())
                Fail("cannot open the folder", m_path);
            return self;
        }
        const std::vector<std::string> parts = Components(m_path, name);
        Descriptor folder(OpenFolderBelow(m_fd.Get(), parts, parts.size(), flags));
        if (!folder.Valid())
            Fail(errno == ELOOP ? "a link is on the way to, or is," : "cannot open the folder",
                 m_path / name);
        return folder;
    }

    static bool Stat(const Place& place, struct stat& status)
    {
        if (::fstatat(place.Parent(), place.leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            return true;
        if (errno == ENOENT)
            return false;
        Fail("cannot query", place.full);
    }

    struct stat StatRegular(const fs::path& name)
    {
        const Place place = Must(name);
        struct stat status{};
        if (!Stat(place, status))
            Fail("cannot query", place.full, ENOENT);
        if (!S_ISREG(status.st_mode))
            Fail("is not a regular file", place.full, S_ISLNK(status.st_mode) ? ELOOP : EINVAL);
        return status;
    }

    // Opens a regular file, never a link and never waiting on a pipe or a device.
    static Descriptor OpenRegular(const Place& place, int flags)
    {
        Descriptor file(::openat(place.Parent(), place.leaf.c_str(),
                                 flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.Valid())
            Fail(errno == ELOOP ? "is a link, not a regular file" : "cannot open", place.full);
        struct stat status{};
        if (::fstat(file.Get(), &status) != 0)
            Fail("cannot query", place.full);
        if (!S_ISREG(status.st_mode))
            Fail("is not a regular file", place.full, EINVAL);
        const int current = ::fcntl(file.Get(), F_GETFL);
        if (current < 0 || ::fcntl(file.Get(), F_SETFL, current & ~O_NONBLOCK) != 0)
            Fail("cannot open", place.full);
        return file;
    }

    static Descriptor CreateNew(const Place& place, mode_t mode)
    {
        Descriptor file(::openat(place.Parent(), place.leaf.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file.Valid())
            Fail("cannot create", place.full);
        return file;
    }

    // Takes back a file this folder just created and could not fill, if the name still holds
    // that very file.
    static void RemoveIfStill(const Place& place, const Descriptor& file)
    {
        struct stat written{};
        struct stat named{};
        if (::fstat(file.Get(), &written) == 0 &&
            ::fstatat(place.Parent(), place.leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            written.st_dev == named.st_dev && written.st_ino == named.st_ino)
            ::unlinkat(place.Parent(), place.leaf.c_str(), 0);
    }

    static void WriteAllOrRemove(const Place& place, const Descriptor& file, std::string_view bytes)
    {
        try
        {
            WriteAll(file.Get(), bytes, place.full);
        }
        catch (...)
        {
            RemoveIfStill(place, file);
            throw;
        }
    }

    static std::vector<std::pair<std::string, EntryKind>> ListDescriptor(int folder,
                                                                         const fs::path& full)
    {
        const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            Fail("cannot list", full);
        DirectoryStream stream(::fdopendir(copy));
        if (!stream.Get())
        {
            const int error = errno;
            ::close(copy);
            Fail("cannot list", full, error);
        }
        ::rewinddir(stream.Get());
        std::vector<std::pair<std::string, EntryKind>> entries;
        for (;;)
        {
            errno = 0;
            const dirent* entry = ::readdir(stream.Get());
            if (!entry)
            {
                if (errno != 0)
                    Fail("cannot list", full);
                break;
            }
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            EntryKind kind = EntryKind::Other;
            switch (entry->d_type)
            {
            case DT_REG: kind = EntryKind::File; break;
            case DT_DIR: kind = EntryKind::Directory; break;
            case DT_LNK: kind = EntryKind::Link; break;
            case DT_UNKNOWN:
            {
                struct stat status{};
                if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                {
                    if (errno == ENOENT)
                        continue;
                    Fail("cannot query", full / name);
                }
                kind = KindOfMode(status.st_mode);
                break;
            }
            default: break;
            }
            entries.emplace_back(name, kind);
        }
        return entries;
    }

    // Removes `leaf` in the folder `parent` and, when it is a folder, all it holds. A folder is
    // entered only through a descriptor opened with O_NOFOLLOW from its parent's: were it
    // swapped for a link after it was listed, the open fails and the link is removed as itself.
    static void RemoveChild(int parent, const std::string& leaf, bool folder, const fs::path& full,
                            const fs::path& name,
                            const std::function<void(const fs::path&)>& removed)
    {
        if (folder)
        {
            Descriptor inner(::openat(parent, leaf.c_str(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner.Valid())
            {
                if (errno == ENOENT)
                    return;
                if (errno != ELOOP && errno != ENOTDIR)
                    Fail("cannot open the folder", full);
                folder = false;
            }
            else
            {
                for (const auto& [entry, kind] : ListDescriptor(inner.Get(), full))
                    RemoveChild(inner.Get(), entry, kind == EntryKind::Directory, full / entry,
                                name / entry, removed);
            }
        }

        Gate().BeforeChange(ChangeKind::Remove, full, {});
        if (::unlinkat(parent, leaf.c_str(), folder ? AT_REMOVEDIR : 0) != 0)
        {
            if (errno == ENOENT)
                return;
            // Swapped meanwhile: a folder where a file was (walk it), or a link or a file
            // where the emptied folder was (remove it as itself).
            if (!folder && errno == EISDIR)
                return RemoveChild(parent, leaf, true, full, name, removed);
            if (folder && errno == ENOTDIR)
            {
                if (::unlinkat(parent, leaf.c_str(), 0) != 0 && errno != ENOENT)
                    Fail("cannot remove", full);
            }
            else
                Fail("cannot remove", full);
        }
        if (removed)
            removed(name);
    }

    PosixAnchoredFolder& Posix(AnchoredFolder& other, const fs::path& name)
    {
        auto* posix = dynamic_cast<PosixAnchoredFolder*>(&other);
        if (!posix)
            Fail("is not a folder of this system", other.Path(), name, EINVAL);
        return *posix;
    }

    dev_t Device()
    {
        if (!m_device)
        {
            struct stat status{};
            if (::fstat(m_fd.Get(), &status) != 0)
                Fail("cannot query", m_path);
            m_device = status.st_dev;
        }
        return *m_device;
    }

    fs::path m_path;
    Descriptor m_fd;
    std::optional<dev_t> m_device;
    // The folder opened last below this one, by its name here, while no folder's name changed.
    std::shared_ptr<const Descriptor> m_lastFolder;
    std::string m_lastFolderName;
    std::uint64_t m_lastFolderChanges = 0;
};

} // namespace

std::unique_ptr<AnchoredFolder> OpenAnchoredFolder(const fs::path& path)
{
    if (!path.is_absolute())
        Fail("is not a full path", path, EINVAL);
    // Links on the way to the folder itself are the player's and are followed, this once.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid())
        Fail("cannot open the folder", path);
    return std::make_unique<PosixAnchoredFolder>(path, std::move(fd));
}

} // namespace velt::platform
