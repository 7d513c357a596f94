// Folders reached through handles on Windows. The folder is opened once by its path
// (CreateFileW, following links: the player's); every entry below it is opened with
// NtCreateFile relative to its parent's handle (OBJECT_ATTRIBUTES.RootDirectory) with
// FILE_OPEN_REPARSE_POINT, so a link is opened as itself and then refused on the way or acted
// on as itself at the end. Renames, hard links and removals go through the entry's own handle
// (NtSetInformationFile with the target folder's handle as the root of the new name).
//
// Wine 8 differs: FILE_OPEN_REPARSE_POINT still opens what a Unix link leads to, and only the
// folder's listing shows a link to a folder as a reparse point (a link to a file shows as the
// file). So each entry opened is also looked up in its folder's listing, and a link found
// there is refused where Windows would act on the link itself (a removal or a rename of the
// link throws ERROR_NOT_SUPPORTED rather than reach what it leads to).
// FileDispositionInformationEx is not in Wine 8: FileDispositionInformation is used where the
// system refuses the former. FileRenameInformation and FileLinkInformation with a RootDirectory
// work in both.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/AnchoredFolder.h"
#include "platform/testing/ChangeGate.h"
#include "platform/windows/SystemPath.h"

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PVOID apcRoutine,
                                               PVOID apcContext, PIO_STATUS_BLOCK io,
                                               PVOID information, ULONG length,
                                               FILE_INFORMATION_CLASS informationClass,
                                               BOOLEAN returnSingleEntry, PUNICODE_STRING fileName,
                                               BOOLEAN restartScan);

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

constexpr NTSTATUS Success = 0;
constexpr NTSTATUS NoMoreFiles = static_cast<NTSTATUS>(0x80000006);
constexpr NTSTATUS NotImplemented = static_cast<NTSTATUS>(0xC0000002);
constexpr NTSTATUS InvalidInfoClass = static_cast<NTSTATUS>(0xC0000003);
constexpr NTSTATUS InvalidParameter = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS NoSuchFile = static_cast<NTSTATUS>(0xC000000F);
constexpr NTSTATUS AccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS NameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS NameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS PathNotFound = static_cast<NTSTATUS>(0xC000003A);
constexpr NTSTATUS FileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS NotSupported = static_cast<NTSTATUS>(0xC00000BB);
constexpr NTSTATUS NotSameDevice = static_cast<NTSTATUS>(0xC00000D4);
constexpr NTSTATUS DirectoryNotEmpty = static_cast<NTSTATUS>(0xC0000101);
constexpr NTSTATUS NotADirectory = static_cast<NTSTATUS>(0xC0000103);

constexpr auto RenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto LinkInformation = static_cast<FILE_INFORMATION_CLASS>(11);
constexpr auto DispositionInformation = static_cast<FILE_INFORMATION_CLASS>(13);
constexpr auto AttributeTagInformation = static_cast<FILE_INFORMATION_CLASS>(35);
constexpr auto IdBothDirectoryInformation = static_cast<FILE_INFORMATION_CLASS>(37);
constexpr auto DispositionInformationEx = static_cast<FILE_INFORMATION_CLASS>(64);

constexpr ULONG DispositionDelete = 0x1;
constexpr ULONG DispositionPosixSemantics = 0x2;

std::error_code ErrorOf(NTSTATUS status)
{
    switch (status)
    {
    case NameCollision: return std::make_error_code(std::errc::file_exists);
    case NotSameDevice: return std::make_error_code(std::errc::cross_device_link);
    case NameNotFound:
    case PathNotFound:
    case NoSuchFile: return std::make_error_code(std::errc::no_such_file_or_directory);
    case NotADirectory: return std::make_error_code(std::errc::not_a_directory);
    case FileIsADirectory: return std::make_error_code(std::errc::is_a_directory);
    case AccessDenied: return std::make_error_code(std::errc::permission_denied);
    case DirectoryNotEmpty: return std::make_error_code(std::errc::directory_not_empty);
    default:
        return std::error_code(static_cast<int>(RtlNtStatusToDosError(status)),
                               std::system_category());
    }
}

