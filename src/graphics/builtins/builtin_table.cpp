// Registers a table of built-ins, with the "color" spelling where asked.
#include "graphics/builtins/builtin_table.h"

#include <string>

// Registers entries in table order; one with bothSpellings and "colour" in its name is added again
// right after itself, with only the first "colour" replaced: "set_colour" also gives "set_color".
void Builtin_RegisterTable(const BuiltinTableEntry* entries, int count)
{
    for (int k = 0; k < count; ++k) {
        const BuiltinTableEntry& e = entries[k];
        Function_Add(e.name, e.function, e.args, 1);
        if (!e.bothSpellings)
            continue;
        std::string us = e.name;
        size_t at = us.find("colour");
        if (at == std::string::npos)
            continue;
        us.replace(at, 6, "color");
        Function_Add(us.c_str(), e.function, e.args, 1);
    }
}
