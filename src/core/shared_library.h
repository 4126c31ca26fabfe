// Libraries opened when first needed: the program does not link them, so a
// run that never uses one never loads it nor the libraries it brings.
#pragma once

#include <initializer_list>
#include <string>

/// One function a caller wants from a library: its name and where its
/// address goes.
struct SharedSymbol {
    const char* name;
    void** slot;
};

/// The entry filling the function pointer `*to` with the address of `name`.
template <typename T>
SharedSymbol SharedLibrary_Slot(const char* name, T* to)
{
    return {name, reinterpret_cast<void**>(to)};
}

/// Opens the library of that file name (kept loaded for the rest of the
/// process) and fills every slot in order; false when it cannot be loaded
/// ("Unable to load <file>"; the loader's reason goes to DebugConsole) or
/// lacks one of the functions ("<file> has no <name>"), with that reason in
/// `error` when given. Slots before the missing one are filled, the rest
/// left as they were.
bool SharedLibrary_OpenAll(const char* fileName, std::initializer_list<SharedSymbol> symbols,
                           std::string* error = nullptr);
