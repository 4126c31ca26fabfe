// The outside and boundary events of the frame step: outside room and
// intersect boundary, outside view and boundary of view 0 to 7.
#pragma once

/// The four passes over the current room (rows 0 and 1, 40 to 47 and 50 to
/// 57 of the other events), each with its own event pass.
void HandleOutsideEvents();
