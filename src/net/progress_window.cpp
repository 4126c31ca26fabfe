// The sliding window of a connection's progress (see progress_window.h).
#include "net/progress_window.h"

#include <algorithm>
#include <numeric>

void NetProgressWindow::Add(int64_t micros, int64_t bytes)
{
    m_counted = std::min(m_counted + micros, kWindow);
    m_micros += micros;
    if (m_micros >= kWindow) {
        // A whole window or more without a check: every bucket is older.
        m_bytes.fill(0);
        m_micros %= kBucket;
    }
    for (; m_micros >= kBucket; m_micros -= kBucket) {
        m_at = (m_at + 1) % kBuckets;
        m_bytes[static_cast<size_t>(m_at)] = 0;
    }
    m_bytes[static_cast<size_t>(m_at)] += bytes;
}

int64_t NetProgressWindow::LastSecond() const { return std::accumulate(m_bytes.begin(), m_bytes.end(), int64_t{0}); }
