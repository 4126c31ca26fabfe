// How many bytes a connection's packet in progress took over its last second
// of readable time (time in which the server would have read it): ten
// buckets of a tenth of that second each, so a burst stops counting about a
// second of readable time later. Time the server held the connection back
// is never added, so waiting for memory neither ages its bytes nor counts
// as slowness.
#pragma once

#include <array>
#include <cstdint>

#include "net/socket_layer.h"

class NetProgressWindow {
public:
    /// Adds `micros` of readable time and the `bytes` taken over it. The
    /// bytes go to the newest bucket: bytes read after a long frame arrived
    /// during it, so they count as recent progress.
    void Add(int64_t micros, int64_t bytes);
    /// Bytes taken over the last second of readable time (to a tenth of it).
    int64_t LastSecond() const;
    /// Whether a whole second of readable time has been added: until then
    /// the window says nothing about the connection's pace.
    bool Full() const { return m_counted >= kWindow; }

private:
    static constexpr int64_t kWindow = static_cast<int64_t>(NET_PROGRESS_WINDOW_MS) * 1000;
    static constexpr int kBuckets = 10;
    static constexpr int64_t kBucket = kWindow / kBuckets;

    std::array<int64_t, kBuckets> m_bytes{};
    int m_at = 0;
    // Readable time in the newest bucket, and in all (up to one window).
    int64_t m_micros = 0;
    int64_t m_counted = 0;
};
