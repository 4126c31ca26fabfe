// Debug output built-ins: show_debug_message, and the debug overlay and
// allocation-log events.
#pragma once

/// Registers show_debug_message.
void DebugOutput_RegisterMessageFunction();
/// Registers show_debug_overlay and debug_event.
void DebugOutput_RegisterFunctions();
/// What show_debug_overlay switches (the renderer's overlay installs it).
void DebugOutput_SetOverlaySwitch(void (*overlaySwitch)(bool));
