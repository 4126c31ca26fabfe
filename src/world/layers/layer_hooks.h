// How the layers meet the rest of the world: the instance hooks (depth
// changes, the layer variable), the per-frame layer animation and the room
// start and end steps.
#pragma once

void Layers_InstallHooks();
/// Room start and end on the current room.
bool Layers_StepInitLayers();
bool Layers_StepReleaseLayerElements();
