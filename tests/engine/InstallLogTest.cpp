/*
 * Checks the HTML that InstallLog hands to its sink. A LogCapture supplies the sink and gives back
 * what arrived, either as page source or as separate lines. The lifetime of a log frames its
 * output: construction writes the opening tags and destruction the closing ones, so the tests that
 * compare the source first let the log go out of scope. Where the frame does not matter, they
 * write through the capture's own log and compare lines.
 */
#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <gtest/gtest.h>
#include <wx/html/htmlwin.h>

#include <velt/LogFile.h>

#include "support/LogCapture.h"

TEST(InstallLog, EmptyLogWritesOpeningThenClosingBelowPreviousContent)
{
    LogCapture capture;
    // This paragraph must still be there afterwards: the sink appends to the page and does not
    // replace it.
    capture.View()->SetPage("<p>before</p>");
    { InstallLog log(capture.Sink()); }
    EXPECT_EQ(capture.Source(), "<p>before</p><html><body>\n</body></html>\n");
}

TEST(InstallLog, EachStyleWrapsTheTextInItsMarkup)
{
    LogCapture capture;
    {
        InstallLog log(capture.Sink());
        log.Info("i");
        log.Warning("w");
        log.Error("x");
        log.Note("n");
        // An empty text is not dropped; it still gives a font element and a line break.
        log.Info(std::string());
    }
    EXPECT_EQ(capture.Source(),
              "<html><body>\n"
              "<font face=\"Courier New\">i</font><br />\n"
              "<font face=\"Courier New\" color=\"#ffaa00\">w</font><br />\n"
              "<font face=\"Courier New\" color=\"#ff0000\"><b>x</b></font><br />\n"
              "<font face=\"Courier New\" color=\"#aa55ff\"><i>n</i></font><br />\n"
              "<font face=\"Courier New\"></font><br />\n"
              "</body></html>\n");
}

TEST(InstallLog, TextIsNotEscaped)
{
    LogCapture capture;
    capture.Log().Info("a <b>bold</b> & more");
    EXPECT_EQ(capture.Lines(), std::vector<LogLine>{InfoLine("a <b>bold</b> & more")});
    // The view renders the markup: the tags do not show as text.
    EXPECT_EQ(capture.View()->ToText().Trim().Trim(false), "a bold & more");
}

TEST(InstallLog, ClosesTheDocumentWhenAnExceptionLeavesTheWriter)
{
    LogCapture capture;
    // The log is local to the lambda, so stack unwinding destroys it before EXPECT_THROW catches
    // the exception. That destruction writes the closing tags checked below.
    auto failingRun = [&] {
        InstallLog log(capture.Sink());
        log.Info("before");
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(failingRun(), std::runtime_error);
    EXPECT_EQ(capture.Source(), "<html><body>\n"
                                "<font face=\"Courier New\">before</font><br />\n"
                                "</body></html>\n");
}

TEST(InstallLog, ComposingFormJoinsPartsWithNothingBetween)
{
    LogCapture capture;
    const std::string dir = "/games/The Sims 4";
    capture.Log().Info("Sims 4 Install Dir: ", dir);
    capture.Log().Error("code ", 126u, ' ', -3, std::string("!"), '"');
    capture.Log().Note("Simulate: std::filesystem::remove");
    // Each part as a stream writes it.
    capture.Log().Warning(std::string_view("units "), std::numeric_limits<std::size_t>::max(),
                          ' ', true, ' ', 2.5, ' ', static_cast<long long>(-7));
    // With a 64-bit size_t the maximum is 2^64 - 1, and true comes out as 1 because a stream does
    // not use boolalpha by default.
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{
                                   InfoLine("Sims 4 Install Dir: /games/The Sims 4"),
                                   ErrorLine("code 126 -3!\""),
                                   NoteLine("Simulate: std::filesystem::remove"),
                                   WarningLine("units 18446744073709551615 1 2.5 -7"),
                               }));
}

TEST(InstallLog, SecondLogIsAppendedBelowTheFirst)
{
    LogCapture capture;
    {
        InstallLog first(capture.Sink());
        first.Info("one");
    }
    {
        InstallLog second(capture.Sink());
        second.Warning("two");
    }
    EXPECT_EQ(capture.Source(), "<html><body>\n"
                                "<font face=\"Courier New\">one</font><br />\n"
                                "</body></html>\n"
                                "<html><body>\n"
                                "<font face=\"Courier New\" color=\"#ffaa00\">two</font><br />\n"
                                "</body></html>\n");
}

TEST(InstallLog, Utf8PathTextReachesTheViewIntact)
{
    LogCapture capture;
    // The ë takes two bytes in UTF-8, so a detour through another narrow encoding would change the
    // line.
    capture.Log().Info("Dir: ", PathText(PathFromText("/home/Zoë/Documents")));
    EXPECT_EQ(capture.Lines(), std::vector<LogLine>{InfoLine("Dir: /home/Zoë/Documents")});
}

TEST(InstallLog, ALogThatKeepsNoDocumentStillHandsEveryLineToItsSinkAndWritesNoFile)
{
    LogCapture capture;
    std::string kept;
    {
        InstallLog log(capture.Sink(), LogDocument::NotKept);
        log.Info("one");
        log.Error("two");
        EXPECT_FALSE(log.KeepsDocument());
        // Taken while the log is alive, as its scope ends before the check. It must be empty
        // although two lines were logged.
        kept = log.Document();
        EXPECT_THROW(WriteLogFile(std::filesystem::temp_directory_path() / "never-written.html", log),
                     std::logic_error);
    }
    EXPECT_EQ(kept, "");
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{InfoLine("one"), ErrorLine("two")}));
}
