#include "steps/OptionsValues.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

constexpr std::string_view Assignment = " = ";

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

} // namespace

std::optional<OptionsValueSpan> FindOptionsValue(std::string_view content, std::string_view key)
{
    std::size_t lineStart = 0;
    while (lineStart <= content.size())
    {
        std::size_t lineEnd = lineStart;
        while (lineEnd < content.size() && !IsLineBreak(content[lineEnd]))
            ++lineEnd;
        const std::string_view line = content.substr(lineStart, lineEnd - lineStart);
        if (line.size() >= key.size() + Assignment.size() && line.starts_with(key) &&
            line.substr(key.size(), Assignment.size()) == Assignment)
            return OptionsValueSpan{lineStart + key.size() + Assignment.size(), lineEnd};
        if (lineEnd == content.size())
            break;
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}

std::optional<std::string> OptionsValue(std::string_view content, std::string_view key)
{
    const std::optional<OptionsValueSpan> span = FindOptionsValue(content, key);
    if (!span)
        return std::nullopt;
    return std::string(content.substr(span->begin, span->end - span->begin));
}

OptionsText ReadSettingsText(const fs::path& file)
{
    OptionsText text;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found)
        return text;
    text.state = OptionsText::State::Unreadable;
    if (error)
    {
        text.reason = error.message();
        return text;
    }
    // A named pipe would block the read for ever, and a folder has no text.
    if (status.type() != fs::file_type::regular)
    {
        text.reason = "it is not a regular file";
        return text;
    }
    const std::uintmax_t size = fs::file_size(file, error);
    if (error)
    {
        text.reason = error.message();
        return text;
    }
    if (size > OptionsFileSizeLimit)
    {
        text.reason = "it is far larger than a settings file";
        return text;
    }

    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        text.reason = "it cannot be opened for reading";
        return text;
    }
    // Up to one byte past the limit, so that a file that grew since its size was asked for is
    // still refused; the buffer starts at the size it had, as a settings file is small and
    // the whole limit would be a megabyte cleared for every read.
    constexpr std::size_t most = static_cast<std::size_t>(OptionsFileSizeLimit) + 1;
    std::string content;
    std::size_t filled = 0;
    std::size_t room = std::min(static_cast<std::size_t>(size) + 1, most);
    for (;;)
    {
        content.resize(room);
        in.read(content.data() + filled, static_cast<std::streamsize>(room - filled));
        filled += static_cast<std::size_t>(in.gcount());
        if (in.bad() || (!in.eof() && in.fail()))
        {
            text.reason = "it could not be read";
            return text;
        }
        if (filled < room || room == most)
            break;
        room = std::min(room * 2, most);
    }
    content.resize(filled);
    if (content.size() > OptionsFileSizeLimit)
    {
        text.reason = "it is far larger than a settings file";
        return text;
    }
    text.state = OptionsText::State::Read;
    text.content = std::move(content);
    return text;
}

} // namespace velt::detail
