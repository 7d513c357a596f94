// The strict reader of the game's Options.ini values: only the "key = value" line the game
// writes counts.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "steps/OptionsValues.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

struct ValueCase
{
    const char* name;
    std::string content;
    std::optional<std::string> forcedDx9;
};

void PrintTo(const ValueCase& value, std::ostream* out) { *out << value.name; }

class OptionsValueTest : public testing::TestWithParam<ValueCase>
{
};

} // namespace

TEST_P(OptionsValueTest, ReadsOnlyTheGamesOwnForm)
{
    EXPECT_EQ(velt::detail::OptionsValue(GetParam().content, velt::detail::ForcedDx9Key),
              GetParam().forcedDx9);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OptionsValueTest,
    testing::Values(
        ValueCase{"WindowsLineEnds", "[options]\r\nforcedx9 = 1\r\nfullscreen = 0\r\n", "1"},
        ValueCase{"UnixLineEnds", "[options]\nforcedx9 = 0\n", "0"},
        ValueCase{"LastLineWithoutALineEnd", "fullscreen = 0\nforcedx9 = 1", "1"},
        ValueCase{"LoneCarriageReturns", "a = 1\rforcedx9 = 1\rb = 2", "1"},
        ValueCase{"ValueKeptWhole", "forcedx9 = 10 \r\n", "10 "},
        ValueCase{"EmptyValue", "forcedx9 = \r\nb = 1\r\n", ""},
        ValueCase{"FirstOfTwoLines", "forcedx9 = 0\nforcedx9 = 1\n", "0"},
        ValueCase{"NoBlanks", "forcedx9=1\n", std::nullopt},
        ValueCase{"CapitalLetters", "ForcedDX9 = 1\n", std::nullopt},
        ValueCase{"NotAtTheLineStart", " forcedx9 = 1\n;forcedx9 = 1\n", std::nullopt},
        ValueCase{"LongerKey", "forcedx9x = 1\nforcedx = 1\n", std::nullopt},
        ValueCase{"KeyWithoutItsEqualsSign", "forcedx9\n= 1\n", std::nullopt},
        ValueCase{"EmptyFile", "", std::nullopt}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(ReadSettingsText, TellsAReadableFileFromAMissingOneAndOnesThatAreNoSettingsFile)
{
    TempTree tree;
    using State = velt::detail::OptionsText::State;
    const fs::path options = tree.Write("Options.ini", "forcedx9 = 1\r\n");
    const velt::detail::OptionsText read = velt::detail::ReadSettingsText(options);
    EXPECT_EQ(read.state, State::Read);
    EXPECT_EQ(read.content, "forcedx9 = 1\r\n");

    EXPECT_EQ(velt::detail::ReadSettingsText(tree / "missing.ini").state, State::Missing);
    EXPECT_EQ(velt::detail::ReadSettingsText(tree.MakeDir("folder.ini")).state, State::Unreadable);
    const fs::path huge = tree.Write(
        "huge.ini", std::string(static_cast<std::size_t>(velt::detail::OptionsFileSizeLimit) + 1, 'x'));
    const velt::detail::OptionsText tooLarge = velt::detail::ReadSettingsText(huge);
    EXPECT_EQ(tooLarge.state, State::Unreadable);
    EXPECT_FALSE(tooLarge.reason.empty());
}
