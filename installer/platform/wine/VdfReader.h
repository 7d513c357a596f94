// Valve's KeyValues text, the format of Steam's libraryfolders.vdf: quoted (or bare) keys,
// each followed by a quoted value or by a block of further keys in braces.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::platform::wine
{

struct VdfNode
{
    std::string key;
    // The text of a key that has a value; empty for a block.
    std::string value;
    bool isBlock = false;
    // The keys of a block, in file order.
    std::vector<VdfNode> children;

    // The first child whose key equals `name` without regard to ASCII case, as Steam compares
    // keys; nothing when there is none.
    const VdfNode* Child(std::string_view name) const;
};

// The top-level keys of the text, or nothing when it is not well formed: an unclosed block or
// quote, a brace where a key belongs, a key without a value, or blocks nested deeper than
// any real file does. Line comments (//) and conditions in brackets ([$WIN32]) are passed over.
std::optional<std::vector<VdfNode>> ParseVdf(std::string_view text);

// The library folders listed in the text of Steam's libraryfolders.vdf, in file order: the
// newer form (a numbered block per library with its "path") and the older one (the path as
// the numbered key's value). Nothing when the text is not well formed or holds no library
// list.
std::optional<std::vector<std::filesystem::path>> LibrariesListedIn(std::string_view vdfText);

} // namespace velt::platform::wine
