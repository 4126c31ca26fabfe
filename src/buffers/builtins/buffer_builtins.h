// The buffer_* built-ins and their registration table.
#pragma once

#include <cstdint>

#include "core/ibuffer.h"
#include "core/rvalue.h"
#include "script/function_registry.h"
#include "buffers/buffer_vertex_source.h"

class CInstance;

#define BUFFER_BUILTIN(name) BUILTIN(name)

/// Registers the buffer family (the "Buffers.." start-up step).
void InitBufferFunctions();

/// The buffer of an index, or null after reporting "Illegal Buffer Index".
IBuffer* BufferFn_Checked(int32_t index);
/// Reports a runtime error that does not end the game.
void BufferFn_Report(const char* text);

BUFFER_BUILTIN(F_BUFFER_Create);
BUFFER_BUILTIN(F_BUFFER_Delete);
BUFFER_BUILTIN(F_BUFFER_Write);
BUFFER_BUILTIN(F_BUFFER_Read);
BUFFER_BUILTIN(F_BUFFER_Poke);
BUFFER_BUILTIN(F_BUFFER_Peek);
BUFFER_BUILTIN(F_BUFFER_Seek);
BUFFER_BUILTIN(F_BUFFER_Save);
BUFFER_BUILTIN(F_BUFFER_Save_Ext);
BUFFER_BUILTIN(F_BUFFER_Load);
BUFFER_BUILTIN(F_BUFFER_Load_Ext);
BUFFER_BUILTIN(F_BUFFER_Load_Partial);
BUFFER_BUILTIN(F_BUFFER_Save_Async);
BUFFER_BUILTIN(F_BUFFER_Load_Async);
BUFFER_BUILTIN(F_BUFFER_Async_Group_Begin);
BUFFER_BUILTIN(F_BUFFER_Async_Group_End);
BUFFER_BUILTIN(F_BUFFER_Async_Group_Option);
BUFFER_BUILTIN(F_BUFFER_Copy);
BUFFER_BUILTIN(F_BUFFER_Exists);
BUFFER_BUILTIN(F_BUFFER_Fill);
BUFFER_BUILTIN(F_BUFFER_Get_Size);
BUFFER_BUILTIN(F_BUFFER_Tell);
BUFFER_BUILTIN(F_BUFFER_Resize);
BUFFER_BUILTIN(F_BUFFER_MD5);
BUFFER_BUILTIN(F_BUFFER_SHA1);
BUFFER_BUILTIN(F_BUFFER_Base64_Encode);
BUFFER_BUILTIN(F_BUFFER_Base64_Decode);
BUFFER_BUILTIN(F_BUFFER_Base64_Decode_Ext);
BUFFER_BUILTIN(F_BUFFER_Sizeof);
BUFFER_BUILTIN(F_BUFFER_Get_Address);
BUFFER_BUILTIN(F_BUFFER_Get_Surface);
BUFFER_BUILTIN(F_BUFFER_Set_Surface);
BUFFER_BUILTIN(F_BUFFER_Create_From_Vertex_Buffer);
BUFFER_BUILTIN(F_BUFFER_Create_From_Vertex_Buffer_Ext);
BUFFER_BUILTIN(F_BUFFER_Copy_From_Vertex_Buffer);
