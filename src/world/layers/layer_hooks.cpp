// Instance hooks and frame phase of the layers.
#include "world/layers/layer_hooks.h"

#include "base/frame_phases.h"
#include "script/startup_registry.h"
#include "world/instance.h"
#include "world/layers/layer.h"
#include "world/layers/layer_draw.h"
#include "world/layers/layer_order.h"
#include "world/layers/room_layers.h"
#include "world/room_state.h"

namespace {

void DepthChanged(CInstance* instance) { Layer_UpdateInstanceDepth(Run_GetCurrentRoom(), instance); }

// The layer variable: -1 off every layer, on a layer the room lacks and on a managed layer.
int32_t GetLayer(const CInstance* instance)
{
    if (!instance->onLayer)
        return -1;
    CLayer* layer = Room_GetLayer(Run_GetCurrentRoom(), instance->layerId);
    if (layer == nullptr || layer->managed)
        return -1;
    return instance->layerId;
}

// The instance leaves its layer and goes onto the one named, when the room
// has it; otherwise it stays on no layer and keeps the id.
void SetLayer(CInstance* instance, int32_t layer)
{
    CRoom* room = Run_GetCurrentRoom();
    Layer_RemoveInstance(room, instance);
    instance->layerId = layer;
    Layer_AddInstanceElement(room, Room_GetLayer(room, layer), instance);
}

void LeaveLayer(CInstance* instance) { Layer_RemoveInstance(Run_GetCurrentRoom(), instance); }

void AnimateLayers()
{
    if (Layers_On())
        Room_AnimateLayers(Run_GetCurrentRoom());
}

}  // namespace

void Layers_InstallHooks()
{
    Hooks_Set(g_InstanceHooks, &InstanceHooks::layerDepthChanged, DepthChanged, "world");
    Hooks_Set(g_InstanceHooks, &InstanceHooks::getLayer, GetLayer, "world");
    Hooks_Set(g_InstanceHooks, &InstanceHooks::setLayer, SetLayer, "world");
    Hooks_Set(g_InstanceHooks, &InstanceHooks::leaveLayer, LeaveLayer, "world");
    Hooks_Fill(Run_FramePhases(), "world", "frame phase: layers").animateLayers = AnimateLayers;
}

bool Layers_StepInitLayers()
{
    Room_InitLayers(Run_GetCurrentRoom());
    return true;
}

bool Layers_StepReleaseLayerElements()
{
    Room_ReleaseLayerElements(Run_GetCurrentRoom());
    return true;
}
