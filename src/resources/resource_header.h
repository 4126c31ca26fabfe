// What the resource readers need of the game header and the package: the
// header's major version, which selects record layouts, and the size of the
// package image their offsets point into (set when the header is read).
#pragma once

#include <cstdint>

void Resources_SetHeader(int32_t major, uint64_t packageSize);
int32_t Resources_HeaderMajor();
uint64_t Resources_PackageSize();
