// Step names, and the steps this program declares empty with the reason.
#include "script/startup_steps.h"

// Turns a step value into its spelled name, and gives the stated reason for a step that is
// declared empty. The name table expands the same list macro as the enumeration, so a step added
// to the list gets its name at the matching index with no second edit.
const char* StartupStep_Name(StartupStep step)
{
    static const char* const names[] = {
#define KINET_STEP_NAME(name) #name,
        KINET_STARTUP_STEPS(KINET_STEP_NAME)
#undef KINET_STEP_NAME
    };
    int32_t i = static_cast<int32_t>(step);
    // Count itself and negative values cast to the enum fail this test, so the table is not read
    // outside its bounds.
    return i >= 0 && i < kStartupStepCount ? names[i] : "?";
}

namespace {

struct EmptyStep {
    StartupStep step;
    const char* reason;
};

const EmptyStep kEmptySteps[] = {
    {StartupStep::BuiltinImages_Bind, "the built-in images are compiled-in tables that their users read directly"},
    {StartupStep::Sound_Nop, "an empty step of early start-up"},
    {StartupStep::Font_InitTextures,
     "fonts hold no raw texture bits: package fonts draw from their texture pages, TrueType fonts from a glyph cache "
     "that makes its texture at first use"},
    {StartupStep::ErrorDialog_Init, "the error dialog needs nothing made before it is first shown"},
    {StartupStep::ObjectClass_Shutdown, "an empty shutdown step: Object_FreeAll has freed the objects"},
    {StartupStep::GdiPlus_Shutdown, "no GDI+ session or common controls exist on this platform"},
};

}  // namespace

const char* StartupStep_EmptyReason(StartupStep step)
{
    for (const EmptyStep& e : kEmptySteps)
        if (e.step == step)
            return e.reason;
    return nullptr;
}
