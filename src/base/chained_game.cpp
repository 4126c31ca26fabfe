// The chained-game request the main loop ends the run on and the restart follows.
#include "base/chained_game.h"

ChainedGameRequest& Run_ChainedGame()
{
    static ChainedGameRequest request;
    return request;
}
