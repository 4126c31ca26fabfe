// Opening a library and its functions at first use instead of linking it.
#include "core/shared_library.h"

#include <dlfcn.h>

#include "core/console.h"

namespace {

void* OpenLibrary(const char* fileName)
{
    // RTLD_NOW resolves the library's undefined functions here, so an unmet one fails the load
    // instead of a later call. RTLD_LOCAL keeps its symbols from resolving those of libraries
    // loaded afterwards.
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror clears the message it returns, so it is read once and kept.
        const char* reason = dlerror();
        DebugConsole->Output("Unable to load %s: %s\n", fileName, reason != nullptr ? reason : "not found");
    }
    return library;
}

}  // namespace

bool SharedLibrary_OpenAll(const char* fileName, std::initializer_list<SharedSymbol> symbols, std::string* error)
{
    void* library = OpenLibrary(fileName);
    if (library == nullptr) {
        if (error != nullptr)
            *error = std::string("Unable to load ") + fileName;
        return false;
    }
    for (const SharedSymbol& s : symbols) {
        *s.slot = dlsym(library, s.name);
        // The slot has already been written, so a missing function leaves null in it.
        if (*s.slot == nullptr) {
            if (error != nullptr)
                *error = std::string(fileName) + " has no " + s.name;
            return false;
        }
    }
    return true;
}
