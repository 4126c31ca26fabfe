// The "resource" object mapping every resource name to its index.
#include "js/js_resource.h"

#include "js/js_object.h"
#include "script/object_base.h"

JSResourceKind g_JSResourceKinds[JS_RESOURCE_KIND_COUNT];

void JS_InitResourceObject()
{
    if (g_GlobalObject == nullptr)
        return;
    QVObjectBase* resource = JS_NewObject();
    for (const JSResourceKind& kind : g_JSResourceKinds) {
        if (kind.count == nullptr || kind.name == nullptr)
            continue;
        int32_t n = kind.count();
        for (int32_t i = 0; i < n; ++i) {
            const char* name = kind.name(i);
            // an internal-looking name would shadow nothing: it is left out
            if (name != nullptr && name[0] != '\0' && !JS_IsInternalName(name))
                JS_SetMember(resource, name, RValue_Real(i), JS_ENUMERABLE);
        }
    }
    JS_SetMember(g_GlobalObject, "resource", JS_ObjectValue(resource), JS_ENUMERABLE);
}
