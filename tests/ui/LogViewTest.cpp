// The log page's view on its own: what it keeps of the documents it receives, what it shows,
// and the plain text it copies.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "HtmlText.h"
#include "LogView.h"
#include "support/LogCapture.h"

namespace
{

std::string Fragment(LogStyle style, const std::string& text)
{
    return std::string(LogLineOpening(style)) + text + std::string(LogLineClosing(style));
}

class LogViewTest : public testing::Test
{
protected:
    LogViewTest()
    {
        frame->SetClientSize(400, 200);
        frame->Show();
        view->SetSize(400, 200);
    }
    ~LogViewTest() override { frame->Destroy(); }

    // One document of `lines` Info lines.
    void Receive(int lines, const std::string& prefix = "line ")
    {
        view->OpenDocument();
        for (int line = 0; line < lines; ++line)
            view->AppendLine(Fragment(LogStyle::Info, prefix + std::to_string(line)));
        view->CloseDocument();
        view->ShowNewLines();
    }

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "log view");
    LogView* view = new LogView(frame);
};

} // namespace

TEST_F(LogViewTest, KeepsEveryDocumentByteForByteAndShowsOneItemPerLine)
{
    const std::string first = Fragment(LogStyle::Warning, "a <b>bold</b> &amp; \"quoted\"");
    const std::string second = Fragment(LogStyle::Note, "Simulate: Zoë");
    view->OpenDocument();
    view->AppendLine(first);
    view->AppendLine(second);
    view->CloseDocument();
    view->OpenDocument();
    view->AppendLine(std::string(LogLineOpening(LogStyle::Error)) + std::string(LogLineClosing(LogStyle::Error)));
    view->CloseDocument();
    view->ShowNewLines();

    const std::string firstDocument = "<html><body>\n" + first + second + "</body></html>\n";
    const std::string secondDocument = "<html><body>\n"
                                       "<font face=\"Courier New\" color=\"#ff0000\"><b></b></font><br />\n"
                                       "</body></html>\n";
    EXPECT_EQ(view->Source(), firstDocument + secondDocument);
    EXPECT_EQ(view->LastDocument(), secondDocument);
    EXPECT_EQ(view->GetItemCount(), 3u);
    EXPECT_EQ(ParseLogSource(view->Source()),
              (std::vector<LogLine>{WarningLine("a <b>bold</b> &amp; \"quoted\""),
                                    NoteLine("Simulate: Zoë"), ErrorLine("")}));
}

TEST_F(LogViewTest, FollowsTheEndUnlessTheReaderScrolledAway)
{
    Receive(500);
    ASSERT_GT(view->GetVisibleRowsBegin(), 0u) << "the view must be too small for its lines";
    EXPECT_TRUE(view->IsRowVisible(499));

    // Lines that arrive while the last line shows keep it in sight.
    Receive(100, "more ");
    EXPECT_TRUE(view->IsRowVisible(view->GetItemCount() - 1));

    // A reader who went back up stays where they are...
    view->ScrollToRow(0);
    Receive(100, "even more ");
    EXPECT_EQ(view->GetVisibleRowsBegin(), 0u);
    // ...until the run ends.
    view->ScrollToEnd();
    EXPECT_TRUE(view->IsRowVisible(view->GetItemCount() - 1));
}

TEST_F(LogViewTest, CopiesTheSelectedLinesOrAllAsPlainText)
{
    view->OpenDocument();
    view->AppendLine(Fragment(LogStyle::Info, "Moving &quot;/a&amp;b/&lt;c&gt;&quot; to &quot;/d&quot;"));
    view->AppendLine(Fragment(LogStyle::Error, "Installer failed!: boom"));
    view->AppendLine(Fragment(LogStyle::Note, "Simulate: std::filesystem::rename"));
    view->CloseDocument();
    view->ShowNewLines();

    EXPECT_EQ(view->CopyText(), "Moving \"/a&b/<c>\" to \"/d\"\n"
                                "Installer failed!: boom\n"
                                "Simulate: std::filesystem::rename\n");
    view->Select(0);
    view->Select(2);
    EXPECT_EQ(view->CopyText(), "Moving \"/a&b/<c>\" to \"/d\"\n"
                                "Simulate: std::filesystem::rename\n");
}

