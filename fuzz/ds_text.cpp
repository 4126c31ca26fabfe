// Fuzz target of the data structures' text forms as ds_*_read takes them
// (hex text of a stream, and the legacy forms): the first byte picks the
// kind (map, list, grid, stack, queue, priority) and the legacy flag, the
// rest is the text. What a container reads it must write again, that text
// must read back into a fresh container of the kind, and the texts written
// from then on are the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/ds/ds_grid.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_priority.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_stack_queue.h"
#include "core/rvalue.h"

namespace {

std::string Written(char* text)
{
    std::string s = text != nullptr ? text : "";
    VM_Free(text);
    return s;
}

// `read(container, text, legacy)`; what is written is always the current
// form, and it must read back. A legacy map text may repeat a key, which
// that form keeps twice while the current form keeps the first, so the
// fixed point is checked from the second writing on. A map keyed by arrays
// hashes them by reference, so its entries may come out in another order:
// for maps the texts need only be of the same length.
template <typename T, typename Make, typename Read>
void RoundTrip(const std::string& text, bool legacy, Make make, Read read)
{
    constexpr bool ordered = !std::is_same_v<T, CDS_Map>;
    std::string written = text;
    for (int pass = 0; pass < 3; ++pass) {
        T* c = make();
        bool ok = read(c, written.c_str(), pass == 0 && legacy);
        std::string again = ok ? Written(c->WriteToString()) : std::string();
        delete c;
        if (!ok && pass == 0)
            return;
        if (!ok || (pass == 2 && (ordered ? again != written : again.size() != written.size())))
            __builtin_trap();
        written = again;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool legacy = (data[0] & 8) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto reader = [](auto* c, const char* t, bool old) { return c->ReadFromString(t, old); };
    switch (data[0] % 8) {
    case 0:
        RoundTrip<CDS_Map>(text, legacy, [] { return new CDS_Map(); }, [](CDS_Map* m, const char* t, bool) { return m->ReadFromString(t); });
        break;
    case 1: RoundTrip<CDS_List>(text, legacy, [] { return new CDS_List(); }, reader); break;
    case 2: RoundTrip<CDS_Grid>(text, legacy, [] { return new CDS_Grid(1, 1); }, reader); break;
    case 3: RoundTrip<CDS_Stack>(text, legacy, [] { return new CDS_Stack(); }, reader); break;
    case 4: RoundTrip<CDS_Queue>(text, legacy, [] { return new CDS_Queue(); }, reader); break;
    case 5: RoundTrip<CDS_Priority>(text, legacy, [] { return new CDS_Priority(); }, reader); break;
    default: break;
    }
    // Containers the text nested inside the values.
    Ds_DestroyAll();
    return 0;
}
