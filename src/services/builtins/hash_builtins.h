// Built-ins that encode and decode base64 and compute MD5 and SHA-1 digests
// of texts and files.
#pragma once

#include "core/rvalue.h"
#include "script/function_registry.h"

class CInstance;

BUILTIN(F_Base64Encode);
BUILTIN(F_Base64Decode);
BUILTIN(F_MD5StringUnicode);
BUILTIN(F_MD5StringUTF8);
BUILTIN(F_MD5File);
BUILTIN(F_SHA1StringUnicode);
BUILTIN(F_SHA1StringUTF8);
BUILTIN(F_SHA1File);

/// Registers the eight built-ins in their order within the platform family.
void Hash_RegisterFunctions();
