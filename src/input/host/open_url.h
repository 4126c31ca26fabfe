// Opening a web address in the user's browser. Only http, https and mailto
// addresses open (file addresses only inside the game and save folders);
// the address reaches the launcher as one argument, never through a shell.
#pragma once

#include <cstdint>
#include <string>

/// Back-slashes become slashes, and doubled slashes collapse except the two
/// after a scheme's colon (and the third of "file:///").
std::string OpenURL_Normalise(const std::string& url);
/// The address of a file by its absolute path: "file://" and the path, every
/// byte but letters, digits, "-._~" and "/" written as %XX.
std::string OpenURL_FileAddress(const std::string& path);
/// Whether the normalised address may be opened.
bool OpenURL_Allowed(const std::string& url);
/// Hands an address to the platform's launcher as it is; false without
/// one or when it could not start (callers check the address first).
bool OpenURL_Launch(const char* url);
/// 0 on success; 1 after reporting "Could not launch openUrl".
int32_t OpenURL(const char* url);
