/*
 * Keeps the major version and package size in file statics, both zero until Resources_SetHeader
 * stores them together.
 */
#include "resources/resource_header.h"

namespace {
int32_t s_major = 0;
uint64_t s_packageSize = 0;
}  // namespace

void Resources_SetHeader(int32_t major, uint64_t packageSize)
{
    s_major = major;
    s_packageSize = packageSize;
}
int32_t Resources_HeaderMajor() { return s_major; }
uint64_t Resources_PackageSize() { return s_packageSize; }
