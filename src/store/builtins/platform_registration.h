// The platform family of built-ins, the per-frame platform hook and the exit
// hook.
#pragma once

/// Loads the achievement cache and registers the family in its fixed order:
/// purchases, the service rows, the console names, the JavaScript names.
void InitQuovaFunctions();
/// Once per frame after the input update.
void Platform_Tick();
/// At shutdown: saves the achievement cache.
void Platform_OnExit();
/// In the asynchronous phase before the pending requests: the purchase
/// answers, then the queued script callbacks.
void Platform_AsyncPhase();
