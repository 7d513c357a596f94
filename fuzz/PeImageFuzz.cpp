// The image check on any bytes. The promise: it never crashes or hangs, answers 0 or 193 for a
// file that is there, and accepts only an executable 64-bit x86 DLL whose header fields, and
// the whole optional header the file header declares (at least its 112-byte fixed part), lie
// within the file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/PeImage.h"

namespace
{

std::uint32_t Little(const std::uint8_t* bytes, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
}

// Empty when an accepted image really is a complete set of 64-bit DLL headers.
std::string JudgeAccepted(const std::uint8_t* data, std::size_t size)
{
    if (size < 64 || data[0] != 'M' || data[1] != 'Z')
        return "accepted without a whole DOS header";
    const std::uint64_t nt = Little(data + 0x3c, 4);
    if (nt + 24 > size)
        return "accepted with the file header outside the file";
    const std::uint64_t optionalSize = Little(data + nt + 20, 2);
    if (optionalSize < 112 || nt + 24 + optionalSize > size)
        return "accepted an optional header shorter than a 64-bit one, or one that ends past the "
               "file";
    if (Little(data + nt, 4) != 0x4550 || Little(data + nt + 4, 2) != 0x8664 ||
        Little(data + nt + 24, 2) != 0x20b || (Little(data + nt + 22, 2) & 0x2000) == 0 ||
        (Little(data + nt + 22, 2) & 0x0002) == 0)
        return "accepted something that is no 64-bit x86 DLL";
    return "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto image = fuzz::ScratchFolder() / "d3d11.dll";
    fuzz::WriteBytes(image, std::string_view(reinterpret_cast<const char*>(data), size));

    const std::uint32_t answer = velt::platform::CheckPeImage(image);
    if (answer == velt::platform::ErrorBadImageFormat)
        return 0;
    if (answer != 0)
        fuzz::Fail("answered " + std::to_string(answer) + " for a file that is there", size);
    const std::string verdict = JudgeAccepted(data, size);
    if (!verdict.empty())
        fuzz::Fail(verdict, size);
    return 0;
}
