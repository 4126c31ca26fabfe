// Pixels captured for the resource built-ins that make images from the
// screen or from a surface.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/rvalue.h"

/// A captured rectangle: width x height 0xAARRGGBB words (malloc'd), or
/// null pixels when nothing was captured.
struct CapturedImage {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    CapturedImage() = default;
    CapturedImage(const CapturedImage&) = delete;
    CapturedImage& operator=(const CapturedImage&) = delete;
    ~CapturedImage() { std::free(pixels); }
};

/// The rectangle of the screen, cut to the view; false when none of it is.
bool Resource_GrabScreen(int x, int y, int width, int height, CapturedImage* out);
/// The rectangle of a surface, cut to the surface; false for a missing
/// surface or a rectangle outside it.
bool Resource_GrabSurface(int32_t surface, int x, int y, int width, int height, CapturedImage* out);

/// The elements of a one-row array argument for the prefetch_multi
/// built-ins: calls each(index) for every real element; logs `what`'s
/// messages for the rest. -1 when the argument is refused or each() stops
/// the walk by returning false, else 0.
double Resource_ForEachIndex(const RValue& arg, const char* what, bool (*each)(int32_t index));
