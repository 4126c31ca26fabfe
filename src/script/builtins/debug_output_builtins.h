// Debug output built-ins: show_debug_message, and the debug overlay and
// allocation-log events.
#pragma once

/// Registers show_debug_message.
void DebugOutput_RegisterMessageFunction();
/// Registers show_debug_overlay and debug_event.
void DebugOutput_RegisterFunctions();
/// What show_debug_overlay switches, installed by the renderer's overlay;
/// the null row switches nothing.
struct DebugOutputHooks {
    static constexpr const char* kName = "debug overlay switch";
    void (*overlaySwitch)(bool on) = [](bool) {};
};
extern DebugOutputHooks g_DebugOutputHooks;
