// The world's side of the frame step and the transitions: event phases,
// deferred changes, carried instances and the hooks dispatch reads.
#pragma once

#include <cstdint>

/// Installs the phases, transition steps, dispatch hooks and async dispatch.
void FrameStepEvents_Install();
/// One pass of the event (type, sub) over the live instances of the objects
/// in that row's dispatch list, each as its own self and other.
void Dispatch_Row(int32_t type, int32_t sub);
