// What the screen can show of the drawing plane, for the draws that cull or
// repeat by it: the room view's bounds while its own camera is in force,
// else what the current world, view and projection show.
#pragma once

#include "graphics/transforms.h"

/// Whether the view bounds describe what the screen shows: outside 3D mode,
/// without a script orthographic projection, and with the view and
/// projection the room view set up still in force.
bool GR_ViewBoundsHold();
/// The part of the drawing plane at the current depth that may be seen, in
/// drawing coordinates: `viewArea` (the room view's area as the caller
/// knows it) while GR_ViewBoundsHold, else the box where the view volume
/// meets the plane (everything when the matrices leave no such volume; an
/// empty box, right < left, when the plane is out of sight). For a draw
/// that repeats an image `stepX` x `stepY` apart (0: not repeated) the box
/// leaves out where one repeat shows smaller than a pixel, always holds
/// `viewArea`, and is kept about the screen's centre to at most about a
/// thousand by a thousand repeats (a plane shown without bound).
ViewRect GR_GetShownArea(const ViewRect& viewArea, double stepX = 0, double stepY = 0);
/// The same, unrepeated, for a draw at depth `z` rather than the current one.
ViewRect GR_GetShownAreaAt(const ViewRect& viewArea, float z);
