/*
 * Forwards each call unchanged to the POSIX implementation, so callers need no platform header;
 * the handle from Store_OpenLibrary serves the symbol and close calls.
 */
#include "base/store_library.h"

#include "platform/posix/store_library_posix.h"

void* Store_OpenLibrary(const std::string& gameFolder, std::string* error)
{
    return StoreLibrary_Open(gameFolder, error);
}

void* Store_LibrarySymbol(void* library, const char* name) { return StoreLibrary_Symbol(library, name); }

void Store_CloseLibrary(void* library) { StoreLibrary_Close(library); }

bool Store_WriteFileNoFollow(const std::string& path, const std::string& text)
{
    return StoreLibrary_WriteFileNoFollow(path, text);
}
