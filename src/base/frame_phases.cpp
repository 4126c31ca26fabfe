// The frame-phase table that modules fill and the frame step walks.
#include "base/frame_phases.h"

FramePhases& Run_FramePhases()
{
    static FramePhases phases;
    return phases;
}
