#include "base/tick_hooks.h"

TickHooks& Run_TickHooks()
{
    static TickHooks hooks;
    return hooks;
}
