// The buffer_* built-ins and their registration table.
#pragma once

#include <cstdint>

#include "core/ibuffer.h"
#include "core/rvalue.h"
#include "script/function_registry.h"
#include "buffers/buffer_vertex_source.h"

class CInstance;

/// Registers the buffer family (the "Buffers.." start-up step).
void InitBufferFunctions();

/// The buffer of an index, or null after reporting "Illegal Buffer Index".
IBuffer* BufferFn_Checked(int32_t index);
/// Reports a runtime error that does not end the game.
void BufferFn_Report(const char* text);

BUILTIN(F_BUFFER_Create);
BUILTIN(F_BUFFER_Delete);
BUILTIN(F_BUFFER_Write);
BUILTIN(F_BUFFER_Read);
BUILTIN(F_BUFFER_Poke);
BUILTIN(F_BUFFER_Peek);
BUILTIN(F_BUFFER_Seek);
BUILTIN(F_BUFFER_Save);
BUILTIN(F_BUFFER_Save_Ext);
BUILTIN(F_BUFFER_Load);
BUILTIN(F_BUFFER_Load_Ext);
BUILTIN(F_BUFFER_Load_Partial);
BUILTIN(F_BUFFER_Save_Async);
BUILTIN(F_BUFFER_Load_Async);
BUILTIN(F_BUFFER_Async_Group_Begin);
BUILTIN(F_BUFFER_Async_Group_End);
BUILTIN(F_BUFFER_Async_Group_Option);
BUILTIN(F_BUFFER_Copy);
BUILTIN(F_BUFFER_Exists);
BUILTIN(F_BUFFER_Fill);
BUILTIN(F_BUFFER_Get_Size);
BUILTIN(F_BUFFER_Tell);
BUILTIN(F_BUFFER_Resize);
BUILTIN(F_BUFFER_MD5);
BUILTIN(F_BUFFER_SHA1);
BUILTIN(F_BUFFER_Base64_Encode);
BUILTIN(F_BUFFER_Base64_Decode);
BUILTIN(F_BUFFER_Base64_Decode_Ext);
BUILTIN(F_BUFFER_Sizeof);
BUILTIN(F_BUFFER_Get_Address);
BUILTIN(F_BUFFER_Get_Surface);
BUILTIN(F_BUFFER_Set_Surface);
BUILTIN(F_BUFFER_Create_From_Vertex_Buffer);
BUILTIN(F_BUFFER_Create_From_Vertex_Buffer_Ext);
BUILTIN(F_BUFFER_Copy_From_Vertex_Buffer);
