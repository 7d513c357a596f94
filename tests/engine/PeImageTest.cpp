/*
 * Checks the code CheckPeImage gives for a file on disk: 0 for a loadable 64-bit x86 DLL, 193 when
 * something is there but is no such image, 126 when nothing is found. A large table drives most of
 * it: valid image bytes come from PeImageBytes, the helpers here patch or cut one header detail,
 * and the result is written to a temporary folder and judged by path. The remaining tests cover
 * what bytes alone can't express: folders, named pipes, links and non-ASCII paths.
 */
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "platform/PeImage.h"
#include "support/PeImageBytes.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::CheckPeImage;

namespace
{

std::string RandomBytes(std::size_t size)
{
    // The seed is fixed so that a failing run can be repeated with the same bytes.
    std::mt19937 generator(20240611);
    // The distribution draws int because the standard does not allow char types here; 0 to 255
    // covers each byte value.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(byte(generator));
    return bytes;
}

std::string WithNtHeadersOffset(std::string bytes, std::uint32_t offset)
{
    // 0x3c is where the DOS header keeps the 4-byte file offset of the NT headers. Only this
    // pointer changes; the headers themselves stay where they were.
    PutLittleEndian(bytes, 0x3c, offset, 4);
    return bytes;
}

std::string WithSignature(std::string bytes, const std::string& signature)
{
    // The signature must be exactly 4 bytes long. Any other length would shift the headers behind
    // it, and the case would no longer test the signature alone.
    bytes.replace(Amd64Dll().ntHeadersOffset, 4, signature);
    return bytes;
}

// Where a valid image's optional header begins and where its magic ends.
const std::size_t OptionalHeaderStart = Amd64Dll().ntHeadersOffset + PeOptionalHeaderAt;
// With the NT headers at 0x80, the 4-byte signature and 20-byte file header put the optional
// header at 152, so its 2-byte magic ends at 154.
const std::size_t EndOfMagic = OptionalHeaderStart + 2;

std::string WithOptionalHeaderSize(std::string bytes, std::uint32_t size)
{
    // The field is 2 bytes wide. Only the declared size changes, so a caller that wants the file
    // to end there too must cut the bytes itself.
    PutLittleEndian(bytes, Amd64Dll().ntHeadersOffset + PeSizeOfOptionalHeaderAt, size, 2);
    return bytes;
}

// The cut-short image a report showed passing as a valid library: 154 bytes, the NT headers at
// 0x80 and only 26 bytes of them, declaring a 0xf0-byte optional header.
std::string CutShortReportedImage()
{
    return PeImageBytes(Amd64Dll()).substr(0, 154);
}

// One row of the table: the bytes to write and the Windows code expected for them. An empty string
// still makes a file, which gives 193, while no value makes none, which gives 126.
struct ImageCase
{
    const char* what;
    std::optional<std::string> bytes; // nothing: no file at all
    std::uint32_t expected;
};

} // namespace

