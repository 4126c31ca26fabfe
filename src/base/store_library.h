// Opening the store client library at run time (see platform/posix): only
// "libsteam_api.so" inside the game folder (its real path must stay there),
// else the bare name through the system loader.
#pragma once

#include <string>

/// The library handle, or null with the loader's message in `error`.
void* Store_OpenLibrary(const std::string& gameFolder, std::string* error);
/// The address of a named function, or null.
void* Store_LibrarySymbol(void* library, const char* name);
void Store_CloseLibrary(void* library);
/// Replaces a small file with `text` without following a link at its place.
bool Store_WriteFileNoFollow(const std::string& path, const std::string& text);
