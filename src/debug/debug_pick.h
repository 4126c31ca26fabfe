// Picking an instance with the mouse while the debugger holds the game.
#pragma once

/// On a new press of the left button, the first active instance of the
/// current room under the pointer becomes the picked one (-1 for none).
void Debug_PickInstance();
