// A direct reader of plain JSON objects into maps and lists, for json_decode:
// it builds the same containers (same ids, keys, values and order) as
// parsing with json-c and converting the tree, without building the tree.
#pragma once

#include <cstdint>

/// Reads `text` when it is one JSON object in the plain form (standard
/// syntax, no escapes in strings, no repeated member names, shallow
/// nesting): true with the id of the new map in `*id`. False, with nothing
/// created, for any other text: the caller then takes the general path,
/// which knows the lenient forms.
bool Json_DecodeStrict(const char* text, int32_t* id);
