// Freeing what running script code may still use: a handler whose object or
// timeline goes while the handler runs (an event that deletes its own
// object, a moment that clears its timeline), and the object itself, which
// the event walks and dispatch hold while they run.
#pragma once

/// Frees `p` with `release` now, or, while script code runs, once
/// World_FreeRetired finds no code running.
void World_RetireWith(void* p, void (*release)(void*));

template <class T>
void World_Retire(T* p)
{
    if (p != nullptr)
        World_RetireWith(p, [](void* q) { delete static_cast<T*>(q); });
}

/// Frees what World_Retire kept, unless script code is running.
void World_FreeRetired();
