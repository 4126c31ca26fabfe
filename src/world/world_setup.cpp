// Shutdown of the world model's registries.
#include "world/world_setup.h"

#include "world/instance_registry.h"
#include "world/object.h"
#include "world/object_event_lists.h"

void World_FreeAll()
{
    Instance_FreeAll();
    Object_FreeAll();
    ObjectLists_Free();
}
