// What the fuzz targets share: a scratch folder of their own and a verdict that stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz
{

// A folder made once per process below the system's temporary folder and removed at exit.
const std::filesystem::path& ScratchFolder();

// Writes the bytes to the file, replacing it.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& file);

// Reports a broken promise with the input's size and stops the process, so that libFuzzer
// saves the input as a finding.
[[noreturn]] void Fail(const std::string& what, std::size_t inputSize);

} // namespace fuzz
