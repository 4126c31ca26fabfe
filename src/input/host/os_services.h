// Built-ins over the host system's services: the main window's handle and
// title, the device, the clipboard and the process priority, all through
// the platform's host row (input/host/host_platform.h); with the null row
// they give their empty results (no handle, no clipboard text).
#pragma once

/// The nice value of a script priority level: 1..3 raise, -1..-3 lower,
/// anything else normal (0).
int Host_PriorityNice(int level);

/// window_handle, window_device (registered before show_debug_message).
void Host_RegisterWindowFunctions();
/// set_program_priority, set_application_title (after debug_event).
void Host_RegisterProcessFunctions();
/// clipboard_has_text, clipboard_set_text, clipboard_get_text.
void Host_RegisterClipboardFunctions();
