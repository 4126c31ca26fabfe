// The twelve built-in effects over two shared particle systems (one behind
// everything at depth 100000, one in front at -100000) and 35 shared types.
#pragma once

#include <cstdint>

/// What the effects read of the running game.
struct EffectEnvironment {
    int32_t targetRate = 30;    ///< the game's steps per second
    int32_t measuredRate = 30;  ///< frames counted in the last second
    float roomWidth = 0;
    float roomHeight = 0;
};
/// Where the effects read it, installed by the run; the null row answers
/// the defaults.
struct EffectHooks {
    static constexpr const char* kName = "effect environment";
    EffectEnvironment (*environment)() = [] { return EffectEnvironment(); };
};
extern EffectHooks g_EffectHooks;
/// What the effects read now.
EffectEnvironment Effect_Environment();

/// Makes the systems and types when missing, then the effect of the kind
/// (0..11; others make nothing) at (x, y) with size 0 small, 2 large, else
/// medium.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour);
/// Removes the particles of both effect systems.
void Effect_Clear();
void Effect_Init();
/// The time factor from the target and measured rates.
float Effect_SpeedFactor();
/// Forgets the effect types (they are made again on next use).
void Effect_ForgetTypes();
/// The effect systems' ids (-1 before first use).
int32_t Effect_SystemBelow();
int32_t Effect_SystemAbove();
