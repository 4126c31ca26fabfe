// Bounds-checked reading of one CODE chunk entry (old and new layouts).
#pragma once

#include <cstdint>
#include <string>

#include "script/code.h"

struct CodeEntryView {
    const char* name = nullptr;
    const uint8_t* bytecode = nullptr;
    uint32_t length = 0;
    uint32_t entryOffset = 0;
    uint16_t localsCount = 0;
    uint16_t argumentsCount = 0;
};

/// Reads entry `index`; false (with a message when error is given) when any
/// offset, length or name lies outside the image.
bool CodeEntry_Read(const CodePackageInfo& pkg, int32_t index, CodeEntryView* out, std::string* error);