namespace
{

// A view of its own in the frame, `clientWidth` wide, with the lines received and shown.
LogView* ViewWithLines(wxFrame& frame, int clientWidth, const std::vector<std::string>& lines)
{
    auto* view = new LogView(&frame);
    view->SetClientSize(clientWidth, 200);
    view->OpenDocument();
    for (const std::string& line : lines)
        view->AppendLine(Fragment(LogStyle::Info, line));
    view->CloseDocument();
    view->ShowNewLines();
    return view;
}

} // namespace

TEST_F(LogViewTest, ALineThatWrapsOnlyOnceTheScrollBarShowsIsLaidOutAtTheNarrowerWidth)
{
    const std::string longLine = "Moving \"/games/package/VELT Mod\" to \"/docs/The Sims 4/Mods/VELT "
                                 "Mod\" and a few more words to wrap";
    const std::vector<std::string> manyLines(300, "short");
    constexpr int wide = 1200;

    // How much the scroll bar takes, and how high one text line is.
    LogView* probe = ViewWithLines(*frame, wide, {"x"});
    const wxCoord oneLine = probe->LineHeight(0);
    probe = ViewWithLines(*frame, wide, manyLines);
    const int scrollBar = wide - probe->GetClientSize().x;
    ASSERT_GT(scrollBar, 1) << "the scroll bar must take room from the lines";

    // The narrowest width at which the long line is one text line.
    int tooNarrow = 50;
    int fits = wide;
    ASSERT_EQ(ViewWithLines(*frame, fits, {longLine})->LineHeight(0), oneLine);
    ASSERT_GT(ViewWithLines(*frame, tooNarrow, {longLine})->LineHeight(0), oneLine);
    while (fits - tooNarrow > 1)
    {
        const int middle = (fits + tooNarrow) / 2;
        (ViewWithLines(*frame, middle, {longLine})->LineHeight(0) == oneLine ? fits : tooNarrow) =
            middle;
    }

    // Without the scroll bar the line fits on one text line; the lines after it bring the
    // scroll bar, and the line no longer fits.
    LogView* shown = ViewWithLines(*frame, fits + scrollBar / 2, {longLine});
    ASSERT_EQ(shown->LineHeight(0), oneLine);
    shown->OpenDocument();
    for (const std::string& line : manyLines)
        shown->AppendLine(Fragment(LogStyle::Info, line));
    shown->CloseDocument();
    shown->ShowNewLines();
    ASSERT_LT(shown->GetClientSize().x, fits) << "the scroll bar did not show";
    EXPECT_GT(shown->LineHeight(0), oneLine);

    // The line stays whole once the width grows back: one text line again.
    shown->SetClientSize(wide, 200);
    shown->SendSizeEvent();
    EXPECT_EQ(shown->LineHeight(0), oneLine);
}

struct PlainTextCase
{
    const char* html;
    const char* text;
};

TEST(PlainTextOfHtml, DropsTagsAndResolvesReferences)
{
    const PlainTextCase cases[] = {
        {"<font face=\"Courier New\"><b>x</b></font>", "x"},
        {"&amp;&lt;&gt;&quot;&apos;&nbsp;", "&<>\"' "},
        {"Zo&#235; Zo&#xEB;", "Zo\xC3\xAB Zo\xC3\xAB"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        // What is no reference stays as written.
        {"a & b; c", "a & b; c"},
        {"&unknown; &#; &#xZZ; &#0; &#xD800;", "&unknown; &#; &#xZZ; &#0; &#xD800;"},
        // A '<' that opens no tag is text.
        {"1 < 2", "1 < 2"},
        {"", ""},
    };
    for (const PlainTextCase& c : cases)
        EXPECT_EQ(velt::wizard::PlainTextOfHtml(c.html), c.text) << "html: " << c.html;
}
