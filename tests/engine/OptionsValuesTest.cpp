// The strict reader of the game's Options.ini values: only the "key = value" line the game
// writes counts; and the editor, which changes exactly the lines the reader reads.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "steps/OptionsEditor.h"
#include "steps/OptionsValues.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

// One row of the reader's table: the text handed to OptionsValue and the answer it must give. The
// test body holds no logic per case, so a new rule for the reader needs only another row.
struct ValueCase
{
    const char* name;
    std::string content;
    // An absent value and an empty one are different answers: "forcedx9 = " followed by a line end
    // must give "", while "forcedx9=1" must give std::nullopt because no line counted.
    std::optional<std::string> forcedDx9;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ValueCase. Without it a failure would show the struct's raw bytes instead of the case's name.
void PrintTo(const ValueCase& value, std::ostream* out) { *out << value.name; }

class OptionsValueTest : public testing::TestWithParam<ValueCase>
{
};

} // namespace

TEST_P(OptionsValueTest, ReadsOnlyTheGamesOwnForm)
{
    // Comparing optionals checks both whether a line was found and its exact text, so a trailing
    // blank that the reader trimmed away would fail here.
    EXPECT_EQ(velt::detail::OptionsValue(GetParam().content, velt::detail::ForcedDx9Key),
              GetParam().forcedDx9);
}

// A line may end with "\r\n", "\n", a lone "\r" or the end of the text. Just that line end is cut
// off: "forcedx9 = 10 \r\n" gives "10 " with its blank. Of two matching lines the first wins, so 0
// followed by 1 gives "0". The case names become part of the test names, which GoogleTest limits
// to letters, digits and underscores.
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
    // The carriage return must survive the reading. The editor promises to keep foreign bytes,
    // which it could not do if line ends were translated on the way in.
    EXPECT_EQ(read.content, "forcedx9 = 1\r\n");

    EXPECT_EQ(velt::detail::ReadSettingsText(tree / "missing.ini").state, State::Missing);
    EXPECT_EQ(velt::detail::ReadSettingsText(tree.MakeDir("folder.ini")).state, State::Unreadable);
    // One byte over the limit, the smallest size that must be refused. The text is all "x", so the
    // refusal comes from the size and not from a setting inside.
    const fs::path huge = tree.Write(
        "huge.ini", std::string(static_cast<std::size_t>(velt::detail::OptionsFileSizeLimit) + 1, 'x'));
    const velt::detail::OptionsText tooLarge = velt::detail::ReadSettingsText(huge);
    EXPECT_EQ(tooLarge.state, State::Unreadable);
    EXPECT_FALSE(tooLarge.reason.empty());
}

namespace
{

using velt::detail::OptionsChange;
using velt::detail::OptionsSetting;
using Kind = OptionsChange::Kind;

const OptionsSetting Direct3D11[] = {{velt::detail::ForcedDx9Key, "0"}};
// The order counts: the editor reports its changes in the order of the wanted settings, not in the
// order of the lines in the text.
const OptionsSetting AllThree[] = {{velt::detail::ForcedDx9Key, "0"},
                                   {velt::detail::ModsDisabledKey, "0"},
                                   {velt::detail::ScriptModsEnabledKey, "1"}};

struct EditCase
{
    const char* name;
    std::string before;
    // A view that owns nothing, so the array behind it must outlive the case. The arrays at
    // namespace scope above do; a temporary list would leave it dangling.
    std::span<const OptionsSetting> wanted;
    std::string after;
    std::vector<Kind> kinds;
};

// A literal's bytes, null characters included.
template <std::size_t Size>
std::string Bytes(const char (&literal)[Size])
{
    // Size counts the literal's closing null, which is dropped, while nulls written inside stay.
    // Building the string from the bare pointer would stop at the first null and cut
    // "\xef\xbb\xbf\0\xff" down to three bytes.
    return std::string(literal, Size - 1);
}

void PrintTo(const EditCase& edit, std::ostream* out) { *out << edit.name; }

class EditOptionsTextTest : public testing::TestWithParam<EditCase>
{
};

} // namespace

TEST_P(EditOptionsTextTest, SetsTheLinesTheReaderReadsAndKeepsEveryOtherByte)
{
    const EditCase& edit = GetParam();
    const velt::detail::OptionsEdit result = velt::detail::EditOptionsText(edit.before, edit.wanted);
    EXPECT_EQ(result.text, edit.after);
    std::vector<Kind> kinds;
    for (const OptionsChange& change : result.changes)
        kinds.push_back(change.kind);
    // One kind for each wanted setting, in the order asked. In the case with all three, forcedx9
    // is Replaced, modsdisabled Added and scriptmodsenabled AlreadySet, although the added line
    // ends up last in the section.
    EXPECT_EQ(kinds, edit.kinds);
    // What the check reads afterwards is what was asked for.
    for (const OptionsSetting& setting : edit.wanted)
        EXPECT_EQ(velt::detail::OptionsValue(result.text, setting.key), std::string(setting.value))
            << setting.key;
}

