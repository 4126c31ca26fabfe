// Built-ins that encode and decode base64 and compute MD5 and SHA-1 digests
// of texts and files.
#pragma once

#include "core/rvalue.h"
#include "script/function_registry.h"

class CInstance;

#define HASH_BUILTIN(name) BUILTIN(name)

HASH_BUILTIN(F_Base64Encode);
HASH_BUILTIN(F_Base64Decode);
HASH_BUILTIN(F_MD5StringUnicode);
HASH_BUILTIN(F_MD5StringUTF8);
HASH_BUILTIN(F_MD5File);
HASH_BUILTIN(F_SHA1StringUnicode);
HASH_BUILTIN(F_SHA1StringUTF8);
HASH_BUILTIN(F_SHA1File);

/// Registers the eight built-ins in their order within the platform family.
void Hash_RegisterFunctions();
