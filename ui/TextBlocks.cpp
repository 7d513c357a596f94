#include "TextBlocks.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace
{

std::uint32_t Narrow(std::size_t value)
{
    if (value > UINT32_MAX)
        throw std::length_error("log text beyond 4 GiB");
    return static_cast<std::uint32_t>(value);
}

} // namespace

TextBlocks::Place TextBlocks::Append(std::string_view text)
{
    if (m_blocks.empty() || (!m_blocks.back().empty() && m_blocks.back().size() + text.size() > BlockBytes))
    {
        Narrow(m_blocks.size() + 1);
        // The whole room at once: it is touched only as far as text is written into it, and a
        // block that grew step by step would copy itself each time.
        m_blocks.emplace_back().reserve(std::max(BlockBytes, text.size()));
    }
    std::string& last = m_blocks.back();
    const Place place{Narrow(m_blocks.size() - 1), Narrow(last.size())};
    Narrow(last.size() + text.size());
    last += text;
    return place;
}

std::uint32_t TextBlocks::Adopt(TextBlocks other)
{
    const std::uint32_t first = Narrow(m_blocks.size());
    Narrow(m_blocks.size() + other.m_blocks.size());
    m_blocks.reserve(m_blocks.size() + other.m_blocks.size());
    for (std::string& block : other.m_blocks)
    {
        // The last block of a small batch holds little of its room; kept for as long as the
        // view lives, that room is given back (a copy of what little it holds).
        if (block.capacity() / 2 > block.size())
            block.shrink_to_fit();
        m_blocks.push_back(std::move(block));
    }
    return first;
}

std::string_view TextBlocks::At(Place place, std::size_t length) const
{
    return std::string_view(m_blocks.at(place.block)).substr(place.offset, length);
}

TextBlocks::Place TextBlocks::End() const
{
    if (m_blocks.empty())
        return {0, 0};
    return {Narrow(m_blocks.size() - 1), Narrow(m_blocks.back().size())};
}

std::vector<std::string_view> TextBlocks::PiecesFrom(Place place) const
{
    std::vector<std::string_view> pieces;
    for (std::size_t block = place.block; block < m_blocks.size(); ++block)
    {
        const std::string_view text(m_blocks[block]);
        pieces.push_back(block == place.block ? text.substr(std::min<std::size_t>(place.offset, text.size())) : text);
    }
    return pieces;
}

std::string TextBlocks::From(Place place) const
{
    const std::vector<std::string_view> pieces = PiecesFrom(place);
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

std::size_t TextBlocks::Size() const
{
    std::size_t size = 0;
    for (const std::string& block : m_blocks)
        size += block.size();
    return size;
}
