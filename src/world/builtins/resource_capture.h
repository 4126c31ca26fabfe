// Pixels captured for the resource built-ins that make images from the
// screen or from a surface.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/rvalue.h"

/// A captured rectangle: width x height 0xAARRGGBB words (malloc'd), or
/// null pixels when nothing was captured; tooLarge when the size asked for
/// (kept in width and height) is past what an image may hold
/// (Image_SizeFits).
struct CapturedImage {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool tooLarge = false;
    CapturedImage() = default;
    CapturedImage(const CapturedImage&) = delete;
    CapturedImage& operator=(const CapturedImage&) = delete;
    ~CapturedImage() { std::free(pixels); }
};

/// The rectangle of the screen, cut to the view; false when none of it is.
bool Resource_GrabScreen(int x, int y, int width, int height, CapturedImage* out);
/// The rectangle of a surface at the size asked for: pixels off the surface
/// are 0, a negative x or y reads from 0. False for a missing surface, an
/// empty size, a rectangle that starts past the surface's edge, or a size
/// past what an image may hold (tooLarge, nothing read; reported on the
/// debug console under the built-in's name `what` unless it is null).
bool Resource_GrabSurface(int32_t surface, int x, int y, int width, int height, CapturedImage* out, const char* what);

/// The elements of a one-row array argument for the prefetch_multi
/// built-ins: calls each(index) for every real element; logs `what`'s
/// messages for the rest. -1 when the argument is refused or each() stops
/// the walk by returning false, else 0.
double Resource_ForEachIndex(const RValue& arg, const char* what, bool (*each)(int32_t index));