TEST(PeImage, AcceptsOnlyA64BitX86DllAndAnswersWithWindowsCodes)
{
    const std::string dll = PeImageBytes(Amd64Dll());
    // Rows often come in pairs around a limit: a declared size of 112 with the file ending there
    // passes, 111 fails. Cutting at 0x3e splits the 4-byte offset field at 0x3c. Signatures are
    // built with an explicit length of 4, since a plain literal would stop at its first null.
    const ImageCase cases[] = {
        {"valid 64-bit DLL", dll, 0},
        {"32-bit DLL", PeImageBytes(I386Dll()), 193},
        {"64-bit EXE", PeImageBytes(Amd64Exe()), 193},
        {"ARM64 DLL", PeImageBytes({.machine = 0xaa64}), 193},
        {"PE32 optional header on an x86-64 machine", PeImageBytes({.optionalHeaderMagic = 0x10b}), 193},
        {"NT headers further into the file", PeImageBytes({.ntHeadersOffset = 0x200}), 0},
        {"headers end right after the declared optional header", dll, 0},
        {"fixed part of the optional header declared, file ends there", WithOptionalHeaderSize(dll.substr(0, OptionalHeaderStart + 112), 112), 0},
        {"optional header declared one byte short of its fixed part", WithOptionalHeaderSize(dll.substr(0, OptionalHeaderStart + 111), 111), 193},
        {"optional header declared 2 bytes long, file ends there", WithOptionalHeaderSize(dll.substr(0, EndOfMagic), 2), 193},
        {"DLL without the executable-image flag", PeImageBytes({.characteristics = 0x2020}), 193},
        {"file ends one byte before the declared optional header does", dll.substr(0, dll.size() - 1), 193},
        {"headers end right after the optional header magic", dll.substr(0, EndOfMagic), 193},
        {"154 bytes declaring a 0xf0-byte optional header", CutShortReportedImage(), 193},
        {"declared optional header too small for its magic", WithOptionalHeaderSize(dll, 1), 193},
        {"no optional header declared", WithOptionalHeaderSize(dll, 0), 193},
        {"truncated inside the optional header magic", dll.substr(0, EndOfMagic - 1), 193},
        {"truncated inside the file header", dll.substr(0, Amd64Dll().ntHeadersOffset + 10), 193},
        {"truncated inside the DOS header", dll.substr(0, 0x3e), 193},
        {"NT headers offset past the end", WithNtHeadersOffset(dll, static_cast<std::uint32_t>(dll.size())), 193},
        {"NT headers offset at the top of the range", WithNtHeadersOffset(dll, 0xffffffffu), 193},
        {"wrong PE signature", WithSignature(dll, std::string("PE\0\1", 4)), 193},
        {"NE signature", WithSignature(dll, std::string("NE\0\0", 4)), 193},
        {"no MZ magic", "ZM" + dll.substr(2), 193},
        {"random bytes", RandomBytes(4096), 193},
        {"empty file", std::string(), 193},
        {"missing file", std::nullopt, 126},
    };

    TempTree tree;
    int index = 0;
    for (const ImageCase& image : cases)
    {
        SCOPED_TRACE(image.what);
        // A folder for each case lets the file name stay d3d11.dll throughout and keeps one case's
        // file from standing in for the missing one.
        const fs::path relative = fs::path("case" + std::to_string(index++)) / "d3d11.dll";
        if (image.bytes)
            tree.Write(relative, *image.bytes);
        EXPECT_EQ(CheckPeImage(tree / relative), image.expected);
    }
}

TEST(PeImage, AFolderIsThereButIsNoImage)
{
    TempTree tree;
    // A folder exists, so the answer is 193 and not the 126 of a missing file.
    EXPECT_EQ(CheckPeImage(tree.MakeDir("d3d11.dll")), 193u);
}

// A named pipe is never opened: opening it would wait for a writer for ever. No writer is
// ever attached here, so a check that opens it hangs this test instead of failing it.
TEST(PeImage, RefusesANamedPipeWithoutOpeningIt)
{
    TempTree tree;
    const fs::path pipe = tree / "d3d11.dll";
    if (!TryCreateNamedPipe(pipe))
        GTEST_SKIP() << "this system makes no named pipes";
    EXPECT_EQ(CheckPeImage(pipe), 193u);
    // The pipe must also still be there afterwards, neither removed nor replaced.
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

TEST(PeImage, ALinkIsJudgedByWhatItLeadsTo)
{
    TempTree tree;
    const fs::path image = tree.Write("real/d3d11.dll", PeImageBytes());
    std::error_code linkError;
    // The first link doubles as a probe: its error code turns a system without links into a skip.
    // The later link uses the throwing overload, as links are known to work by then.
    fs::create_symlink(image, tree / "linked.dll", linkError);
    if (linkError)
        GTEST_SKIP() << "this system makes no symbolic links here: " << linkError.message();
    fs::create_symlink(tree / "gone.dll", tree / "dangling.dll");
    EXPECT_EQ(CheckPeImage(tree / "linked.dll"), 0u);
    // A link that leads nowhere leaves nothing for the loader to find.
    EXPECT_EQ(CheckPeImage(tree / "dangling.dll"), 126u);
}

TEST(PeImage, ReadsNonAsciiPaths)
{
    TempTree tree;
    const fs::path file = tree.Write(PathFromText("Zoë/Spiele/d3d11.dll"), PeImageBytes());
    EXPECT_EQ(CheckPeImage(file), 0u);
}
