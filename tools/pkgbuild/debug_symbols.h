// The debug-symbol file kpkg writes beside a package: for each code entry a
// line table from bytecode offsets to places in the package source, and the
// source text itself, so that an error report names the source line and
// shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pkgbuild.h"

namespace pkgbuild {

/// The file the program reads beside the package `packagePath` (its name
/// with the extension replaced by ".qvdebug"); empty when the name has no
/// extension, as then the program looks for none.
std::string DebugSymbols_PathFor(const std::string& packagePath);

/// The debug-symbol image of a package built from `source`: a FORM with
/// the DBGI (line tables) and SCPT (source text) tables, one entry per code
/// body in code order.
std::vector<uint8_t> DebugSymbols_Build(const PackageBuilder& package, const std::string& source);

}  // namespace pkgbuild
