// The hooks the main loop's tick calls in other modules around the frame step.
#include "base/tick_hooks.h"

TickHooks& Run_TickHooks()
{
    static TickHooks hooks;
    return hooks;
}
