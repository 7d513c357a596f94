// Carries a log from the thread that writes it to the thread that shows it. The writing thread
// only appends to a buffer under a lock; the showing thread takes everything gathered so far
// in one go, however many lines that is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <velt/Installer.h>

// What arrived since it was last taken.
struct LogBatch
{
    bool opened = false;
    // The lines' fragments one after another, and each one's length.
    std::string fragments;
    std::vector<std::uint32_t> lengths;
    // The text of the last Info line among them: the step the run is at.
    std::optional<std::string> step;
    bool closed = false;

    // The latest progress reported, if any was: units done, of how many (0: not known yet).
    struct Progress
    {
        std::size_t done;
        std::size_t total;
    };
    std::optional<Progress> progress;
};

class LogRelay : public LogSink
{
public:
    void Opened() override;
    void Line(LogStyle style, const std::string& text, const std::string& fragment) override;
    void Progress(std::size_t done, std::size_t total) override;
    void Closed() override;

    // Everything that arrived since the last call.
    LogBatch Take();

private:
    std::mutex m_mutex;
    LogBatch m_pending;
    // Where the last Info line's fragment lies in the pending fragments: its text is taken out
    // only when the batch is, not copied for every line.
    std::optional<std::pair<std::size_t, std::size_t>> m_lastStep;
};