[[noreturn]] void Fail(const char* what, const fs::path& path, std::error_code error)
{
    throw fs::filesystem_error(what, path, error);
}

[[noreturn]] void Fail(const char* what, const fs::path& first, const fs::path& second,
                       std::error_code error)
{
    throw fs::filesystem_error(what, first, second, error);
}

[[noreturn]] void FailStatus(const char* what, const fs::path& path, NTSTATUS status)
{
    Fail(what, path, ErrorOf(status));
}

[[noreturn]] void FailLastError(const char* what, const fs::path& path)
{
    Fail(what, path, std::error_code(static_cast<int>(GetLastError()), std::system_category()));
}

bool IsMissing(NTSTATUS status)
{
    return status == NameNotFound || status == PathNotFound || status == NoSuchFile ||
           status == NotADirectory;
}

bool UnderWine()
{
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

// A link that Wine would only reach through: left in place. A tree removal goes on past it, so
// that nothing but the link and the folders that hold it stays.
class LinkLeftInPlace : public fs::filesystem_error
{
public:
    explicit LinkLeftInPlace(const fs::path& link)
        : fs::filesystem_error("under Wine a link cannot be removed or moved as itself without "
                               "reaching what it leads to, so it is left for removal by hand",
                               link, std::error_code(ERROR_NOT_SUPPORTED, std::system_category()))
    {
    }
};

class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle()
    {
        if (Valid())
            CloseHandle(m_handle);
    }
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other)
        {
            if (Valid())
                CloseHandle(m_handle);
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

using SharedHandle = std::shared_ptr<Handle>;

constexpr ACCESS_MASK FolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `name` (one component, or empty for the folder itself) relative to `root`, never
// following a reparse point.
NTSTATUS OpenRelative(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG disposition,
                      ULONG options, Handle& opened, ULONG attributes = FILE_ATTRIBUTE_NORMAL)
{
    UNICODE_STRING text{};
    text.Buffer = const_cast<wchar_t*>(name.c_str());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES object{};
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status = NtCreateFile(
        &handle, access | SYNCHRONIZE, &object, &io, nullptr, attributes, ShareAll, disposition,
        options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
            FILE_OPEN_FOR_BACKUP_INTENT,
        nullptr, 0);
    if (status == Success)
        opened = Handle(handle);
    return status;
}

struct AttributeTag
{
    ULONG attributes = 0;
    ULONG tag = 0;
};

AttributeTag TagOf(HANDLE handle, const fs::path& path)
{
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
        FailLastError("cannot query", path);
    return {info.FileAttributes, info.ReparseTag};
}

EntryKind KindOfTag(const AttributeTag& tag)
{
    if ((tag.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (tag.tag == 0 || IsReparseTagNameSurrogate(tag.tag)))
        return EntryKind::Link;
    if ((tag.attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return EntryKind::Other;
    return (tag.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Directory
                                                            : EntryKind::File;
}

// One batch of a folder's listing, walked entry by entry.
template <class Visit>
void ForEachListed(HANDLE folder, const fs::path& path, UNICODE_STRING* mask, Visit visit)
{
    std::vector<unsigned char> buffer(64 * 1024);
    bool restart = true;
    for (;;)
    {
        IO_STATUS_BLOCK io{};
        const NTSTATUS status =
            NtQueryDirectoryFile(folder, nullptr, nullptr, nullptr, &io, buffer.data(),
                                 static_cast<ULONG>(buffer.size()), IdBothDirectoryInformation,
                                 FALSE, mask, restart ? TRUE : FALSE);
        restart = false;
        if (status == NoMoreFiles || (mask && IsMissing(status)))
            return;
        if (status != Success)
            FailStatus("cannot list", path, status);
        std::size_t offset = 0;
        for (;;)
        {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + offset);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
            {
                const DWORD tag =
                    (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry->EaSize : 0;
                visit(name, KindOfTag({entry->FileAttributes, tag}));
            }
            if (entry->NextEntryOffset == 0)
                break;
            offset += entry->NextEntryOffset;
        }
    }
}

// The kind the folder's listing gives the entry, which Wine takes from the entry itself and
// not from what a link leads to. A fresh handle of the folder each time: a listing keeps the
// first name asked for on its handle.
EntryKind ListedKind(HANDLE folder, const std::wstring& leaf, const fs::path& path)
{
    Handle fresh;
    const NTSTATUS status =
        OpenRelative(folder, L"", FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE, fresh);
    if (status != Success)
        FailStatus("cannot open the folder of", path, status);
    UNICODE_STRING mask{};
    mask.Buffer = const_cast<wchar_t*>(leaf.c_str());
    mask.Length = static_cast<USHORT>(leaf.size() * sizeof(wchar_t));
    mask.MaximumLength = mask.Length;
    EntryKind kind = EntryKind::Missing;
    ForEachListed(fresh.Get(), path, &mask, [&](const std::wstring& name, EntryKind listed) {
        if (CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), leaf.c_str(),
                                 static_cast<int>(leaf.size()), TRUE) == CSTR_EQUAL)
            kind = listed;
    });
    return kind;
}

// The kind of an entry opened as itself: its handle's own answer on Windows, where a link is
// opened as itself; the listing's under Wine, where the handle may be what a link leads to.
EntryKind KindOfOpened(HANDLE parent, HANDLE entry, const std::wstring& leaf, const fs::path& path)
{
    const EntryKind own = KindOfTag(TagOf(entry, path));
    if (own == EntryKind::Link || !UnderWine())
        return own;
    return ListedKind(parent, leaf, path) == EntryKind::Link ? EntryKind::Link : own;
}

// The plain components of a name below a folder. A stream name (":"), a wildcard that the
// system's own name matching would read, `.`, `..`, a root or an empty component are refused
// before anything is touched.
std::vector<std::wstring> Components(const fs::path& folder, const fs::path& name)
{
    if (name.empty() || name.has_root_name() || name.has_root_directory())
        Fail("not a name below the folder", folder, name,
             std::make_error_code(std::errc::invalid_argument));
    std::vector<std::wstring> parts;
    for (const fs::path& part : name)
    {
        const std::wstring text = part.native();
        if (text.empty() || text == L"." || text == L".." ||
            text.find_first_of(L":*?\"<>|") != std::wstring::npos)
            Fail("not a name below the folder", folder, name,
                 std::make_error_code(std::errc::invalid_argument));
        parts.push_back(text);
    }
    return parts;
}

struct Place
{
    SharedHandle parent;
    std::wstring leaf;
    fs::path full;
};

// Files written since the last flush, each by its folder's handle (which follows the folder
// through renames) and its name there; shared by every folder opened from one anchor.
struct WrittenFiles
{
    std::vector<std::pair<SharedHandle, std::wstring>> files;
};

class WindowsAnchoredFolder : public AnchoredFolder
{
public:
    WindowsAnchoredFolder(fs::path path, SharedHandle handle, std::shared_ptr<WrittenFiles> written)
        : m_path(std::move(path)), m_handle(std::move(handle)), m_written(std::move(written))
    {
    }

    const fs::path& Path() const override { return m_path; }

    EntryKind KindOf(const fs::path& name) override
    {
        const std::optional<Place> place = Reach(name, true);
        if (!place)
            return EntryKind::Missing;
        Handle entry;
        const NTSTATUS status =
            OpenRelative(place->parent->Get(), place->leaf, FILE_READ_ATTRIBUTES, FILE_OPEN, 0, entry);
        if (IsMissing(status))
            return EntryKind::Missing;
        if (status != Success)
            FailStatus("cannot query", place->full, status);
        return KindOfOpened(place->parent->Get(), entry.Get(), place->leaf, place->full);
    }

    std::vector<FolderEntry> List(const fs::path& name) override
    {
        const SharedHandle folder = name.empty() ? m_handle : OpenFolderHandle(name);
        std::vector<FolderEntry> entries;
        ForEachListed(folder->Get(), name.empty() ? m_path : m_path / name, nullptr,
                      [&](const std::wstring& entry, EntryKind kind) {
                          entries.push_back({fs::path(entry), kind});
                      });
        return entries;
    }

    FileIdentity IdentityOf(const fs::path& name) override
    {
        const Place place = Must(name);
        const Handle file = OpenRegular(place, FILE_READ_ATTRIBUTES);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.Get(), &info))
            FailLastError("cannot query", place.full);
        return {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }

    std::uint64_t SizeOf(const fs::path& name) override
    {
        const Place place = Must(name);
        const Handle file = OpenRegular(place, FILE_READ_ATTRIBUTES);
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.Get(), &size))
            FailLastError("cannot query", place.full);
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    std::unique_ptr<AnchoredFolder> OpenFolder(const fs::path& name) override
    {
        return std::make_unique<WindowsAnchoredFolder>(m_path / name, OpenFolderHandle(name),
                                                       m_written);
    }

    std::string ReadFile(const fs::path& name, std::size_t limit) override
    {
        const Place place = Must(name);
        const Handle file = OpenRegular(place, GENERIC_READ);
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.Get(), &size))
            FailLastError("cannot query", place.full);
        if (static_cast<std::uint64_t>(size.QuadPart) > limit)
            Fail("is too large to read", place.full, std::make_error_code(std::errc::file_too_large));
        std::string bytes;
        char buffer[1 << 16];
        for (;;)
        {
            DWORD got = 0;
            if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr))
                FailLastError("cannot read", place.full);
            if (got == 0)
                break;
            if (bytes.size() + got > limit)
                Fail("is too large to read", place.full,
                     std::make_error_code(std::errc::file_too_large));
            bytes.append(buffer, got);
        }
        return bytes;
    }

    void WriteNewFile(const fs::path& name, std::string_view bytes) override
    {
        const Place place = Must(name);
        Gate().BeforeChange(ChangeKind::Write, place.full, {});
        const Handle file = CreateNew(place);
        WriteAll(file, bytes, place);
    }

    void CopyFileFrom(AnchoredFolder& source, const fs::path& from, const fs::path& to) override
    {
        WindowsAnchoredFolder& origin = Windows(source, from);
        const Place sourcePlace = origin.Must(from);
        const Place place = Must(to);
        const Handle input = origin.OpenRegular(sourcePlace, GENERIC_READ);
        FILE_BASIC_INFO basic{};
        if (!GetFileInformationByHandleEx(input.Get(), FileBasicInfo, &basic, sizeof basic))
            FailLastError("cannot query", sourcePlace.full);

        Gate().BeforeChange(ChangeKind::Copy, sourcePlace.full, place.full);
        const Handle output = CreateNew(place);
        try
        {
            char buffer[1 << 16];
            for (;;)
            {
                DWORD got = 0;
                if (!::ReadFile(input.Get(), buffer, sizeof buffer, &got, nullptr))
                    FailLastError("cannot read", sourcePlace.full);
                if (got == 0)
                    break;
                WriteBytes(output, std::string_view(buffer, got), place);
            }
            // The read-only mark and the times of the source; the rest of the attributes
            // (hidden, system) are the file's, not its content's, and stay the system's.
            FILE_BASIC_INFO times{};
            times.LastWriteTime = basic.LastWriteTime;
            times.CreationTime = basic.CreationTime;
            times.FileAttributes = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0
                                       ? FILE_ATTRIBUTE_READONLY
                                       : FILE_ATTRIBUTE_NORMAL;
            if (!SetFileInformationByHandle(output.Get(), FileBasicInfo, &times, sizeof times))
                FailLastError("cannot set the time of", place.full);
        }
        catch (...)
        {
            DeleteOpened(output);
            throw;
        }
        Remember(place);
    }

    bool LinkFileFrom(AnchoredFolder& source, const fs::path& from, const fs::path& to) override
    {
        WindowsAnchoredFolder& origin = Windows(source, from);
        const Place sourcePlace = origin.Must(from);
        const Place place = Must(to);
        const Handle file = origin.OpenRegular(sourcePlace, FILE_READ_ATTRIBUTES);
        if (!SameVolumeHandles(sourcePlace.parent->Get(), place.parent->Get()))
            return false;

        Gate().BeforeChange(ChangeKind::Copy, sourcePlace.full, place.full);
        const NTSTATUS status = SetName(file.Get(), LinkInformation, place);
        if (status == Success)
            return true;
        // No hard links on this file system (FAT), or two volumes after all.
        if (status == NotSameDevice || status == NotSupported || status == InvalidParameter ||
            status == NotImplemented || status == InvalidInfoClass)
            return false;
        Fail("cannot link", sourcePlace.full, place.full, ErrorOf(status));
    }

    // A symbolic link takes a right that a player's account seldom has and, under Wine, is not
    // made at all; the staging copies what a link leads to only where this answers false.
    bool CopyLinkFrom(AnchoredFolder& source, const fs::path& from, const fs::path& to) override
    {
        Windows(source, from).Must(from);
        Must(to);
        return false;
    }

    bool CreateFolder(const fs::path& name) override
    {
        const Place place = Must(name);
        Handle probe;
        if (OpenRelative(place.parent->Get(), place.leaf, FILE_READ_ATTRIBUTES, FILE_OPEN, 0,
                         probe) == Success)
            return false;
        Gate().BeforeChange(ChangeKind::CreateFolder, place.full, {});
        Handle created;
        const NTSTATUS status = OpenRelative(place.parent->Get(), place.leaf, FolderAccess,
                                             FILE_CREATE, FILE_DIRECTORY_FILE, created);
        if (status == Success)
            return true;
        if (status == NameCollision)
            return false;
        FailStatus("cannot create the folder", place.full, status);
    }

    void Rename(const fs::path& from, const fs::path& to) override { RenameInto(from, *this, to); }

    void RenameInto(const fs::path& from, AnchoredFolder& target, const fs::path& to) override
    {
        const Place source = Must(from);
        const Place place = Windows(target, to).Must(to);
        Handle entry;
        NTSTATUS status = OpenRelative(source.parent->Get(), source.leaf,
                                       DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, 0, entry);
        if (status != Success)
            FailStatus("cannot rename", source.full, status);
        RefuseWineLink(source, entry);
        Gate().BeforeChange(ChangeKind::Rename, source.full, place.full);
        status = SetName(entry.Get(), RenameInformation, place);
        if (status != Success)
            Fail("cannot rename", source.full, place.full, ErrorOf(status));
    }

    bool RemoveEntry(const fs::path& name) override
    {
        const Place place = Must(name);
        Handle entry;
        const NTSTATUS status = OpenRelative(place.parent->Get(), place.leaf,
                                             DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, 0, entry);
        if (IsMissing(status))
            return false;
        if (status != Success)
            FailStatus("cannot remove", place.full, status);
        RefuseWineLink(place, entry);
        Gate().BeforeChange(ChangeKind::Remove, place.full, {});
        Delete(entry, place.full);
        return true;
    }

    bool RemoveTree(const fs::path& name,
                    const std::function<void(const fs::path&)>& removed) override
    {
        const Place place = Must(name);
        Handle entry;
        const NTSTATUS status =
            OpenRelative(place.parent->Get(), place.leaf,
                         DELETE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                         FILE_OPEN, 0, entry);
        if (IsMissing(status))
            return false;
        if (status != Success)
            FailStatus("cannot remove", place.full, status);
        RemoveOpened(place.parent->Get(), place.leaf, std::move(entry), place.full, name, removed);
        return true;
    }

    bool SameVolume(AnchoredFolder& other) override
    {
        return SameVolumeHandles(m_handle->Get(), Windows(other, {}).m_handle->Get());
    }

    void FlushVolume() override
    {
        std::vector<std::pair<SharedHandle, std::wstring>> files;
        files.swap(m_written->files);
        for (const auto& [folder, leaf] : files)
        {
            Handle file;
            // Gone since (renamed away or removed): nothing of it is left to flush here.
            if (OpenRelative(folder->Get(), leaf, GENERIC_WRITE, FILE_OPEN, FILE_NON_DIRECTORY_FILE,
                             file) != Success)
                continue;
            if (!FlushFileBuffers(file.Get()))
                FailLastError("cannot flush to the disk", m_path / leaf);
        }
        FlushNames();
    }

    void FlushNames() override
    {
        // A folder's own entries are flushed through a handle that may write to it; a system
        // that cannot flush a folder (FAT, some network shares) keeps them as it keeps them.
        Handle folder;
        if (OpenRelative(m_handle->Get(), L"", GENERIC_WRITE, FILE_OPEN, FILE_DIRECTORY_FILE,
                         folder) != Success)
            return;
        if (!FlushFileBuffers(folder.Get()))
        {
            const DWORD error = GetLastError();
            if (error != ERROR_INVALID_FUNCTION && error != ERROR_ACCESS_DENIED)
                FailLastError("cannot flush to the disk", m_path);
        }
    }

