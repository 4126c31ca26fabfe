#include "base/chained_game.h"

ChainedGameRequest& Run_ChainedGame()
{
    static ChainedGameRequest request;
    return request;
}
