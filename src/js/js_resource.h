// The "resource" object: every resource name mapped to its index.
#pragma once

#include <cstdint>

/// Names of one resource kind, filled by the layers that own the resources.
struct JSResourceKind {
    int32_t (*count)() = nullptr;
    /// The resource's name, or null when index i holds none.
    const char* (*name)(int32_t i) = nullptr;
};
enum JSResourceKindIndex : int32_t {
    JS_RESOURCE_OBJECTS, JS_RESOURCE_SPRITES, JS_RESOURCE_SOUNDS, JS_RESOURCE_AUDIO, JS_RESOURCE_BACKGROUNDS,
    JS_RESOURCE_PATHS, JS_RESOURCE_FONTS, JS_RESOURCE_TIMELINES, JS_RESOURCE_SCRIPTS, JS_RESOURCE_ROOMS,
    JS_RESOURCE_SHADERS, JS_RESOURCE_KIND_COUNT,
};
extern JSResourceKind g_JSResourceKinds[JS_RESOURCE_KIND_COUNT];

/// Builds the object and stores it on the global object as "resource".
void JS_InitResourceObject();
