// Fuzz target of JSON reading as json_decode does it: any text becomes a map
// (or is refused), the map's JSON text reads back as an object, and every
// container made along the way is destroyed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ds/ds_engine.h"
#include "core/json/json_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    int32_t map = Json_DecodeText(text.c_str());
    if (map < 0)
        return 0;
    std::string written = DsMap_ToJsonText(map);
    int32_t back = Json_ObjectTextToDsMap(written.c_str());
    // What was written from a map is always an object.
    if (back < 0)
        __builtin_trap();
    DsMap_Destroy(back);
    DsMap_Destroy(map);
    return 0;
}
