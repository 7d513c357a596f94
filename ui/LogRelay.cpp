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
    // An Info fragment is the text between the style's own markup.
    if (style == LogStyle::Info)
        m_lastStep = {m_pending.fragments.size() + LogLineOpening(style).size(), text.size()};
    m_pending.fragments += fragment;
    m_pending.lengths.push_back(static_cast<std::uint32_t>(fragment.size()));
}

void LogRelay::Progress(std::size_t done, std::size_t total)
{
    const std::lock_guard lock(m_mutex);
    // Once the size of the work is known, the batch has room for its lines.
    if (total != 0 && total <= LogReserveLimit / LogBytesPerProgressUnit &&
        (!m_pending.progress || m_pending.progress->total != total))
        m_pending.fragments.reserve(total * LogBytesPerProgressUnit);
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
    if (m_lastStep)
        m_pending.step = m_pending.fragments.substr(m_lastStep->first, m_lastStep->second);
    m_lastStep.reset();
    LogBatch taken = std::exchange(m_pending, LogBatch{});
    m_pending.fragments.swap(m_spareFragments);
    m_pending.lengths.swap(m_spareLengths);
    return taken;
}

void LogRelay::Recycle(LogBatch batch)
{
    batch.fragments.clear();
    batch.lengths.clear();
    // Not worth a wait: a batch that cannot be handed back now is freed.
    const std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    if (batch.fragments.capacity() > m_spareFragments.capacity())
        m_spareFragments.swap(batch.fragments);
    if (batch.lengths.capacity() > m_spareLengths.capacity())
        m_spareLengths.swap(batch.lengths);
}
