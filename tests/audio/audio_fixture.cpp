/*
 * Reads single entries of a ds map for the tests, where a missing map, key or kind gives NaN or
 * empty text; NaN equals nothing, so a comparison with it fails.
 */
#include "audio_fixture.h"

#include <cmath>

#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"

namespace {

DsMapEntry* Entry(int32_t map, const char* key)
{
    CDS_Map* m = DsMap_Lookup(map);
    if (m == nullptr)
        return nullptr;
    // The temporary key is cleared only after the search has used it.
    RValue k = RValue_String(key);
    DsMapEntry* e = m->Find(&k);
    RValue_Clear(&k);
    return e;
}

}  // namespace

double MapReal(int32_t map, const char* key)
{
    DsMapEntry* e = Entry(map, key);
    return e != nullptr && RValue_Kind(e->value) == VALUE_REAL ? e->value.val : std::nan("");
}

std::string MapString(int32_t map, const char* key)
{
    DsMapEntry* e = Entry(map, key);
    return e != nullptr && RValue_Kind(e->value) == VALUE_STRING && e->value.pRefString != nullptr ? e->value.pRefString->text : "";
}
