// The host services of the platform as one row of the platform back end:
// the window's handle, device and title, the clipboard, the process priority
// and opening web addresses. The run's platform back end installs it;
// without one the null row answers as a machine with no window, no
// clipboard and nothing to open addresses with.
#pragma once

#include <string>

struct HostPlatform {
    const char* name;
    void* (*windowHandle)();
    void* (*windowDevice)();
    void (*setWindowTitle)(const char* text);
    bool (*clipboardHasText)();
    /// False when the clipboard holds no text or cannot be read.
    bool (*clipboardGetText)(std::string* text);
    void (*clipboardSetText)(const char* text);
    /// Sets the process and main thread priority to a nice value.
    void (*setPriority)(int nice);
    /// Starts the desktop's handler for an address; false when it cannot.
    bool (*openUrl)(const char* url);
};

/// Installs the row; null puts the null row back.
void Host_SetPlatform(const HostPlatform* row);
const HostPlatform& Host_Platform();
