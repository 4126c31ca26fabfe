// The store's per-frame platform hook, its exit hook and its asynchronous
// phase (the platform family's order is in run/builtins/family_order.cpp).
#pragma once

/// Once per frame after the input update.
void Platform_Tick();
/// At shutdown: saves the achievement cache.
void Platform_OnExit();
/// In the asynchronous phase before the pending requests: the purchase
/// answers, then the queued script callbacks.
void Platform_AsyncPhase();
