// Overlay, friends, user and apps of a started store layer.
#pragma once

#include <cstdint>
#include <string>

void Steam_Friends_Init();
void Steam_Friends_Shutdown();

/// 1, or 0 for an index outside 0..5 (nothing is called then).
double Steam_Friends_ActivateOverlay(int32_t index);
bool Steam_Friends_IsOverlayActivated();
/// The async id; the event follows at once when the name is cached.
int32_t Steam_Friends_RequestPersonaName(uint64_t steamId);
