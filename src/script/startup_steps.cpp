#include "script/startup_steps.h"

const char* StartupStep_Name(StartupStep step)
{
    static const char* const names[] = {
#define KINET_STEP_NAME(name) #name,
        KINET_STARTUP_STEPS(KINET_STEP_NAME)
#undef KINET_STEP_NAME
    };
    int32_t i = static_cast<int32_t>(step);
    return i >= 0 && i < kStartupStepCount ? names[i] : "?";
}
