// The debug overlay's switch word, shared by the overlay (which draws by it)
// and the audio built-ins (which replace it): 0x1 banner, 0x2 frame-rate
// line and bars, 0x8 menu, 0x10 per-source audio view, 0x20 sync-group view.
#pragma once

#include <cstdint>

uint32_t& Overlay_Flags();
