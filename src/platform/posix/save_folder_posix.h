// The per-game save folder under the XDG data folder, and the user's cache
// folder.
#pragma once

#include <string>

/// "$XDG_DATA_HOME/" when set to an absolute path, else the home folder's
/// ".local/share/" (Environment_HomeFolder); empty when neither is known.
std::string SaveFolder_Root();
/// "$XDG_CACHE_HOME/" when set to an absolute path, else the home folder's
/// ".cache/"; empty when neither is known.
std::string CacheFolder_Root();
/// A game name made into one safe path component: separators, control bytes
/// and a leading '.' become '_'; an empty name stays empty.
std::string SaveFolder_Component(const std::string& name);
/// Save folder of a game: root + component + '/', or "" without root or name.
std::string SaveFolder_ForGame(const std::string& projectName);
/// A requested save folder kept under the root: a relative request is taken
/// below the root, and a request that leads outside it is replaced by the
/// root plus its last component made safe.
std::string SaveFolder_Confine(const std::string& root, const std::string& requested);
