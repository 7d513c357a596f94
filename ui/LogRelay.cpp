/*
 * Gathers a log's events into one pending batch under a mutex. The four sink calls wait for the
 * lock; Take and Recycle only try it and give up when it is held.
 */
#include "LogRelay.h"

#include <utility>

void LogRelay::Opened()
{
    const std::lock_guard lock(m_mutex);
    m_pending.opened = true;
}

void LogRelay::Line(LogStyle style, const std::string& text, const std::string& fragment)
{
    const std::lock_guard lock(m_mutex);
    const TextBlocks::Place place = m_pending.fragments.Append(fragment);
    m_pending.lines.push_back({place, static_cast<std::uint32_t>(fragment.size())});
    // An Info fragment is the text between the style's own markup.
    if (style == LogStyle::Info)
        m_lastStep = TextBlocks::Span{
            {place.block, place.offset + static_cast<std::uint32_t>(LogLineOpening(style).size())},
            static_cast<std::uint32_t>(text.size())};
}

void LogRelay::Progress(std::size_t done, std::size_t total)
{
    const std::lock_guard lock(m_mutex);
    // Replaces the earlier report: 3 of 10, then 4 of 10 before the next take, arrives as 4 of 10.
    m_pending.progress = LogBatch::Progress{done, total};
}

void LogRelay::Closed()
{
    const std::lock_guard lock(m_mutex);
    m_pending.closed = true;
}

LogBatch LogRelay::Take()
{
    const std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return {};
    // Has to precede the exchange: the span counts blocks within m_pending, and those leave with
    // the batch.
    if (m_lastStep)
        m_pending.step = std::string(m_pending.fragments.At(m_lastStep->place, m_lastStep->length));
    m_lastStep.reset();
    LogBatch taken = std::exchange(m_pending, LogBatch{});
    m_pending.lines.swap(m_spareLines);
    return taken;
}

void LogRelay::Recycle(LogBatch batch)
{
    batch.lines.clear();
    // Not worth a wait: a batch that cannot be handed back now is freed.
    const std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // The roomier list is kept; the other is freed with the parameter, after the lock is released.
    if (batch.lines.capacity() > m_spareLines.capacity())
        m_spareLines.swap(batch.lines);
}
