// The high-score table's start-up steps: defaults, reading its file, writing it at shutdown.
#include "hiscore/high_score_module.h"

#include "graphics/text/text_draw.h"
#include "input/builtins/interaction_builtins.h"
#include "hiscore/high_score.h"
#include "script/startup_registry.h"

namespace {

// The table's family is registered in the header pass, before start-up maps
// the save folder: the file is read once the folder is mapped.
bool s_loadPending = false;

bool StepLoadAtStart()
{
    s_loadPending = true;
    return true;
}

bool StepLoadPending()
{
    if (s_loadPending)
        HighScore_LoadAtStart();
    s_loadPending = false;
    return true;
}

// The interaction family's high-score built-ins read and change this table.
void InstallHooks()
{
    InteractionHooks h;
    h.highScoreClear = HighScore_Clear;
    h.highScoreAdd = HighScore_Add;
    h.highScoreValue = HighScore_GetValue;
    h.highScoreName = HighScore_GetName;
    h.highScoreSetDefaultName = HighScore_SetDefaultName;
    // draw_highscore uses the current text settings, default separation and width.
    h.drawText = [](double x, double y, const char* text) {
        GR_Text_Draw(static_cast<float>(x), static_cast<float>(y), text, -1, -1);
    };
    h.textWidth = [](const char* text) { return static_cast<double>(GR_Text_GetWidth(text, -1, -1)); };
    Hooks_Install(Interaction_Hooks(), h, "high scores");
}

const ModuleStep kSteps[] = {
    {StartupStep::HighScore_Init, AlwaysStep<HighScore_Init>},
    {StartupStep::HighScore_LoadAtStart, StepLoadAtStart},
    {StartupStep::HighScore_LoadPending, StepLoadPending},
    {StartupStep::HighScore_SaveIfChanged, AlwaysStep<HighScore_SaveIfChanged>},
};

}  // namespace

const KinetModule g_HighScoreModule = MakeModule("high scores", InstallHooks, kSteps);
