// Fuzz target of the vector data reader: any block loads or fails cleanly,
// and whatever loads names only vertices that exist.
#include <cstddef>
#include <cstdint>

#include "resources/vector/vector_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VectorData d;
    if (!VectorData_Parse(data, size, &d))
        return 0;
    for (const VectorItem& item : d.items)
        for (const VectorShapeGroup& g : item.groups)
            for (const VectorMesh& m : g.meshes) {
                for (uint16_t i : m.fillTriangles)
                    if (i >= m.vertices.size())
                        __builtin_trap();
                for (uint16_t i : m.lineTriangles)
                    if (i >= m.lineVertices.size())
                        __builtin_trap();
            }
    return 0;
}
