// A chained game the running game asked for: the main loop ends the run at
// the end of its tick, and the restart starts the requested package with the
// first one to return to.
#pragma once

#include <string>

struct ChainedGameRequest {
    bool requested = false;
    std::string package;     ///< full path of the package to start
    std::string saveFolder;  ///< its save folder
};
ChainedGameRequest& Run_ChainedGame();
