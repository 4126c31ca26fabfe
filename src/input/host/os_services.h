// Services of the host system behind built-ins: the main window's handle and
// title, the device, the clipboard and the process priority. The platform
// back end fills the hooks; without them the built-ins give their empty
// results (no handle, no clipboard text).
#pragma once

#include <string>

struct HostPlatformHooks {
    void* (*windowHandle)() = nullptr;
    void* (*windowDevice)() = nullptr;
    void (*setWindowTitle)(const char* text) = nullptr;
    bool (*clipboardHasText)() = nullptr;
    /// False when the clipboard holds no text or cannot be read.
    bool (*clipboardGetText)(std::string* text) = nullptr;
    void (*clipboardSetText)(const char* text) = nullptr;
    /// Sets the process and main thread priority to a nice value.
    void (*setPriority)(int nice) = nullptr;
};
HostPlatformHooks& Host_PlatformHooks();

/// The nice value of a script priority level: 1..3 raise, -1..-3 lower,
/// anything else normal (0).
int Host_PriorityNice(int level);

/// window_handle, window_device (registered before show_debug_message).
void Host_RegisterWindowFunctions();
/// set_program_priority, set_application_title (after debug_event).
void Host_RegisterProcessFunctions();
/// clipboard_has_text, clipboard_set_text, clipboard_get_text.
void Host_RegisterClipboardFunctions();
