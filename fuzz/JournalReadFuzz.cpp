// The journal reader and the check of what a journal names, on any bytes. The promise: they
// never crash or hang, and no record that both accept names a path outside the directories the
// journal's heading records (a journal of the first version, which records none, stands for
// fixed ones), once "." and ".." are resolved: every path lies below the package, game or
// documents directory, or is a folder on the way to the game's executable folder or the Mods
// folder, which a run may have to create.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "journal/JournalFile.h"
#include "journal/JournalPlaces.h"

namespace fs = std::filesystem;
using velt::detail::Change;
using velt::detail::JournalContent;
using velt::detail::JournalFile;
using velt::detail::RunPlaces;
using velt::detail::UnreadableJournal;

namespace
{

// Component by component, as text: independent of the code under test.
bool IsBelow(const fs::path& inner, const fs::path& outer)
{
    if (outer.empty())
        return false;
    auto part = inner.begin();
    for (const fs::path& outerPart : outer)
    {
        if (outerPart.empty())
            continue;
        if (part == inner.end() || *part != outerPart)
            return false;
        ++part;
    }
    return true;
}

std::string Judge(const RunPlaces& places, const Change& change, const fs::path& raw)
{
    if (!raw.is_absolute())
        return "accepted a path that is not absolute";
    const fs::path path = raw.lexically_normal();
    for (const fs::path& part : path)
        if (part == "..")
            return "accepted a path that climbs above the root";
    const fs::path package = places.packageDir.lexically_normal();
    const fs::path game = places.gameDir.lexically_normal();
    const fs::path documents = places.documentsDir.lexically_normal();
    if (IsBelow(path, package) || IsBelow(path, game) || IsBelow(path, documents))
        return "";
    if (change.kind == Change::Kind::CreatedFolder &&
        (IsBelow(game / "Game" / "Bin", path) || IsBelow(documents / "Mods", path)))
        return "";
    return "accepted " + raw.string() + ", outside the journal's directories";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    JournalContent content;
    try
    {
        content = JournalFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    catch (const UnreadableJournal&)
    {
        return 0;
    }
    const RunPlaces places = content.places.value_or(
        RunPlaces{std::nullopt, "/fuzz/package", "/fuzz/game", "/fuzz/documents"});
    if (content.wholeLength > size)
        fuzz::Fail("read past the end of the journal", size);
    for (const Change& change : content.changes)
    {
        if (velt::detail::ForeignPath(places, change))
            continue;
        for (const fs::path& path : {change.first, change.second})
        {
            if (path.empty())
                continue;
            const std::string verdict = Judge(places, change, path);
            if (!verdict.empty())
                fuzz::Fail(verdict, size);
        }
    }
    return 0;
}
