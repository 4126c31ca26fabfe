// The one run-wide instance that layer begin and end scripts run with as
// self and other: at (0, 0), id 0, no object. It exists from room start to
// room end.
#pragma once

class CInstance;

void Layer_CreateDummyInstance();
void Layer_DeleteDummyInstance();
/// Null outside a room.
CInstance* Layer_DummyInstance();
