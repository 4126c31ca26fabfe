// Instances on layers and the depth order of a room's layers. In a layer
// room every instance is drawn as an element of one layer: either a layer
// it was placed on, or a managed layer the system keeps per integer depth.
#pragma once

#include <cstdint>

class CRoom;
class CLayer;
class CInstance;
struct CLayerElement;
struct CLayerInstanceElement;

/// A new layer (new id, not managed) added by depth.
CLayer* Room_CreateLayer(CRoom* room, int32_t depth);
CLayer* Room_CreateManagedLayer(CRoom* room, int32_t depth);
/// Frees the layer's elements and the layer.
void Room_DestroyLayer(CRoom* room, int32_t layerId);
/// Moves a layer to a new depth; with `merge` a managed layer reaching the
/// depth of another managed layer moving past it joins that layer.
void Room_MoveLayer(CRoom* room, CLayer* layer, int32_t newDepth, bool merge);
void Room_MoveLayerById(CRoom* room, int32_t layerId, int32_t newDepth, bool merge);
/// Depth of the layer, -1 when absent.
int32_t Room_GetLayerDepth(CRoom* room, int32_t layerId);
CLayer* Room_FindLayerAtDepth(CRoom* room, int32_t depth, bool managedOnly);
/// True when the list is in non-decreasing depth order.
bool Room_LayersSorted(CRoom* room);
CLayerElement* Room_FindElementByName(CRoom* room, const char* name, CLayer** where);

/// Puts an instance on its layer, or on a managed layer of its depth when it
/// has none. Null when layers are off or the instance is already on one.
CLayerInstanceElement* Layer_AddInstance(CRoom* room, CInstance* instance);
/// Puts an instance that is on no layer at the end of this layer.
CLayerInstanceElement* Layer_AddInstanceElement(CRoom* room, CLayer* layer, CInstance* instance);
/// Takes the instance off its layer (it keeps its layer id).
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
/// Takes the instance's element off this layer; a managed layer left empty
/// is destroyed.
void Layer_RemoveElement(CRoom* room, CLayer* layer, CInstance* instance);
/// After a depth change: the layer follows when the instance is its only
/// element, else the instance moves to a managed layer of the new depth.
void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance);
/// Moves an instance to the end of a layer (layer_add_instance). The layer
/// is named by id and looked up again after the instance left its old
/// layer: when that was the target itself (a managed layer the instance
/// alone occupied, destroyed by the removal), the instance is placed on a
/// managed layer of its depth instead. Returns the layer id the instance
/// ended on, -1 when it is on none.
int32_t Layer_MoveInstanceToLayer(CRoom* room, int32_t layerId, CInstance* instance);

/// Instance depth compared with layer depths: truncated toward zero.
int32_t Layer_DepthOf(float depth);
