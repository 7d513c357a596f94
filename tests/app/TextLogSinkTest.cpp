// The headless run's text output: what a reader of the stream has been handed at each moment.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <velt/Installer.h>

#include "TextLogSink.h"

namespace
{

// A stream buffer that records what had been written each time it was flushed.
class FlushSnapshots : public std::stringbuf
{
public:
    std::vector<std::string> flushed;

protected:
    int sync() override
    {
        flushed.push_back(str());
        return 0;
    }
};

} // namespace

TEST(TextLogSink, FlushesAtEachStepsHeadingAtErrorsAndAtTheEndOnly)
{
    FlushSnapshots buffer;
    std::ostream out(&buffer);
    {
        TextLogSink sink(out);
        InstallLog log(sink);
        log.Info("Sims 4 Install Dir: /games/The Sims 4");
        log.Info("Installing Sims 4 mod files...");
        log.Info("Moving \"/p/a &amp; b\" to \"/d/a &amp; b\"");
        log.Note("Simulate: std::filesystem::rename");
        // Only an Info line announces a step.
        log.Warning("Replacing file \"/d/x.ini\"...");
        log.Error("Installer failed!: boom");
        log.Info("done");
    }
    const std::string heading = "info: Sims 4 Install Dir: /games/The Sims 4\n"
                                "info: Installing Sims 4 mod files...\n";
    const std::string error = heading +
                              "info: Moving \"/p/a & b\" to \"/d/a & b\"\n"
                              "note: Simulate: std::filesystem::rename\n"
                              "warning: Replacing file \"/d/x.ini\"...\n"
                              "error: Installer failed!: boom\n";
    EXPECT_EQ(buffer.flushed, (std::vector<std::string>{heading, error, error + "info: done\n"}));
}
