// Images drawn off screen by the caller's own draw calls, for a draw that
// shows one image many times: the texels hold straight alpha, as though
// each had been drawn over nothing, so the image draws like its artwork.
#pragma once

/// A new texture-table texture of width x height texels into which
/// `draw(context)` draws, the drawing plane's (0, 0)-(width, height)
/// covering it, with no world transform, game shader, depth test, fog or
/// lighting, over clear texels and a clear stencil. `draw` is called twice
/// (the colours, then the coverage) and must draw the same both times.
/// -1 when no such texture can be made (no device, sides past the largest,
/// the target stack full).
int DrawnImage_Make(int width, int height, void (*draw)(const void* context), const void* context);
