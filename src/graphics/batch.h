// The open draw batch: consecutive primitives of one type, texture and vertex
// format share one draw call; strips and fans never take more vertices.
#pragma once

#include <cstdint>
#include <memory>

struct DeviceTexture;
struct VertexFormat;

/// Memory for n vertices; the caller fills all of them before its next call
/// into the renderer. n must not exceed GetMaxBatchVertices().
void* AllocBatchVertices(int type, DeviceTexture* texture, int format, int n);
/// The same for a script vertex format, kept alive until the batch is drawn
/// (a handle given to AllocBatchVertices resolves to this).
void* AllocBatchVerticesFormat(int type, DeviceTexture* texture, const std::shared_ptr<VertexFormat>& format, int n);
/// Gives back the last n vertices of the latest allocation.
void TrimBatchVertices(int n);
int GetMaxBatchVertices();
/// Draws the open batch, then sends the pending render states.
///
/// Every change to what the device draws with follows one rule: the
/// vertices already in the open batch are drawn first, under the state they
/// were written for. Cached render and sampler states keep it by themselves
/// (a pending state closes the batch at the next allocation); everything
/// else (matrices, viewport, shader, lights, targets, texture blending)
/// calls this before it changes.
void FlushBatch();
/// texture_set_blending: flushes, then switches the device.
void Batch_SetTextureBlending(bool on);
/// Changes whenever the open batch is emptied (drawn or dropped): anything
/// stamped with the current value may still be read by pending vertices.
uint32_t Batch_Generation();
/// End-of-frame step: closes the batch and clears the frame counters.
void ResetBatchesForFrame();
/// Frees the vertex memory (shutdown).
void FreeBatchBuffers();
/// Bytes per vertex of a format (16, 24, 36, or a script format handle's
/// stride); 0 for other values.
int VertexSizeFromFormat(int format);

/// Vertex-buffer method: 0 ring, 1 pool, 2 CPU array. Vertices are gathered
/// in memory for every method and streamed by the device; the method is kept
/// for the scripts that query it.
int Batch_GetMethod();
void Batch_SetMethod(int method);
/// Batches drawn and triangles since the last frame end.
int Batch_FrameBatchCount();
int Batch_FrameTriangleCount();
/// Batches drawn on a different texture than the one drawn before them.
int Batch_FrameTextureChanges();
void Batch_ResetFrameBatchCount();
