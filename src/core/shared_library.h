// Libraries opened when first needed: the program does not link them, so a
// run that never uses one never loads it nor the libraries it brings.
#pragma once

/// The library of that file name, loaded and kept for the rest of the
/// process; null when it cannot be loaded ("Unable to load <name>: <reason>"
/// goes to DebugConsole).
void* SharedLibrary_Open(const char* fileName);

/// The address of `name` in `library`; null when it has none.
void* SharedLibrary_Symbol(void* library, const char* name);

/// Sets `*to` to the address of `name` in `library`; false when it has none.
template <typename T>
bool SharedLibrary_Bind(void* library, const char* name, T* to)
{
    *to = reinterpret_cast<T>(SharedLibrary_Symbol(library, name));
    return *to != nullptr;
}
