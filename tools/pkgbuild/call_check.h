// Checks the names of a parsed package source before it is written: every
// `call.i` names a built-in, a script of the package or an extension
// function, a call of a built-in that reads a fixed number of arguments
// passes that many, every built-in variable is one the program has, and no
// game-wide one is named as an instance's.
// The program would otherwise stop at load ("Unable to find function",
// "Unable to find variable") without naming the line, or run a call that
// reads too few arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pkgbuild.h"

namespace pkgbuild {

/// A built-in's argument count (-1: any number) by name; false when no
/// built-in has the name.
using BuiltinLookup = std::function<bool(const std::string& name, int32_t* argCount)>;

struct CallFinding {
    int line = 0;
    bool error = false;  ///< an unknown name; otherwise a count that differs
    std::string text;
};

/// True when the program has a built-in variable of the name.
using BuiltinVariableLookup = std::function<bool(const std::string& name)>;

/// Findings of every call in the package, of every use of a built-in
/// variable (`builtin.NAME`) the program does not have, and of every
/// game-wide built-in variable named in an instance scope (`other.room`), in
/// line order: the program would refuse the whole package at load ("Unable
/// to find variable") without naming the place, or read a variable of that
/// name that nothing sets.
std::vector<CallFinding> Source_CheckNames(const PackageBuilder& package, const BuiltinLookup& builtins,
                                           const BuiltinVariableLookup& variables);

}  // namespace pkgbuild
