// A device that makes its real device only at first real use. Until then it
// holds what the front end sends: render, sampler and transform state,
// lights, the viewport, bound textures and the pixels of the textures made
// and written; texture reads and copies are answered from those pixels. The
// first draw, clear, back-buffer read, render target, shader, vertex layout,
// vertex buffer, texture tile or question of the largest texture side makes
// the real device, which is given the held textures and state, so it draws
// exactly as if it had been there from the start. A game that never draws
// never pays for a device. When no device can be made the calls go to the
// null device from then on.
#pragma once

#include <string>

#include "graphics/render_device.h"

struct DeferredDeviceMaker {
    /// Makes the real device with a back buffer of width x height; null with
    /// `error` set when none can be made.
    IRenderDevice* (*make)(int width, int height, std::string* error) = nullptr;
    void (*release)(IRenderDevice* device) = nullptr;
    /// Told once, right after the attempt: the device made, or null and why not.
    void (*made)(IRenderDevice* device, const std::string& error) = nullptr;
    /// What the real device will answer to SupportsPrograms.
    bool programs = false;
};

/// A deferring device with a back buffer of width x height (at least 1 x 1).
IRenderDevice* DeferredDevice_Create(int width, int height, const DeferredDeviceMaker& maker);
/// Frees the device, its held textures and the real device if it was made.
void DeferredDevice_Destroy(IRenderDevice* device);
/// The real device once made, else null.
IRenderDevice* DeferredDevice_Real(IRenderDevice* device);
