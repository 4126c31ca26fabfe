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
/// Text rows of the source view: one per playing source.
std::vector<std::string> Audio_DebugSourceRows();
/// Text rows of the sync-group view (title, then one per member); empty
/// when no live group is chosen.
std::vector<std::string> Audio_DebugSyncRows();