private:
    std::optional<Place> Reach(const fs::path& name, bool missingIsAnswer)
    {
        const std::vector<std::wstring> parts = Components(m_path, name);
        Place place{m_handle, parts.back(), m_path / name};
        fs::path walked = m_path;
        for (std::size_t at = 0; at + 1 < parts.size(); ++at)
        {
            walked /= parts[at];
            Handle next;
            const NTSTATUS status = OpenRelative(place.parent->Get(), parts[at], FolderAccess,
                                                 FILE_OPEN, FILE_DIRECTORY_FILE, next);
            if (status != Success)
            {
                if (missingIsAnswer && IsMissing(status))
                    return std::nullopt;
                FailStatus("cannot open the folder of", place.full, status);
            }
            if (KindOfOpened(place.parent->Get(), next.Get(), parts[at], walked) == EntryKind::Link)
                Fail("a link is on the way to", place.full,
                     std::make_error_code(std::errc::too_many_symbolic_link_levels));
            place.parent = std::make_shared<Handle>(std::move(next));
        }
        return place;
    }

    Place Must(const fs::path& name) { return *Reach(name, false); }

    SharedHandle OpenFolderHandle(const fs::path& name)
    {
        const Place place = Must(name);
        Handle folder;
        const NTSTATUS status = OpenRelative(place.parent->Get(), place.leaf, FolderAccess,
                                             FILE_OPEN, FILE_DIRECTORY_FILE, folder);
        if (status != Success)
            FailStatus("cannot open the folder", place.full, status);
        if (KindOfOpened(place.parent->Get(), folder.Get(), place.leaf, place.full) != EntryKind::Directory)
            Fail("is a link, not a folder", place.full,
                 std::make_error_code(std::errc::too_many_symbolic_link_levels));
        return std::make_shared<Handle>(std::move(folder));
    }

    Handle OpenRegular(const Place& place, ACCESS_MASK access)
    {
        Handle file;
        const NTSTATUS status = OpenRelative(place.parent->Get(), place.leaf, access | FILE_READ_ATTRIBUTES,
                                             FILE_OPEN, FILE_NON_DIRECTORY_FILE, file);
        if (status != Success)
            FailStatus("cannot open", place.full, status);
        if (KindOfOpened(place.parent->Get(), file.Get(), place.leaf, place.full) != EntryKind::File)
            Fail("is not a regular file", place.full,
                 std::make_error_code(std::errc::too_many_symbolic_link_levels));
        return file;
    }

    Handle CreateNew(const Place& place)
    {
        Handle file;
        const NTSTATUS status =
            OpenRelative(place.parent->Get(), place.leaf, GENERIC_WRITE | DELETE, FILE_CREATE,
                         FILE_NON_DIRECTORY_FILE, file);
        if (status != Success)
            FailStatus("cannot create", place.full, status);
        return file;
    }

    void WriteAll(const Handle& file, std::string_view bytes, const Place& place)
    {
        try
        {
            WriteBytes(file, bytes, place);
        }
        catch (...)
        {
            DeleteOpened(file);
            throw;
        }
        Remember(place);
    }

    static void WriteBytes(const Handle& file, std::string_view bytes, const Place& place)
    {
        while (!bytes.empty())
        {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
            DWORD written = 0;
            if (!WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr))
                FailLastError("cannot write", place.full);
            if (written == 0)
                Fail("cannot write", place.full, std::make_error_code(std::errc::no_space_on_device));
            bytes.remove_prefix(written);
        }
    }

    void Remember(const Place& place) { m_written->files.emplace_back(place.parent, place.leaf); }

    // Takes back a file just created and not filled, through its own handle.
    static void DeleteOpened(const Handle& file)
    {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition);
    }

    // Wine opens what a link leads to; acting on that handle would rename or remove the
    // folder behind the link, so a link is refused there.
    static void RefuseWineLink(const Place& place, const Handle& entry)
    {
        if (UnderWine() &&
            KindOfOpened(place.parent->Get(), entry.Get(), place.leaf, place.full) == EntryKind::Link &&
            KindOfTag(TagOf(entry.Get(), place.full)) != EntryKind::Link)
            throw LinkLeftInPlace(place.full);
    }

    static NTSTATUS SetName(HANDLE entry, FILE_INFORMATION_CLASS kind, const Place& place)
    {
        // FILE_RENAME_INFORMATION and FILE_LINK_INFORMATION: a flag, the root handle, the
        // name's length and the name.
        struct NameHeader
        {
            union
            {
                BOOLEAN replaceIfExists;
                ULONG flags;
            };
            HANDLE rootDirectory;
            ULONG fileNameLength;
        };
        const std::size_t nameBytes = place.leaf.size() * sizeof(wchar_t);
        const std::size_t offset = (sizeof(NameHeader) + alignof(wchar_t) - 1) & ~(alignof(wchar_t) - 1);
        std::vector<unsigned char> buffer(std::max(offset + nameBytes, sizeof(FILE_RENAME_INFO)) + 8);
        NameHeader header{};
        header.flags = 0;
        header.rootDirectory = place.parent->Get();
        header.fileNameLength = static_cast<ULONG>(nameBytes);
        std::memcpy(buffer.data(), &header, sizeof header);
        std::memcpy(buffer.data() + offsetof(FILE_RENAME_INFO, FileName), place.leaf.data(), nameBytes);
        IO_STATUS_BLOCK io{};
        return NtSetInformationFile(entry, &io, buffer.data(), static_cast<ULONG>(buffer.size()),
                                    kind);
    }

    // Deletes an entry through its handle: the POSIX way where the system has it (the name
    // goes at once, even while another program holds the file open), else the classic one,
    // where the name goes when the last handle closes.
    static void Delete(const Handle& entry, const fs::path& full)
    {
        IO_STATUS_BLOCK io{};
        ULONG flags = DispositionDelete | DispositionPosixSemantics;
        NTSTATUS status = NtSetInformationFile(entry.Get(), &io, &flags, sizeof flags,
                                               DispositionInformationEx);
        if (status == InvalidParameter || status == InvalidInfoClass || status == NotImplemented ||
            status == NotSupported)
        {
            BOOLEAN deleteFile = TRUE;
            status = NtSetInformationFile(entry.Get(), &io, &deleteFile, sizeof deleteFile,
                                          DispositionInformation);
        }
        if (status != Success)
            FailStatus("cannot remove", full, status);
    }

    // Removes an opened entry and, for a folder opened as itself, everything in it: each child
    // is opened relative to its folder's handle as itself, so a folder swapped for a link
    // after the listing is opened as the link and removed as one.
    void RemoveOpened(HANDLE parent, const std::wstring& leaf, Handle entry, const fs::path& full,
                      const fs::path& name, const std::function<void(const fs::path&)>& removed)
    {
        const EntryKind kind = KindOfOpened(parent, entry.Get(), leaf, full);
        if (kind == EntryKind::Link)
            RefuseWineLink(Place{std::make_shared<Handle>(DuplicateOf(parent)), leaf, full}, entry);
        if (kind == EntryKind::Directory)
        {
            std::vector<std::wstring> children;
            ForEachListed(entry.Get(), full, nullptr,
                          [&](const std::wstring& child, EntryKind) { children.push_back(child); });
            std::optional<LinkLeftInPlace> left;
            for (const std::wstring& child : children)
            {
                Handle opened;
                const NTSTATUS status =
                    OpenRelative(entry.Get(), child,
                                 DELETE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                 FILE_OPEN, 0, opened);
                if (IsMissing(status))
                    continue;
                if (status != Success)
                    FailStatus("cannot remove", full / child, status);
                try
                {
                    RemoveOpened(entry.Get(), child, std::move(opened), full / child,
                                 name / child, removed);
                }
                catch (const LinkLeftInPlace& link)
                {
                    if (!left)
                        left = link;
                }
            }
            if (left)
                throw *left;
        }
        Gate().BeforeChange(ChangeKind::Remove, full, {});
        Delete(entry, full);
        entry = Handle();
        if (removed)
            removed(name);
    }

    static Handle DuplicateOf(HANDLE handle)
    {
        HANDLE copy = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            return Handle();
        return Handle(copy);
    }

    static bool SameVolumeHandles(HANDLE first, HANDLE second)
    {
        BY_HANDLE_FILE_INFORMATION a{};
        BY_HANDLE_FILE_INFORMATION b{};
        return GetFileInformationByHandle(first, &a) && GetFileInformationByHandle(second, &b) &&
               a.dwVolumeSerialNumber == b.dwVolumeSerialNumber;
    }

    WindowsAnchoredFolder& Windows(AnchoredFolder& other, const fs::path& name)
    {
        auto* windows = dynamic_cast<WindowsAnchoredFolder*>(&other);
        if (!windows)
            Fail("is not a folder of this system", other.Path(), name,
                 std::make_error_code(std::errc::invalid_argument));
        return *windows;
    }

    fs::path m_path;
    SharedHandle m_handle;
    std::shared_ptr<WrittenFiles> m_written;
};

} // namespace

std::unique_ptr<AnchoredFolder> OpenAnchoredFolder(const fs::path& path)
{
    if (!path.is_absolute())
        Fail("is not a full path", path, std::make_error_code(std::errc::invalid_argument));
    // Links on the way to the folder itself are the player's and are followed, this once.
    Handle folder(CreateFileW(windows::SystemPath(path).c_str(), FolderAccess, ShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.Valid())
        FailLastError("cannot open the folder", path);
    if ((TagOf(folder.Get(), path).attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        Fail("is not a folder", path, std::make_error_code(std::errc::not_a_directory));
    return std::make_unique<WindowsAnchoredFolder>(path, std::make_shared<Handle>(std::move(folder)),
                                                   std::make_shared<WrittenFiles>());
}

} // namespace velt::platform
