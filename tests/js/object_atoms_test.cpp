#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/checksum.h"
#include "js/js_call.h"
#include "js/js_collector.h"
#include "js/js_forin.h"
#include "js/js_object_atoms.h"
#include "js_test_util.h"
#include "script/variable_list.h"
#include "script/variable_names.h"

namespace {

class ObjectAtoms : public jstest::Runtime {
protected:
    static double GetByText(QVObjectBase* o, const char* name)
    {
        RValue v = RValue_Unset();
        JS_Get(o, &v, name);
        double d = RValue_Kind(v) == VALUE_REAL ? v.val : -1;
        JS_Release(&v);
        return d;
    }
    static double GetByAtom(QVObjectBase* o, const char* name)
    {
        RValue v = RValue_Unset();
        JS_GetAtom(o, &v, JS_Atom(name));
        double d = RValue_Kind(v) == VALUE_REAL ? v.val : -1;
        JS_Release(&v);
        return d;
    }
    static std::vector<std::string> Keys(QVObjectBase* o)
    {
        ForInIterator it;
        it.Init(o, 0);
        std::vector<std::string> names;
        std::string name;
        while (it.Next(&name))
            names.push_back(name);
        return names;
    }
    static void Remove(QVObjectBase* o, const std::string& name)
    {
        RValue answer = RValue_Unset();
        JS_Delete(o, &answer, name.c_str(), false);
    }
};

// A name made before its atom exists keeps its own key text; one made after
// shares the atom's record. Either way every read and store form, by text
// or by atom, reaches the same single property.
TEST_F(ObjectAtoms, TextAndAtomFormsReachOneProperty)
{
    struct Case {
        bool atomFirst;   // intern the name before the property is made
        bool makeByAtom;  // make it with JS_PutAtom (else JS_Put)
        bool storeByAtom; // overwrite with JS_StoreMemberAtom (else JS_StoreMember)
    };
    const Case cases[] = {
        {false, false, false}, {false, false, true}, {true, false, false},
        {true, false, true},   {true, true, false},  {true, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        std::string name = "atomcase" + std::to_string(n++);
        QVObjectBase* o = JS_NewObject();
        if (c.atomFirst)
            JS_Atom(name.c_str());
        if (c.makeByAtom)
            JS_PutAtom(o, RValue_Real(1), JS_Atom(name.c_str()), false);
        else
            JS_Put(o, RValue_Real(1), name.c_str(), false);
        const JSAtom* atom = JS_Atom(name.c_str());
        const RefString* key = nullptr;
        o->ForEachNamed([&](const RValue& k, RValue*) { key = k.pRefString; });
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key == atom->key.pRefString, c.atomFirst);
        EXPECT_EQ(GetByText(o, name.c_str()), 1);
        EXPECT_EQ(GetByAtom(o, name.c_str()), 1);
        if (c.storeByAtom)
            JS_StoreMemberAtom(o, RValue_Real(2), atom);
        else
            JS_StoreMember(o, RValue_Real(2), name.c_str());
        EXPECT_EQ(GetByText(o, name.c_str()), 2);
        EXPECT_EQ(GetByAtom(o, name.c_str()), 2);
        EXPECT_EQ(Keys(o), std::vector<std::string>{name});
    }
}

// Enumeration walks the named table: buckets by hash in order, each bucket
// newest first. Sharing atom records must not change that, whether the
// table is one chain, has buckets or is indexed, and after deletes and
// names added again.
TEST_F(ObjectAtoms, EnumerationOrderIsTheSameByTextAndByAtom)
{
    for (int count : {6, 40, 300}) {
        SCOPED_TRACE(count);
        QVObjectBase* byText = JS_NewObject();
        QVObjectBase* byAtom = JS_NewObject();
        std::vector<std::string> live;  // in the order last added
        auto add = [&](const std::string& name) {
            JS_Put(byText, RValue_Real(1), name.c_str(), false);
            JS_StoreMemberAtom(byAtom, RValue_Real(1), JS_Atom(name.c_str()));
            live.push_back(name);
        };
        for (int i = 0; i < count; ++i)
            add("ord" + std::to_string(count) + "_" + std::to_string(i));
        // every third name deleted, then every sixth added again
        std::vector<std::string> again;
        for (int i = 0; i < count; i += 3) {
            std::string name = "ord" + std::to_string(count) + "_" + std::to_string(i);
            Remove(byText, name);
            Remove(byAtom, name);
            live.erase(std::find(live.begin(), live.end(), name));
            if (i % 6 == 0)
                again.push_back(name);
        }
        for (const std::string& name : again)
            add(name);
        std::vector<std::string> expected = live;
        std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return (CRC32_String(a.c_str()) & 63) < (CRC32_String(b.c_str()) & 63);
        });
        // newest first within a bucket: reverse each run of one bucket
        for (size_t i = 0; i < expected.size();) {
            size_t j = i;
            while (j < expected.size() && (CRC32_String(expected[j].c_str()) & 63) == (CRC32_String(expected[i].c_str()) & 63))
                ++j;
            std::reverse(expected.begin() + static_cast<long>(i), expected.begin() + static_cast<long>(j));
            i = j;
        }
        EXPECT_EQ(Keys(byText), expected);
        EXPECT_EQ(Keys(byAtom), expected);
        for (const std::string& name : live)
            ASSERT_EQ(GetByAtom(byText, name.c_str()), 1) << name;
        std::string deleted = "ord" + std::to_string(count) + "_3";  // never added again
        EXPECT_EQ(GetByAtom(byAtom, deleted.c_str()), -1);
        EXPECT_EQ(GetByText(byText, deleted.c_str()), -1);
    }
}

