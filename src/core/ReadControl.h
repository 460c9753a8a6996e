#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <functional>

// Lets a long read tell how far it got and learn that it should stop. The reading thread calls
// Report and Cancelled (and so OnProgress); any thread may call Cancel.
class ReadControl
{
public:
    // Called by the reading thread with the percentage read, each time it grows.
    std::function<void(int percent)> OnProgress;

    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // done of total units (bytes, characters) are read.
    void Report(qint64 done, qint64 total)
    {
        if (!OnProgress || total <= 0)
            return;
        const int percent = int(std::clamp<qint64>(done * 100 / total, 0, 100));
        if (percent > m_percent) {
            m_percent = percent;
            OnProgress(percent);
        }
    }

private:
    std::atomic<bool> m_cancelled{false};
    int m_percent = -1;
};
