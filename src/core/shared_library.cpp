#include "core/shared_library.h"

#include <dlfcn.h>

#include "core/console.h"

void* SharedLibrary_Open(const char* fileName)
{
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        DebugConsole->Output("Unable to load %s: %s\n", fileName, reason != nullptr ? reason : "not found");
    }
    return library;
}

void* SharedLibrary_Symbol(void* library, const char* name)
{
    return library == nullptr ? nullptr : dlsym(library, name);
}
