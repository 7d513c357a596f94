// A log's text kept in blocks of whole lines. Text handed from the thread that writes a log to
// the view that shows it moves block by block: it is written once, into the block the view then
// keeps, and never copied into one growing string (which doubles, copies and touches fresh
// memory as it grows, and holds the log twice while a batch of it is taken in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextBlocks
{
public:
    // A block's room: a few thousand lines. A longer text gets a block of its own size.
    static constexpr std::size_t BlockBytes = std::size_t{1} << 20;

    struct Place
    {
        std::uint32_t block;
        std::uint32_t offset;
    };
    // A text's place and length, such as a line's.
    struct Span
    {
        Place place;
        std::uint32_t length;
    };

    // Appends `text` whole to the last block, or to a new one when the last has no room left
    // for it; returns where it begins.
    Place Append(std::string_view text);
    // Takes every block of `other` after this one's; returns the number the first one gets
    // here. A block mostly empty gives its unused room back.
    std::uint32_t Adopt(TextBlocks other);

    std::string_view At(Place place, std::size_t length) const;
    // Where the next text appended to the last block would begin.
    Place End() const;
    // The text from `place` to the end, in one string, and as the pieces it is kept in.
    std::string From(Place place) const;
    std::vector<std::string_view> PiecesFrom(Place place) const;
    std::size_t Size() const;

private:
    std::vector<std::string> m_blocks;
};
