#include "base/frame_phases.h"

FramePhases& Run_FramePhases()
{
    static FramePhases phases;
    return phases;
}
