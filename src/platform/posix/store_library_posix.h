// Opening the store client library at run time. It is looked for only as
// "libsteam_api.so" inside the game folder (its real path must stay there)
// and else by bare name through the system loader; never from a path that a
// package, options file, save area or working directory could give.
#pragma once

#include <string>

/// The library handle, or null with the loader's message in `error`.
void* StoreLibrary_Open(const std::string& gameFolder, std::string* error);
/// The address of a named function, or null.
void* StoreLibrary_Symbol(void* library, const char* name);
void StoreLibrary_Close(void* library);

/// Replaces a small file with `text` without following a link at its place
/// (a link there fails the write); false when it cannot be written.
bool StoreLibrary_WriteFileNoFollow(const std::string& path, const std::string& text);
