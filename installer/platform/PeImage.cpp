#include "platform/PeImage.h"

#include <array>
#include <cstddef>
#include <fstream>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

constexpr std::uint16_t DosMagic = 0x5a4d;       // "MZ"
constexpr std::uint32_t PeSignature = 0x00004550; // "PE\0\0"
constexpr std::uint16_t MachineAmd64 = 0x8664;
constexpr std::uint16_t OptionalHeaderPe32Plus = 0x20b;
constexpr std::uint16_t CharacteristicDll = 0x2000;
constexpr std::uint16_t CharacteristicExecutableImage = 0x0002;
// The fixed part of a PE32+ optional header, up to and including NumberOfRvaAndSizes: what the
// loader reads of every 64-bit image before its data directories.
constexpr std::size_t OptionalHeaderPe32PlusFixedSize = 112;

// The DOS header is 64 bytes; its last field is the offset of the NT headers (e_lfanew).
constexpr std::size_t DosHeaderSize = 64;
constexpr std::size_t NtHeadersOffsetAt = 0x3c;

// What the check needs from the NT headers: the signature, the COFF file header (Machine
// first, Characteristics last) and the first field of the optional header, its magic.
constexpr std::size_t MachineAt = 4;
constexpr std::size_t SizeOfOptionalHeaderAt = 4 + 16;
constexpr std::size_t CharacteristicsAt = 4 + 18;
constexpr std::size_t OptionalHeaderAt = 4 + 20;
constexpr std::size_t OptionalHeaderMagicSize = 2;
constexpr std::size_t NtHeadersNeeded = OptionalHeaderAt + OptionalHeaderMagicSize;

template <std::size_t Size>
std::optional<std::array<unsigned char, Size>> ReadAt(std::ifstream& in, std::uint64_t offset)
{
    std::array<unsigned char, Size> bytes{};
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(Size));
    if (!in || in.gcount() != static_cast<std::streamsize>(Size))
        return std::nullopt;
    return bytes;
}

// PE fields are little-endian whatever the host.
std::uint16_t Little16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t Little32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

} // namespace

std::uint32_t CheckPeImage(const fs::path& file)
{
    // Only a file that is not there counts as missing; one that is there but cannot be read
    // is as unusable to the loader as one with broken headers. Anything but a regular file is
    // refused before it is opened: opening a named pipe waits for a writer that never comes,
    // and a device could answer with anything.
    std::error_code statusError;
    const fs::file_status status = fs::status(file, statusError);
    if (status.type() == fs::file_type::not_found)
        return ErrorModuleNotFound;
    if (status.type() != fs::file_type::regular)
        return ErrorBadImageFormat;
    std::error_code sizeError;
    const std::uintmax_t fileSize = fs::file_size(file, sizeError);
    if (sizeError)
        return ErrorBadImageFormat;

    std::ifstream in(file, std::ios::binary);
    if (!in)
        return ErrorBadImageFormat;

    const auto dosHeader = ReadAt<DosHeaderSize>(in, 0);
    if (!dosHeader || Little16(dosHeader->data()) != DosMagic)
        return ErrorBadImageFormat;

    // A read past the end of the file fails, so an offset beyond it needs no test of its own.
    const std::uint32_t ntHeadersOffset = Little32(dosHeader->data() + NtHeadersOffsetAt);
    const auto ntHeaders = ReadAt<NtHeadersNeeded>(in, ntHeadersOffset);
    if (!ntHeaders)
        return ErrorBadImageFormat;

    // The loader maps the whole optional header the file header declares: headers that end
    // before it are a cut-short image, whatever the fields read so far say.
    const unsigned char* nt = ntHeaders->data();
    const std::uint64_t optionalHeaderSize = Little16(nt + SizeOfOptionalHeaderAt);
    if (optionalHeaderSize < OptionalHeaderPe32PlusFixedSize ||
        std::uint64_t{ntHeadersOffset} + OptionalHeaderAt + optionalHeaderSize > fileSize)
        return ErrorBadImageFormat;

    const bool valid = Little32(nt) == PeSignature && Little16(nt + MachineAt) == MachineAmd64 &&
                       Little16(nt + OptionalHeaderAt) == OptionalHeaderPe32Plus &&
                       (Little16(nt + CharacteristicsAt) & CharacteristicDll) != 0 &&
                       (Little16(nt + CharacteristicsAt) & CharacteristicExecutableImage) != 0;
    return valid ? 0 : ErrorBadImageFormat;
}

} // namespace velt::platform
