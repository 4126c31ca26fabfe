// The two sets of vertex writers (checked and fast) that the release-mode
// switch chooses between, and the value forms both write.
#pragma once

#include <cstdint>

#include "core/rvalue.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

/// In the order of kVertexWriterNames.
struct VertexWriterSet {
    TBuiltinFunction functions[13];
};
inline constexpr const char* kVertexWriterNames[13] = {
    "vertex_position", "vertex_position_3d", "vertex_colour", "vertex_argb", "vertex_texcoord",
    "vertex_normal", "vertex_float1", "vertex_float2", "vertex_float3", "vertex_float4",
    "vertex_ubyte4", "vertex_submit", "vertex_freeze",
};

const VertexWriterSet& VertexWriter_Checked();
const VertexWriterSet& VertexWriter_Fast();

/// 0xAARRGGBB from script colour (argument 1, 0xBBGGRR) and alpha (argument 2).
uint32_t VertexWriter_ColourWord(const ArgReader& args);
/// Argument 1 as an unsigned 32-bit value.
uint32_t VertexWriter_ArgbWord(const ArgReader& args);
/// The low bytes of arguments 1 to 4, in that order.
uint32_t VertexWriter_Ubyte4Word(const ArgReader& args);
