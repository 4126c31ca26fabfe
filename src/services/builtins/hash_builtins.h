// Built-ins that encode and decode base64 and compute MD5 and SHA-1 digests
// of texts and files.
#pragma once

#include "core/rvalue.h"

class CInstance;

#define HASH_BUILTIN(name)                                                                               \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
              [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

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
