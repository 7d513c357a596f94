// Carries a log from the thread that writes it to the thread that shows it. The writing thread
// only appends to blocks of text under a lock; the showing thread takes everything gathered so
// far in one go, however many lines that is, and never waits for the lock: a writer that takes
// it again for each of many lines would keep a waiting reader out for as long as the lines
// come. The blocks taken are the ones the view keeps: a line's text is written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <velt/Installer.h>

#include "TextBlocks.h"

// What arrived since it was last taken.
struct LogBatch
{
    bool opened = false;
    // The lines' fragments, in the blocks the view keeps, and where each one lies.
    TextBlocks fragments;
    std::vector<TextBlocks::Span> lines;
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

    // Everything that arrived since the last call; an empty batch when the writing thread holds
    // the relay at this moment (what it brought comes with the next call). Once the writing
    // thread is done, everything.
    LogBatch Take();
    // Hands back a batch that was taken and shown: the next batches fill its list of lines
    // instead of growing one from nothing.
    void Recycle(LogBatch batch);

private:
    std::mutex m_mutex;
    LogBatch m_pending;
    // Where the last Info line's text lies in the pending fragments: it is taken out only when
    // the batch is, not copied for every line.
    std::optional<TextBlocks::Span> m_lastStep;
    // The list of lines of a batch handed back, empty, for the batch after the pending one.
    std::vector<TextBlocks::Span> m_spareLines;
};
