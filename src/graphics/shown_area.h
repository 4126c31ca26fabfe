// What the screen can show of the drawing plane, for the draws that cull or
// repeat by it: the room view's bounds while its own camera is in force,
// else what the current world, view and projection show.
#pragma once

#include "graphics/transforms.h"

/// Whether the view bounds describe what the screen shows: outside 3D mode,
/// without a script orthographic projection, and with the view and
/// projection the room view set up still in force.
bool GR_ViewBoundsHold();

/// A convex polygon of the drawing plane.
struct PlanePolygon {
    static constexpr int kMost = 16;  // a square, and each cut adds one corner at most
    double u[kMost], v[kMost];
    int n = 0;
    /// Keeps the part where ka * u + kb * v + kc >= 0.
    void Cut(double ka, double kb, double kc);
    /// Keeps the part inside the box [left, right] x [top, bottom].
    void CutToBox(double left, double top, double right, double bottom);
};

/// How the plane of one drawing depth reaches the screen: the clip
/// coordinates (x, y, z, w) of its point (u, v) are u * a + v * b + c.
struct ShownPlane {
    double a[4], b[4], c[4];
    /// The part of the plane the view volume meets (a very large square
    /// when the matrices leave no such volume).
    PlanePolygon shown;
    /// The box of the plane the view volume meets (right < left: none;
    /// everything, far beyond any drawing coordinate, when the matrices
    /// leave no such volume).
    double left, top, right, bottom;
    /// The viewport's size in pixels.
    int viewWidth, viewHeight;
};
/// The plane at depth `z` under the current world, view and projection.
ShownPlane GR_GetShownPlane(float z);

/// The part of the drawing plane at the current depth that may be seen, in
/// drawing coordinates: `viewArea` (the room view's area as the caller
/// knows it) while GR_ViewBoundsHold, else the box where the view volume
/// meets the plane (everything when the matrices leave no such volume; an
/// empty box, right < left, when the plane is out of sight).
ViewRect GR_GetShownArea(const ViewRect& viewArea);
/// The same for a draw at depth `z` rather than the current one.
ViewRect GR_GetShownAreaAt(const ViewRect& viewArea, float z);
