// The world's side of the frame step and the transitions: event phases,
// deferred changes, carried instances and the hooks dispatch reads.
#pragma once

#include <cstdint>
#include <functional>

class CInstance;

/// Fills the world's frame phases (step rows, alarms, animation, motion,
/// outside and boundary events, deferred changes, keyboard, mouse and
/// joystick rows) and the async dispatch.
void World_InstallFramePhases();
/// One pass of the event (type, sub) over the live instances of the objects
/// in that row's dispatch list, each as its own self and other.
void Dispatch_Row(int32_t type, int32_t sub);
/// Visits, in dispatch order, every live instance of the objects in a row's
/// dispatch list that a pass with this number visits.
void Dispatch_ForRow(int32_t type, int32_t sub, uint64_t pass, const std::function<void(CInstance*)>& visit);
