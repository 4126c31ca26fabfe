// The motion phase of a frame: friction and gravity, path steps with their
// end-of-path events, then speeds added to positions.
#pragma once

class CRoom;

void HandleMotionPhase(CRoom* room);
