// The external-call built-ins: defining, calling and freeing functions of
// native libraries shipped with the game.
#pragma once

/// True while the external-call built-ins are registered: not with header
/// info flag 0x1000, as a chained game, or with "-steam" ("-ext" keeps them,
/// their calls returning at once).
bool External_CallsAllowed();
/// external_define ... external_call8 (21 entries), when allowed.
void External_RegisterFunctions();
