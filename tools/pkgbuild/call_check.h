// Checks the calls of a parsed package source before it is written: every
// `call.i` names a built-in, a script of the package or an extension
// function, and a call of a built-in with a fixed argument count passes that
// many. The program would otherwise stop at load ("Unable to find function")
// without naming the line, or run a call that reads too few arguments.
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

/// Findings of every call in the package, in line order.
std::vector<CallFinding> Source_CheckCalls(const PackageBuilder& package, const BuiltinLookup& builtins);

/// True when the program has a built-in variable of the name.
using BuiltinVariableLookup = std::function<bool(const std::string& name)>;

/// An error for each use of a built-in variable (`builtin.NAME`) that the
/// program does not have, in line order: the program would refuse the whole
/// package at load ("Unable to find variable") without naming the place.
std::vector<CallFinding> Source_CheckBuiltinVariables(const PackageBuilder& package,
                                                      const BuiltinVariableLookup& variables);

}  // namespace pkgbuild
