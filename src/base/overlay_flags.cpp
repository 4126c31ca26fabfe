// The debug overlay's switch word, shared by the overlay and the audio built-ins.
#include "base/overlay_flags.h"

uint32_t& Overlay_Flags()
{
    static uint32_t flags = 0;
    return flags;
}
