// The package's sound chunks: SOND (one entry per sound asset), AUDO (the
// sample data) and AGRP (the audio group names). Every offset and text is
// checked against the image it points into.
#pragma once

#include <cstdint>
#include <string>

/// SOND reader: `payload` is the chunk body inside `image` of `imageSize` bytes.
bool Audio_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error);
/// AUDO reader, also for group files: offsets count from `fileBase`; binds the
/// records of `group`.
bool Audio_WAVs(const uint8_t* payload, uint64_t length, const uint8_t* fileBase, uint64_t fileSize, int32_t group,
                std::string* error);
/// AGRP reader.
bool AudioGroup_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error);
