// "Save Log...": the log document written to a file the user picks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class wxWindow;

namespace velt::wizard
{

// Asks where to save, proposing `fileName` in the working directory (the package folder), and
// writes the document's bytes there unchanged. A file that cannot be written is reported in a
// box; nothing else is touched.
void SaveLog(wxWindow& parent, const std::vector<std::string_view>& document,
             const std::string& fileName);

// Writes the bytes to the file, replacing it; throws std::runtime_error naming the file and the
// reason when it cannot. The document may come in pieces, written one after another.
void WriteLogFile(const std::filesystem::path& file, const std::vector<std::string_view>& document);

} // namespace velt::wizard
