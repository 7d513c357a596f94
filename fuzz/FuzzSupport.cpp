/*
 * Gives the fuzz targets a temporary folder that lasts as long as the process, whole-file reads
 * and writes inside it, and an abort that reports a broken promise.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzz
{

namespace
{

class Scratch
{
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "velt-fuzz-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so afterwards the pattern holds the real folder
        // name.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder below " + pattern);
        m_path = pattern;
    }
    ~Scratch()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

const fs::path& ScratchFolder()
{
    static const Scratch scratch;
    return scratch.Path();
}

void WriteBytes(const fs::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a failed write; the stream's destructor would swallow it.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Fail(const std::string& what, std::size_t inputSize)
{
    std::fprintf(stderr, "fuzz finding (%zu-byte input): %s\n", inputSize, what.c_str());
    // Abort runs no static destructors, so the scratch folder outlives a finding.
    std::abort();
}

} // namespace fuzz
