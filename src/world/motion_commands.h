// Motion commands shared by the motion built-ins and the actions.
#pragma once

#include <cstdint>

class CInstance;

/// Rounds x and y to the grid of the given sizes (a size of 0 or below leaves
/// that axis alone).
void Command_Snap(CInstance* instance, float hsnap, float vsnap);
/// Heads for (x, y) at the given speed.
void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed);
/// The range of random places: the whole room without a sprite or mask,
/// else the positions that keep the bounding box inside the room.
struct RandomPlaceRange {
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
};
RandomPlaceRange Command_RandomPlaceRange(CInstance* instance);
/// A random free place in the room; the instance stays when `attempts`
/// tries fail.
void Command_MoveRandom(CInstance* instance, int32_t hsnap, int32_t vsnap, int32_t attempts = 100);
/// move_wrap: wraps the position around the room's edges beyond `margin`.
void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical, double margin);
/// The action's wrap: an instance moving out past an edge comes in at the
/// opposite one, shifted by its scaled sprite size.
void Command_Wrap(CInstance* instance, bool horizontal, bool vertical);
/// Whether x and y lie within 0.001 of the grid (a size of 0 or below
/// passes that axis).
bool Command_PlaceSnapped(const CInstance* instance, double hsnap, double vsnap);
