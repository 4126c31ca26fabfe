// Motion commands shared by the motion built-ins and the actions.
#pragma once

#include <cstdint>

class CInstance;

/// Rounds x and y to the grid of the given sizes (a size of 0 or below leaves
/// that axis alone).
void Command_Snap(CInstance* instance, float hsnap, float vsnap);
/// Heads for (x, y) at the given speed.
void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed);
/// A random free place in the room; the instance stays when 100 tries fail.
void Command_MoveRandom(CInstance* instance, int32_t hsnap, int32_t vsnap);
