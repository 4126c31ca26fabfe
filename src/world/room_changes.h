// The instance side of room changes, called by the room transitions.
#pragma once

class CInstance;
class CRoom;

/// Deletes the carried copies and empties the carry list.
void Room_FreeCarryList();
/// Copies the room's persistent instances to the carry list and marks them.
void Room_CarryPersistent(CRoom* room);
/// Places the carried instances into the room and empties the list.
void Room_PlaceCarried(CRoom* room);
/// Takes a kept room's instances out of (or back into) the registries.
void Room_UnregisterDormant(CRoom* room);
void Room_ReregisterDormant(CRoom* room);
/// Create events and creation codes of the first-visit list, in order.
void Room_RunFirstVisit(CRoom* room);
/// Runs the room's creation code with a temporary instance as self.
void Room_RunCreationCode(CRoom* room);
/// The global object as the self of code run for the room or its layers
/// in a JavaScript-mode game (`this` is the global scope); null otherwise.
CInstance* Room_JsGlobalSelf();
