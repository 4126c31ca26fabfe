// Links skeleton states to the world: the frame rate their frame numbers
// count in, and the "other" event 58 fired while an instance is posed.
#pragma once

void World_InstallSkeletonLinks();