int s_setterCalls = 0;
void CountingSetter(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    ++s_setterCalls;
    *result = RValue_Undefined();
}

// Attributes given by a define hold for stores by atom: read-only data
// keeps its value (the throwing form throws), an accessor's setter runs, and
// a read-only property on the prototype refuses a new own one.
TEST_F(ObjectAtoms, DefinedAttributesHoldForStoresByAtom)
{
    QVObjectBase* o = JS_NewObject();
    RValue fixed = RValue_Real(1);
    fixed.flags = JS_ENUMERABLE;  // not writable, not configurable
    ASSERT_EQ(JS_DefineOwnProperty(o, "fixed", fixed, false), 1);
    RValue setter = JS_ObjectValue(JS_NewBuiltinFunction(CountingSetter, 1, false));
    JS_SetMember(o, "acc", JS_ObjectValue(JS_NewAccessorPairOf(RValue_Unset(), setter)), 7);
    const JSAtom* fixedAtom = JS_Atom("fixed");
    const JSAtom* accAtom = JS_Atom("acc");

    JS_StoreMemberAtom(o, RValue_Real(5), fixedAtom);
    JS_PutAtom(o, RValue_Real(6), fixedAtom, false);
    EXPECT_EQ(GetByAtom(o, "fixed"), 1);
    EXPECT_TRUE(jstest::Errors().empty());
    JS_PutAtom(o, RValue_Real(7), fixedAtom, true);  // a TypeError, no handler: a built-in error
    ASSERT_EQ(jstest::Errors().size(), 1u);
    ASSERT_TRUE(JS_IsObject(JS_ThrownValue()));
    RValue kind = RValue_Unset();
    JS_Get(JS_ThrownValue().pObj, &kind, "name");
    EXPECT_STREQ(RValue_GetString(&kind), "TypeError");
    JS_Release(&kind);
    JS_ExceptionReset();
    EXPECT_EQ(GetByAtom(o, "fixed"), 1);

    s_setterCalls = 0;
    JS_StoreMemberAtom(o, RValue_Real(5), accAtom);
    JS_PutAtom(o, RValue_Real(5), accAtom, false);
    EXPECT_EQ(s_setterCalls, 2);

    QVObjectBase* child = JS_NewObject();
    JS_SetInternal(child, "[[Prototype]]", JS_ObjectValue(o));
    JS_StoreMemberAtom(child, RValue_Real(9), fixedAtom);
    EXPECT_EQ(child->FindNamed("fixed"), nullptr);
    EXPECT_EQ(GetByAtom(child, "fixed"), 1);
}

// A child's own property hides its prototype's until it is deleted; stores
// by atom on the child never reach the prototype.
TEST_F(ObjectAtoms, ShadowingAlongAChain)
{
    QVObjectBase* grand = JS_NewObject();
    QVObjectBase* parent = JS_NewObject();
    QVObjectBase* child = JS_NewObject();
    JS_SetInternal(parent, "[[Prototype]]", JS_ObjectValue(grand));
    JS_SetInternal(child, "[[Prototype]]", JS_ObjectValue(parent));
    const JSAtom* p = JS_Atom("shadowed");
    JS_StoreMemberAtom(grand, RValue_Real(1), p);
    EXPECT_EQ(GetByAtom(child, "shadowed"), 1);
    JS_StoreMemberAtom(child, RValue_Real(3), p);
    JS_StoreMemberAtom(parent, RValue_Real(2), p);
    EXPECT_EQ(GetByAtom(child, "shadowed"), 3);
    EXPECT_EQ(GetByText(parent, "shadowed"), 2);
    EXPECT_EQ(GetByText(grand, "shadowed"), 1);
    Remove(child, "shadowed");
    EXPECT_EQ(GetByAtom(child, "shadowed"), 2);
    Remove(parent, "shadowed");
    EXPECT_EQ(GetByAtom(child, "shadowed"), 1);
}

// The collector frees atoms that only the table holds once enough have
// gathered; names live objects and name ids use stay, and lookups by the
// remade atoms still find the properties.
TEST_F(ObjectAtoms, CollectorSweepsUnusedAtomsAndKeepsLiveOnes)
{
    QVObjectBase* keeper = JS_NewObject();
    JS_SetMember(g_GlobalObject, "keeper", JS_ObjectValue(keeper), 7);
    for (int i = 0; i < 10; ++i)
        JS_StoreMemberAtom(keeper, RValue_Real(i), JS_Atom(("kept" + std::to_string(i)).c_str()));
    int32_t memberId = Variable_FindOrAddName("memberkept");
    const JSAtom* member = JS_MemberAtom(memberId);
    int before = JS_AtomCount();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 2000; ++i) {
            QVObjectBase* garbage = JS_NewObject();
            std::string name = "gone" + std::to_string(round) + "_" + std::to_string(i);
            JS_StoreMemberAtom(garbage, RValue_Real(i), JS_Atom(name.c_str()));
        }
        VM_CollectGarbage(nullptr);
    }
    EXPECT_LT(JS_AtomCount(), before + 2000);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(GetByAtom(keeper, ("kept" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(JS_MemberAtom(memberId), member);
    EXPECT_STREQ(member->Text(), "memberkept");
    JS_SetMember(g_GlobalObject, "keeper", RValue_Undefined(), 7);
}

// Names given as text are remembered by address; a buffer that holds
// another name the next time reaches that name's property, and atoms the
// sweep frees are never taken from what was remembered.
TEST_F(ObjectAtoms, TextAtOneAddressIsCheckedEachTime)
{
    QVObjectBase* o = JS_NewObject();
    JS_SetMember(g_GlobalObject, "holder", JS_ObjectValue(o), 7);
    JS_StoreMemberAtom(o, RValue_Real(1), JS_Atom("first"));
    JS_StoreMemberAtom(o, RValue_Real(2), JS_Atom("second"));
    JS_Atom("loose");  // an atom no property holds: the sweep frees it
    char buffer[16];
    const struct { const char* text; double value; } kReads[] = {
        {"first", 1}, {"second", 2}, {"secon", -1}, {"first", 1}, {"firstx", -1}, {"", -1}, {"second", 2}, {"loose", -1},
    };
    for (const auto& r : kReads) {
        std::strcpy(buffer, r.text);
        EXPECT_EQ(GetByText(o, buffer), r.value) << r.text;
    }
    // Enough unused atoms to make the collector sweep, then the same reads.
    int before = JS_AtomCount();
    for (int i = 0; i < 3000; ++i)
        JS_Atom(("unused" + std::to_string(i)).c_str());
    VM_CollectGarbage(nullptr);
    EXPECT_LT(JS_AtomCount(), before);
    for (const auto& r : kReads) {
        std::strcpy(buffer, r.text);
        EXPECT_EQ(GetByText(o, buffer), r.value) << r.text;
    }
    JS_SetMember(g_GlobalObject, "holder", RValue_Undefined(), 7);
}

// The atom of a name id is kept while the name tables stay as they are:
// names added later leave it; tables laid out again, or a slot named anew,
// give the id another text, and its atom follows.
TEST_F(ObjectAtoms, MemberAtomsFollowTheNameTables)
{
    int32_t id = Variable_FindOrAddName("alpha");
    const JSAtom* first = JS_MemberAtom(id);
    EXPECT_STREQ(first->Text(), "alpha");
    EXPECT_EQ(JS_MemberAtom(id), first);
    int32_t later = Variable_FindOrAddName("beta");
    EXPECT_STREQ(JS_MemberAtom(later)->Text(), "beta");
    EXPECT_EQ(JS_MemberAtom(id), first);
    Variable_ResetNames();
    EXPECT_EQ(Variable_FindOrAddName("omega"), id);
    EXPECT_STREQ(JS_MemberAtom(id)->Text(), "omega");
    Variable_DefineSlot("first", SCOPE_SELF, 2);
    bool slotMode = g_SlotVariableMode;
    g_SlotVariableMode = true;
    EXPECT_STREQ(JS_MemberAtom(VARIABLE_ID_BASE + 2)->Text(), "first");
    Variable_DefineSlot("second", SCOPE_SELF, 2);
    EXPECT_STREQ(JS_MemberAtom(VARIABLE_ID_BASE + 2)->Text(), "second");
    g_SlotVariableMode = slotMode;
    Variable_ResetNames();
}

// A kept member atom is never left pointing at an atom the collector freed:
// once the name tables change, the old atom is let go, a collection may
// free it, and the same id (and code reading through it) reaches the new
// name's atom and property. Under the address sanitizer a stale atom is a
// read of freed memory.
TEST_F(ObjectAtoms, MemberAtomsNeverOutliveTheirAtoms)
{
    QVObjectBase* o = JS_NewObject();
    JS_SetMember(g_GlobalObject, "outlive", JS_ObjectValue(o), 7);
    int32_t id = Variable_FindOrAddName("transientname");
    RValue got = RValue_Unset();
    JS_GetAtom(o, &got, JS_MemberAtom(id));
    EXPECT_EQ(RValue_Kind(got), VALUE_UNSET);  // no property holds the name: only the id keeps its atom
    Variable_ResetNames();
    ASSERT_EQ(Variable_FindOrAddName("replacement"), id);
    JS_StoreMemberAtom(o, RValue_Real(4), JS_Atom("replacement"));
    int before = JS_AtomCount();
    for (int i = 0; i < 3000; ++i)
        JS_Atom(("filler" + std::to_string(i)).c_str());
    VM_CollectGarbage(nullptr);
    EXPECT_LT(JS_AtomCount(), before);
    const JSAtom* now = JS_MemberAtom(id);
    EXPECT_STREQ(now->Text(), "replacement");
    EXPECT_EQ(GetByAtom(o, "replacement"), 4);
    got = RValue_Unset();
    JS_GetAtom(o, &got, now);
    EXPECT_EQ(JS_NumberOf(got), 4);
    JS_SetMember(g_GlobalObject, "outlive", RValue_Undefined(), 7);
    Variable_ResetNames();
}

}  // namespace
