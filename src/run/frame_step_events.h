// The world's side of the frame step and the transitions: event phases,
// deferred changes, carried instances and the hooks dispatch reads.
#pragma once

/// Installs the phases, transition steps, dispatch hooks and async dispatch.
void FrameStepEvents_Install();
