// The order in which the built-in families register. Registration order gives
// every built-in its function index, which packages refer to, so this one
// table fixes the ids games see.
#pragma once

#include <cstddef>

/// One group of built-ins in the order: the family it belongs to, whether the
/// family's name goes to the debug log when the family starts, and the
/// function that registers the group.
struct BuiltinGroup {
    const char* family;
    bool logged;
    void (*registrar)();
};

/// Every group in registration order.
const BuiltinGroup* BuiltinFamilies_List(size_t* count);
/// Registers every family in order, logging "<family>.." where the table says.
void BuiltinFamilies_RegisterAll();
/// Registers the groups of one family only; false when no family has the name.
bool BuiltinFamilies_Register(const char* family);
