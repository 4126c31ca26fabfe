// MD5 and SHA-1 digests fed in pieces and given as lower-case hexadecimal
// text, for code that hashes one way or the other through a template.
#pragma once

#include <cstddef>
#include <string>

#include "core/md5.h"
#include "core/sha1.h"

struct Md5Digest {
    MD5Context context;
    Md5Digest() { MD5_Init(&context); }
    void Update(const void* bytes, size_t length) { MD5_Update(&context, bytes, length); }
    /// 32 digits.
    std::string Hex()
    {
        MD5_Final(&context);
        char hex[33];
        MD5_ToHex(&context, hex);
        return hex;
    }
};

struct Sha1Digest {
    SHA1Context context;
    Sha1Digest() { SHA1_Reset(&context); }
    void Update(const void* bytes, size_t length) { SHA1_Input(&context, bytes, length); }
    /// 40 digits, eight per word.
    std::string Hex()
    {
        SHA1_Result(&context);
        char hex[41];
        SHA1_ToHex(&context, hex);
        return hex;
    }
};
