// Switches of the two audio diagnostics the debug overlay draws: bit 16 the
// per-source view, bit 32 the view of one sync group (in the overlay's
// switch word, which audio_debug and audio_sync_group_debug replace).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void Audio_SetDebug(bool on);
void Audio_SetSyncGroupDebug(int32_t group);
/// The overlay switch word's two audio bits.
int32_t Audio_DebugFlags();
/// One playing source of the pool, as the source view shows it.
struct AudioDebugSource {
    uint32_t source = 0;
    uint32_t buffer = 0;  ///< the buffer the source plays from now, 0 when none
    int32_t processed = 0, queued = 0;
    int32_t gain = 0;  ///< gain x 65536
    uint32_t sampleOffset = 0;
    /// Where the play position falls in a 100-pixel box; -1 without a buffer size.
    int32_t marker = -1;
};
std::vector<AudioDebugSource> Audio_DebugSources();

/// The sync-group view: title, the group source's queue and one coloured
/// row per member (0xAABBGGRR); `live` false when no live group is chosen.
struct AudioDebugSync {
    bool live = false;
    std::string title;
    int32_t queued = 0;
    int32_t marker = 0;
    std::vector<std::string> rows;
    std::vector<uint32_t> colours;
};
AudioDebugSync Audio_DebugSync();
