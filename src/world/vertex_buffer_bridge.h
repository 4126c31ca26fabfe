// Joins the renderer's vertex buffers and the binary buffers both ways.
#pragma once

/// Lets vertex buffers read binary buffers and the buffer built-ins read
/// vertex buffers.
void World_InstallVertexBufferBridge();
