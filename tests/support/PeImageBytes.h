// Windows library images made byte by byte for tests: the DOS header and the NT headers as a
// linker lays them out, with no sections behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PeHeaders
{
    std::uint16_t machine = 0x8664;         // AMD64
    std::uint16_t optionalHeaderMagic = 0x20b; // PE32+
    std::uint16_t characteristics = 0x2022; // executable image, large address aware, DLL
    std::uint32_t ntHeadersOffset = 0x80;
};

inline PeHeaders Amd64Dll()
{
    return {};
}

inline PeHeaders I386Dll()
{
    return {.machine = 0x14c, .optionalHeaderMagic = 0x10b, .characteristics = 0x2102};
}

inline PeHeaders Amd64Exe()
{
    return {.characteristics = 0x0022};
}

inline void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value,
                            std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Offsets into the NT headers, which start at ntHeadersOffset.
inline constexpr std::size_t PeMachineAt = 4;
inline constexpr std::size_t PeSizeOfOptionalHeaderAt = 4 + 16;
inline constexpr std::size_t PeCharacteristicsAt = 4 + 18;
inline constexpr std::size_t PeOptionalHeaderAt = 4 + 20;

inline std::string PeImageBytes(const PeHeaders& headers = {})
{
    const std::size_t optionalHeaderSize = headers.optionalHeaderMagic == 0x20b ? 0xf0 : 0xe0;
    const std::size_t nt = headers.ntHeadersOffset;
    std::string bytes(nt + PeOptionalHeaderAt + optionalHeaderSize, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    PutLittleEndian(bytes, 0x3c, headers.ntHeadersOffset, 4);
    bytes.replace(nt, 4, std::string("PE\0\0", 4));
    PutLittleEndian(bytes, nt + PeMachineAt, headers.machine, 2);
    PutLittleEndian(bytes, nt + PeSizeOfOptionalHeaderAt, static_cast<std::uint32_t>(optionalHeaderSize), 2);
    PutLittleEndian(bytes, nt + PeCharacteristicsAt, headers.characteristics, 2);
    PutLittleEndian(bytes, nt + PeOptionalHeaderAt, headers.optionalHeaderMagic, 2);
    return bytes;
}
