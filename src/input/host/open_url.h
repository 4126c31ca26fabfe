// Opening a web address in the user's browser. Only http, https and mailto
// addresses open (file addresses only inside the game and save folders);
// the address reaches the launcher as one argument, never through a shell.
#pragma once

#include <cstdint>
#include <string>

/// Starts the desktop's handler for an address; false when it cannot.
typedef bool (*TUrlLauncher)(const char* url);
void OpenURL_SetLauncher(TUrlLauncher launcher);

/// Back-slashes become slashes, and doubled slashes collapse except the two
/// after a scheme's colon.
std::string OpenURL_Normalise(const std::string& url);
/// Whether the normalised address may be opened.
bool OpenURL_Allowed(const std::string& url);
/// Hands an address to the installed launcher as it is; false without a
/// launcher or when it could not start (callers check the address first).
bool OpenURL_Launch(const char* url);
/// 0 on success; 1 after reporting "Could not launch openUrl".
int32_t OpenURL(const char* url);
