// Steam's libraryfolders.vdf is written by another program and may be cut short or hand
// edited: any bytes must parse to a tree or to nothing, never crash or hang the reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/wine/VdfReader.h"

namespace
{

// Walks the tree as the library search does, so every node is touched.
std::size_t Visit(const velt::platform::wine::VdfNode& node)
{
    std::size_t size = node.key.size() + node.value.size();
    for (const velt::platform::wine::VdfNode& child : node.children)
        size += Visit(child);
    if (const velt::platform::wine::VdfNode* path = node.Child("path"))
        size += path->value.size();
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    volatile std::size_t seen = 0;
    if (const auto top = velt::platform::wine::ParseVdf(text))
    {
        for (const velt::platform::wine::VdfNode& node : *top)
            seen = seen + Visit(node);
    }
    if (const auto libraries = velt::platform::wine::LibrariesListedIn(text))
        seen = seen + libraries->size();
    return 0;
}
