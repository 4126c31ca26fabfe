// Opening a web address in the user's browser. Only http, https and mailto
// addresses open (file addresses only inside the game and save folders, and
// only as a file's name, never written as "file:" text);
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
/// Normalises the address and launches it when it may be opened; false,
/// with nothing reported, when it may not or could not start.
bool OpenURL_Open(const char* url);
/// 0 on success; 1 after reporting "Could not launch openUrl".
int32_t OpenURL(const char* url);

/// What a script's text names for the opener.
enum OpenURLTarget {
    OPENURL_ADDRESS,      // `address` goes to OpenURL_Open (which may still refuse it)
    OPENURL_NO_FILE,      // no scheme, and no file of that name in the save area or game folder
    OPENURL_FILE_SCHEME,  // a "file:/" address given as text: never opened
};
/// A name without a scheme (no ':' but a drive letter's) is a file of the
/// save area or the game folder, given as its file address; other text is
/// the address itself.
OpenURLTarget OpenURL_Target(const char* text, std::string* address);
