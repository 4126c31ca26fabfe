// Room backgrounds in packages of major version 2 or more. Such a room draws
// through its layers alone once it has one (each instance gets one), and a
// background layer shows a sprite: so each background that a room shows is
// also written as a sprite of its name, and the room's backgrounds become
// background layers showing those sprites.
#pragma once

#include <cstdint>
#include <vector>

#include "pkgbuild.h"

namespace pkgbuild {

/// The backgrounds with an image of their own (a PNG) that rooms without
/// layers of their own show, in background order: sprite k shows background
/// k of the list. Empty in packages of major version 1. A background without
/// an image draws nothing in a room, so it needs no sprite and no layer.
std::vector<int32_t> RoomBackgrounds_Sprites(const PackageBuilder& package);

/// The background layers of `room`'s backgrounds (`sprites` as above), with
/// ids counted from *nextId. Backgrounds lie deeper than every object's
/// depth and foregrounds nearer, each slot over the ones before it, as a
/// room without layers draws them.
std::vector<Layer> RoomBackgrounds_Layers(const Room& room, const std::vector<int32_t>& sprites,
                                          const std::vector<Object>& objects, int32_t* nextId);

}  // namespace pkgbuild
