// The blocks a log's text is kept in: every text reads back whole where it was put, across
// blocks, after the blocks moved to another holder, and as one string or in pieces.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextBlocks.h"

namespace
{

struct Written
{
    std::string text;
    TextBlocks::Place place;
};

std::string Joined(const std::vector<std::string_view>& pieces)
{
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

} // namespace

TEST(TextBlocks, EveryTextReadsBackWholeWhereItWasPutAcrossBlocksAndAfterAMove)
{
    // Enough short texts to fill a block and start the next; one longer than a block; one that
    // fills the rest of a block to the byte; then short ones again.
    std::vector<std::string> texts;
    std::size_t size = 0;
    for (int line = 0; size < TextBlocks::BlockBytes + 5000; ++line)
    {
        texts.push_back("<p>line " + std::to_string(line) + std::string(90, 'x') + "</p><br />\n");
        size += texts.back().size();
    }
    texts.push_back(std::string(TextBlocks::BlockBytes + 10, 'L'));
    texts.push_back("after the long one");
    texts.push_back(std::string(TextBlocks::BlockBytes - texts.back().size(), 'F'));
    texts.push_back("first of a new block");
    texts.push_back("");
    texts.push_back("last");

    TextBlocks written;
    std::vector<Written> placed;
    std::string all;
    for (const std::string& text : texts)
    {
        placed.push_back({text, written.Append(text)});
        all += text;
    }
    for (const Written& one : placed)
        ASSERT_EQ(written.At(one.place, one.text.size()), one.text) << one.text.substr(0, 20);
    EXPECT_EQ(written.From({0, 0}), all);

    // Several blocks, each text in one of them; the long one alone in its own.
    const std::size_t longOne = texts.size() - 6;
    EXPECT_GT(placed[longOne].place.block, 0u);
    EXPECT_EQ(placed[longOne].place.offset, 0u);
    EXPECT_EQ(placed[longOne + 1].place.block, placed[longOne].place.block + 1);
    EXPECT_EQ(placed[longOne + 2].place.block, placed[longOne + 1].place.block) << "fits to the byte";
    EXPECT_EQ(placed[longOne + 3].place.block, placed[longOne + 2].place.block + 1);
    EXPECT_EQ(placed[longOne + 3].place.offset, 0u);

    // Moved after what another holder has: the same texts at the same places, numbered on.
    TextBlocks view;
    const std::string opening = "<html><body>\n";
    view.Append(opening);
    const std::uint32_t first = view.Adopt(std::move(written));
    EXPECT_EQ(first, 1u);
    for (const Written& one : placed)
    {
        const TextBlocks::Place moved{first + one.place.block, one.place.offset};
        ASSERT_EQ(view.At(moved, one.text.size()), one.text) << one.text.substr(0, 20);
    }
    view.Append("</body></html>\n");
    EXPECT_EQ(view.From({0, 0}), opening + all + "</body></html>\n");
    const TextBlocks::Place second{first + placed[1].place.block, placed[1].place.offset};
    EXPECT_EQ(Joined(view.PiecesFrom(second)), view.From(second));
    EXPECT_EQ(view.From(second), all.substr(texts[0].size()) + "</body></html>\n");
    EXPECT_EQ(view.From(view.End()), "");
}
