// The LANG chunk: localised strings per (language, region) with selection of
// the best match. Texts point into the package image.
#pragma once

#include <cstdint>
#include <string>

#include "core/byte_view.h"

/// Bytes the LANG payload must hold; false when the two counts are missing.
bool Language_NeededSize(const ByteView& image, uint32_t payload, uint32_t length, uint64_t* needed);
/// Every text offset of the table is 0 or a terminated text.
bool Language_TextsOk(const ByteView& image, uint32_t payload);
void Language_Load(const ByteView& image, uint32_t payload);
void Language_Select(const char* language, const char* region);
/// False (and both outputs cleared) when no language is selected.
bool Language_GetSelected(std::string* language, std::string* region);
int Language_SelectedIndex();
void Language_Clear();