// A missing line goes after the last line of [options] that is not blank, hence before the empty
// line that precedes [other]. Without that section, the heading and the setting follow the last
// line with content, or open a blank file. New lines take the text's own line end, or "\r\n" where
// it has none, and a text that ended without a line end still does.
INSTANTIATE_TEST_SUITE_P(
    Texts, EditOptionsTextTest,
    testing::Values(
        EditCase{"LookalikeKeyBeforeTheKey", "sforcedx9 = 1\r\nforcedx9 = 1\r\n", Direct3D11,
                 "sforcedx9 = 1\r\nforcedx9 = 0\r\n", {Kind::Replaced}},
        EditCase{"CommentsLeftAlone",
                 "# forcedx9 = 1\n; forcedx9 = 1\n[options]\nforcedx9 = 1\n", Direct3D11,
                 "# forcedx9 = 1\n; forcedx9 = 1\n[options]\nforcedx9 = 0\n", {Kind::Replaced}},
        EditCase{"ValueReplacedWhole", "[options]\r\nforcedx9 = 10 ; DX9\r\nb = 1\r\n",
                 Direct3D11, "[options]\r\nforcedx9 = 0\r\nb = 1\r\n", {Kind::Replaced}},
        EditCase{"EmptyValue", "forcedx9 = \nb = 1\n", Direct3D11, "forcedx9 = 0\nb = 1\n",
                 {Kind::Replaced}},
        EditCase{"LoneCarriageReturns", "forcedx9 = 1\rb = 2\r", Direct3D11,
                 "forcedx9 = 0\rb = 2\r", {Kind::Replaced}},
        EditCase{"LastLineWithoutALineEnd", "[options]\nforcedx9 = 1", Direct3D11,
                 "[options]\nforcedx9 = 0", {Kind::Replaced}},
        EditCase{"OnlyTheFirstOfTwo", "forcedx9 = 1\nforcedx9 = 1\n", Direct3D11,
                 "forcedx9 = 0\nforcedx9 = 1\n", {Kind::Replaced}},
        EditCase{"AlreadySet", "[options]\r\nforcedx9 = 0\r\n", Direct3D11,
                 "[options]\r\nforcedx9 = 0\r\n", {Kind::AlreadySet}},
        EditCase{"OtherBytesKept", Bytes("\xef\xbb\xbf\0\xff\r\nforcedx9 = 1\r\n\0"),
                 Direct3D11, Bytes("\xef\xbb\xbf\0\xff\r\nforcedx9 = 0\r\n\0"),
                 {Kind::Replaced}},
        // Another spelling is not the game's line: the game's own is added after it.
        EditCase{"OtherSpellingsAreNotTheKey",
                 "[options]\r\nforcedx9=1\r\n ForcedDX9 = 1\r\n", Direct3D11,
                 "[options]\r\nforcedx9=1\r\n ForcedDX9 = 1\r\nforcedx9 = 0\r\n", {Kind::Added}},
        EditCase{"AllThreeSetReplacedAndAddedAtTheEndOfTheOptionsSection",
                 "[options]\r\nversion = 1\r\nforcedx9 = 1\r\nscriptmodsenabled = 1\r\n\r\n"
                 "[other]\r\na = 1\r\n",
                 AllThree,
                 "[options]\r\nversion = 1\r\nforcedx9 = 0\r\nscriptmodsenabled = 1\r\n"
                 "modsdisabled = 0\r\n\r\n[other]\r\na = 1\r\n",
                 {Kind::Replaced, Kind::Added, Kind::AlreadySet}},
        EditCase{"SectionAfterAByteOrderMarkWithoutALineEnd", "\xef\xbb\xbf[options]", AllThree,
                 "\xef\xbb\xbf[options]\r\nforcedx9 = 0\r\nmodsdisabled = 0\r\n"
                 "scriptmodsenabled = 1",
                 {Kind::Added, Kind::Added, Kind::Added}},
        EditCase{"NoOptionsSection", "a = 1\n\n", Direct3D11,
                 "a = 1\n[options]\nforcedx9 = 0\n\n", {Kind::Added}},
        EditCase{"EmptyFile", "", Direct3D11, "[options]\r\nforcedx9 = 0", {Kind::Added}},
        EditCase{"BlankFile", " \r\n\r", Direct3D11, "[options]\r\nforcedx9 = 0\r\n \r\n\r",
                 {Kind::Added}}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });
