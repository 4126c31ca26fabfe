/*
 * Builds small object graphs, runs the collector and checks which objects survive. An object lives
 * if it can be reached from a root: the global object, a data structure, or the thrown value.
 * VM_CollectGarbage works in two ways: given an object it marks and answers whether that object is
 * garbage, and given null it also frees what was not marked. Survival is read from the object pool
 * by an index noted before the collection, since a freed object must not be touched.
 */
#include <gtest/gtest.h>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "js/js_roots.h"
#include "js_test_util.h"

namespace {

// The data structure visitor is registered on top of the base runtime; without it, objects held by
// a map would not count as reachable.
class Collector : public jstest::Runtime {
protected:
    void SetUp() override
    {
        jstest::Runtime::SetUp();
        JS_AddRootVisitor(JS_VisitDataStructureRoots);
    }
    void TearDown() override
    {
        // The structures go first, while the runtime whose objects they may hold is still up.
        Ds_DestroyAll();
        jstest::Runtime::TearDown();
    }
    // A plain pooled object whose slot 0 refers to `next`.
    static QVObjectBase* Link(QVObjectBase* next)
    {
        QVObjectBase* o = QVObjectBase_Alloc(1, VALUE_UNSET, true);
        *o->GetSlotDirect(0) = JS_ObjectValue(next);
        return o;
    }
    // Compares the pointer without following it, so it can be asked about a freed object. The
    // index has to come from the object while it still exists.
    static bool Alive(QVObjectBase* o, int32_t poolIndex) { return ObjectSlotTable::Get(poolIndex) == o; }
};

TEST_F(Collector, UnreachableCycleAndChainGoInOnePass)
{
    QVObjectBase* a = Link(nullptr);
    QVObjectBase* b = Link(a);
    *a->GetSlotDirect(0) = JS_ObjectValue(b);  // a <-> b, nothing else refers to them
    int32_t ia = a->poolIndex, ib = b->poolIndex;
    QVObjectBase* kept = JS_NewObject();
    JS_SetMember(g_GlobalObject, "kept", JS_ObjectValue(kept), 7);
    int32_t ik = kept->poolIndex;
    // A long chain: marking walks an explicit stack, so neither a long
    // reachable chain nor a long garbage one can exhaust the native stack.
    QVObjectBase* chain = nullptr;
    // Every new link points at the previous one, so the variable ends up at the head and the whole
    // chain hangs from that one reference.
    for (int i = 0; i < 1000000; ++i)
        chain = Link(chain);
    JS_SetMember(kept, "chain", JS_ObjectValue(chain), 7);
    QVObjectBase* garbage = nullptr;
    for (int i = 0; i < 1000; ++i)
        garbage = Link(garbage);
    int32_t ig = garbage->poolIndex;
    EXPECT_TRUE(VM_CollectGarbage(a));  // marking only: a is garbage
    EXPECT_TRUE(Alive(a, ia));
    // The sweeping call answers false even though it frees objects; the pool checks below show its
    // effect.
    EXPECT_FALSE(VM_CollectGarbage(nullptr));
    EXPECT_FALSE(Alive(a, ia));
    EXPECT_FALSE(Alive(b, ib));
    EXPECT_FALSE(Alive(garbage, ig));
    // The 1000 garbage links plus a and b make 1002. It is a lower bound, as the runtime may have
    // dropped objects of its own.
    EXPECT_GE(JS_LastCollectedCount(), 1002);
    EXPECT_TRUE(Alive(kept, ik));
    EXPECT_TRUE(Alive(chain, chain->poolIndex));
    // The chain goes once nothing holds it.
    RValue answer = RValue_Unset();
    JS_DeleteDefault(kept, &answer, "chain", false);
    VM_CollectGarbage(nullptr);
    EXPECT_GE(JS_LastCollectedCount(), 1000000);
}

TEST_F(Collector, DataStructuresScriptArraysScopesAndTheThrownValueAreRoots)
{
    QVObjectBase* inMap = JS_NewObject();
    int32_t map = DsMap_Create();
    RValue key = RValue_String("k"), value = JS_ObjectValue(inMap);
    // The map is known by its number alone, so this object is reached through the visitor added in
    // SetUp.
    DsMap_Lookup(map)->Add(&key, &value);
    JS_Release(&key);
    QVObjectBase* inArray = JS_NewObject();
    RValue array = RValue_Unset();
    array.kind = VALUE_ARRAY;
    array.flags = 0;
    array.pRefArray = RefArray_Create(&array);
    RValue element = JS_ObjectValue(inArray);
    RValue_ArraySet(&array, &element, 3);
    JS_SetMember(g_GlobalObject, "arr", array, 7);
    // Dropping the local reference leaves the global member as the holder of the array, and the
    // array as the sole path to its element.
    JS_Release(&array);
    QVObjectBase* scope = JS_NewObject();
    QVObjectBase* closure = JS_NewObject();
    // Nothing but the closure's outer scope refers to this object.
    closure->SetOuterScope(scope);
    JS_SetMember(g_GlobalObject, "f", JS_ObjectValue(closure), 7);
    QVObjectBase* thrown = JS_NewObject();
    JS_ThrowValue(JS_ObjectValue(thrown));  // unhandled here: reported, value kept
    // The control: held by nothing, it must go, which proves that the pass really swept.
    QVObjectBase* lost = JS_NewObject();
    int32_t indices[5] = {inMap->poolIndex, inArray->poolIndex, scope->poolIndex, thrown->poolIndex, lost->poolIndex};
    QVObjectBase* objects[5] = {inMap, inArray, scope, thrown, lost};
    VM_CollectGarbage(nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Alive(objects[i], indices[i])) << i;
    EXPECT_FALSE(Alive(lost, indices[4]));
}

// Every place an object keeps a value: a short and a hashed named table
// (values and keys), the prototype field, an internal property and an
// overflow slot. What only a freed holder reached goes too.
TEST_F(Collector, EveryPlaceAnObjectKeepsAValueIsTraced)
{
    struct Case {
        const char* name;
        void (*hold)(QVObjectBase* holder, QVObjectBase* held);
    };
    const Case cases[] = {
        {"short table value", [](QVObjectBase* h, QVObjectBase* o) { JS_SetMember(h, "v", JS_ObjectValue(o), 7); }},
        {"hashed table value",
         [](QVObjectBase* h, QVObjectBase* o) {
             // Going two past the short table's limit makes the object switch to its hashed table
             // before "v" is added.
             for (int i = 0; i < QVObjectBase::kNamedShortMax + 2; ++i)
                 JS_SetMember(h, ("p" + std::to_string(i)).c_str(), RValue_Real(i), 7);
             JS_SetMember(h, "v", JS_ObjectValue(o), 7);
         }},
        {"hashed table key",
         [](QVObjectBase* h, QVObjectBase* o) {
             // The object is the key and the value is a plain number, so the object survives only
             // if keys are traced too.
             RValue key = JS_ObjectValue(o);
             *h->AddNamed(&key) = RValue_Real(1);
         }},
        {"prototype", [](QVObjectBase* h, QVObjectBase* o) { h->SetPrototype(o); }},
        {"internal property", [](QVObjectBase* h, QVObjectBase* o) { JS_SetInternal(h, "[[Scope]]", JS_ObjectValue(o)); }},
        {"overflow slot", [](QVObjectBase* h, QVObjectBase* o) { *h->GetSlotDirect(40) = JS_ObjectValue(o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVObjectBase* holder = JS_NewObject();
        QVObjectBase* held = JS_NewObject();
        c.hold(holder, held);
        JS_SetMember(g_GlobalObject, "holder", JS_ObjectValue(holder), 7);
        int32_t ih = holder->poolIndex, io = held->poolIndex;
        VM_CollectGarbage(nullptr);
        EXPECT_TRUE(Alive(held, io));
        // Overwriting the member cuts the single path to the holder, so holder and held must both
        // go in the next pass.
        JS_SetMember(g_GlobalObject, "holder", RValue_Undefined(), 7);
        VM_CollectGarbage(nullptr);
        EXPECT_FALSE(Alive(holder, ih));
        EXPECT_FALSE(Alive(held, io));
    }
}

TEST_F(Collector, NothingHappensOutsideJavaScriptModeOrWhileCodeRuns)
{
    QVObjectBase* lost = JS_NewObject();
    int32_t index = lost->poolIndex;
    // A normal sweep answers false as well, so the proof that nothing ran is that the object is
    // still alive.
    g_VMJSMode = false;
    EXPECT_FALSE(VM_CollectGarbage(nullptr));
    g_VMJSMode = true;
    EXPECT_TRUE(Alive(lost, index));
    VMExec running{};
    // A non-null exec counts as running code. It points at a local, so it must be set back to null
    // before the test ends.
    g_VMState.exec = &running;
    // The object is garbage, yet the query answers false because no marking is done while code
    // runs.
    EXPECT_FALSE(VM_CollectGarbage(lost));
    VM_CollectGarbage(nullptr);
    g_VMState.exec = nullptr;
    EXPECT_TRUE(Alive(lost, index));
    // With exec cleared the same object goes, so it was the running code that had kept it.
    VM_CollectGarbage(nullptr);
    EXPECT_FALSE(Alive(lost, index));
}

}  // namespace
