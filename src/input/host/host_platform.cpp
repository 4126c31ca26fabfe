// The platform's host-services row (window, clipboard, priority, launcher) and its null row.
#include "input/host/host_platform.h"

namespace {

// Holds the current row of platform host functions and a null row whose functions do nothing and
// answer null or false. The null row is in place from the start.
void* NoHandle() { return nullptr; }
void NoTitle(const char*) {}
bool NoClipboardText() { return false; }
bool NoClipboardRead(std::string*) { return false; }
void NoClipboardWrite(const char*) {}
void NoPriority(int) {}
bool NoLauncher(const char*) { return false; }

const HostPlatform kNullHost = {
    .name = "null",
    .windowHandle = NoHandle,
    .windowDevice = NoHandle,
    .setWindowTitle = NoTitle,
    .clipboardHasText = NoClipboardText,
    .clipboardGetText = NoClipboardRead,
    .clipboardSetText = NoClipboardWrite,
    .setPriority = NoPriority,
    .openUrl = NoLauncher,
};

const HostPlatform* s_host = &kNullHost;

}  // namespace

// Keeps s_host from ever being null. The row is not copied, so it must outlive its use.
void Host_SetPlatform(const HostPlatform* row) { s_host = row != nullptr ? row : &kNullHost; }

const HostPlatform& Host_Platform() { return *s_host; }
