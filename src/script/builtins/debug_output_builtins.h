// Debug output built-ins: show_debug_message, and the debug overlay and
// allocation-log events.
#pragma once

/// Registers show_debug_message.
void DebugOutput_RegisterMessageFunction();
/// Registers the (inert) show_debug_overlay and debug_event.
void DebugOutput_RegisterFunctions();
