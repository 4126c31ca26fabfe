// The loaded game package: finding and reading it with "options.ini" and the
// debug-symbol file, the early header pass, the full chunk pass and the
// preparation of the resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/options_ini.h"
#include "base/package_image.h"
#include "script/module.h"

/// The package module's chunk rows: the header, options, code, function
/// references, texture page entries and languages, which the loader reads
/// itself, and the chunks it reads nothing of, each with its reason.
extern const KinetModule g_PackageModule;

/// The first package path loaded by this process (kept across restarts).
const std::string& Game_FirstPackagePath();


enum class LoadStatus { Loaded, NoPackage, Unreadable, Invalid };

/// Finds and reads the package named by the command line (or chosen in the
/// desktop's dialog), "options.ini" and the debug-symbol file, and checks
/// the package. `message` explains every status but Loaded.
LoadStatus KinetLoadGame(std::string* message);


/// Reads a package image from memory instead of a file (tests, fuzzing).
/// Returns false with `message` set when the image fails the check.
bool Package_Adopt(const std::vector<uint8_t>& image, const std::string& path, std::string* message);

/// Early pass: header, code and string tables, variables, built-ins.
/// False with `message` when a variable name does not resolve.
bool PreloadGameData(std::string* message);
/// Full pass over every chunk; false when an unknown tag was met or a
/// function name does not resolve (`message` says which).
bool LoadGameData(std::string* message);
/// Preparation steps in their fixed order; false after a failed step.
bool PrepareResources(std::string* message);
/// Frees the image, the debug symbols and the tables read from them.
void FreeGameData();

/// Debug-symbol reader: remembers the DBGI, SCPT and INST tables.
void DebugSymbols_Load(PackageImage image);
