/*
 * Turns each log line into plain text on a stream that the caller owns and must keep alive while
 * the sink is used. Line writes the kind's name and the unescaped text, then flushes for headings
 * and errors; Closed flushes what remains.
 */
#include "TextLogSink.h"

#include <array>
#include <utility>

std::string_view LogKindName(LogStyle style)
{
    switch (style)
    {
    case LogStyle::Info: return "info";
    case LogStyle::Warning: return "warning";
    case LogStyle::Error: return "error";
    case LogStyle::Note: return "note";
    }
    return "info";
}

std::string UnescapeLogText(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, char>, 4> Entities{{
        {"&amp;", '&'},
        {"&lt;", '<'},
        {"&gt;", '>'},
        {"&quot;", '"'},
    }};
    std::string plain;
    plain.reserve(text.size());
    std::size_t at = 0;
    // A single pass that never rereads its output: "&amp;lt;" becomes "&lt;", not "<", because the
    // position moves past the whole entity.
    while (at < text.size())
    {
        bool replaced = false;
        if (text[at] == '&')
        {
            for (const auto& [entity, character] : Entities)
            {
                if (text.substr(at).starts_with(entity))
                {
                    plain += character;
                    at += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        // An ampersand that starts none of the four entities is copied like any other character.
        if (!replaced)
            plain += text[at++];
    }
    return plain;
}

bool IsStepHeading(LogStyle style, std::string_view text)
{
    return style == LogStyle::Info && text.ends_with("...");
}

void TextLogSink::Line(LogStyle style, const std::string& text, const std::string&)
{
    *m_out << LogKindName(style) << ": " << UnescapeLogText(text) << '\n';
    if (IsStepHeading(style, text) || style == LogStyle::Error)
        m_out->flush();
}

void TextLogSink::Closed() { m_out->flush(); }
