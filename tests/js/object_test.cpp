#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "js/js_array.h"
#include "js/js_builtins.h"
#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_forin.h"
#include "js/js_object_builtins.h"
#include "js_test_util.h"

namespace {

class Objects : public jstest::Runtime {
protected:
    static std::string Text(const RValue& v)
    {
        RValue s = RValue_Unset();
        JS_ToString(&s, v);
        std::string t = RValue_GetString(&s) != nullptr ? RValue_GetString(&s) : "";
        JS_Release(&s);
        return t;
    }
    static std::string GetText(QVObjectBase* o, const char* name)
    {
        RValue v = RValue_Unset();
        JS_Get(o, &v, name);
        std::string t = RValue_Kind(v) == VALUE_UNSET ? "<unset>" : Text(v);
        JS_Release(&v);
        return t;
    }
    static void Put(QVObjectBase* o, const char* name, double d) { JS_Put(o, RValue_Real(d), name, false); }
    // The delete operator's answer.
    static bool Deleted(QVObjectBase* o, const char* name)
    {
        RValue answer = RValue_Unset();
        JS_Delete(o, &answer, name, false);
        return answer.val != 0;
    }
    // The enumerable own names for-in lists, in its order.
    static std::vector<std::string> Listed(QVObjectBase* o)
    {
        std::vector<std::string> names;
        ForInIterator it;
        it.Init(o, 1);
        for (std::string name; it.Next(&name);)
            names.push_back(name);
        return names;
    }
};

TEST_F(Objects, InternalNamesAreInvisibleToEveryLanguageOperation)
{
    QVObjectBase* o = JS_NewObject();
    RValue v = RValue_Unset();
    JS_Get(o, &v, "[[Prototype]]");
    EXPECT_EQ(RValue_Kind(v), VALUE_UNSET);
    EXPECT_FALSE(JS_HasProperty(o, "[[Class]]"));
    // A store, a define and a delete change nothing.
    Put(o, "[[Call_Cpp]]", 1234);
    RValue desc = RValue_Real(99);
    desc.flags = 7;
    EXPECT_EQ(JS_DefineOwnProperty(o, "[[Extensible]]", desc, false), 0);
    RValue answer = RValue_Unset();
    JS_Delete(o, &answer, "[[Prototype]]", false);
    EXPECT_EQ(answer.val, 0.0);
    EXPECT_EQ(JS_InternalOwn(o, "[[Call_Cpp]]"), nullptr);
    EXPECT_EQ(JS_PrototypeOf(o), g_JSObjectPrototype);
    EXPECT_FALSE(JS_IsCallableObject(o));
    // Literal names and value keys are refused too.
    RValue args[2] = {RValue_String("[[Call_Cpp]]"), RValue_Real(77)};
    RValue literal = RValue_Unset();
    F_JS_NewObject(&literal, nullptr, nullptr, 2, args);
    EXPECT_FALSE(JS_IsCallableObject(literal.pObj));
    EXPECT_FALSE(JS_PutMember(literal, args[0], args[1]));
    JS_Release(&args[0]);
    // Enumeration never yields them.
    ForInIterator it;
    it.Init(literal.pObj, 0);
    std::string name;
    EXPECT_FALSE(it.Next(&name)) << name;
}

TEST_F(Objects, CopiesNeverCarryTheOwnedMark)
{
    struct Owned : IValueOwned {};
    QVObjectBase* o = JS_NewObject();
    JS_SetInternal(o, "[[PrimitiveValue_UTF16]]", RValue_OwnedPtr(new Owned));
    RValue* entry = JS_InternalOwn(o, "[[PrimitiveValue_UTF16]]");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags & RVALUE_FLAG_OWNED, 0);  // the internal setter keeps no owned mark either
    RValue copy = RValue_Unset();
    JS_CopyValue(&copy, RValue_OwnedPtr(nullptr));
    EXPECT_EQ(copy.flags & RVALUE_FLAG_OWNED, 0);
    delete static_cast<Owned*>(entry->ptr);
    entry->ptr = nullptr;
}

TEST_F(Objects, DefineRespectsAttributesAndExtensibility)
{
    QVObjectBase* o = JS_NewObject();
    RValue fixed = RValue_Real(1);
    fixed.flags = 0;  // neither writable nor configurable
    EXPECT_EQ(JS_DefineOwnProperty(o, "k", fixed, false), 1);
    Put(o, "k", 2);
    EXPECT_EQ(GetText(o, "k"), "1");
    RValue other = RValue_Real(3);
    other.flags = 4;
    EXPECT_EQ(JS_DefineOwnProperty(o, "k", other, false), 0);
    RValue answer = RValue_Unset();
    JS_DeleteDefault(o, &answer, "k", false);
    EXPECT_EQ(answer.val, 0.0);
    JS_DeleteDefault(o, &answer, "absent", false);
    EXPECT_EQ(answer.val, 1.0);
    // Without an own property the prototype's read-only one decides; an
    // own property decides by its own attributes, whatever value it holds.
    QVObjectBase* child = JS_NewObject();
    JS_SetInternal(child, "[[Prototype]]", JS_ObjectValue(o));
    EXPECT_FALSE(JS_CanPut(child, "k"));
    JS_SetMember(child, "k", RValue_Undefined(), 7);
    EXPECT_TRUE(JS_CanPut(child, "k"));
    // Not extensible: no new properties.
    *o->InternalSlot(INTERNAL_EXTENSIBLE) = RValue_Real(0);
    Put(o, "fresh", 1);
    EXPECT_EQ(GetText(o, "fresh"), "<unset>");
    EXPECT_FALSE(JS_SameValue(RValue_Real(0.0), RValue_Real(-0.0)));
    EXPECT_TRUE(JS_SameValue(RValue_Real(NAN), RValue_Real(NAN)));
    EXPECT_TRUE(JS_SameValue(RValue_Real(-0.0), RValue_Real(-0.0)));
}

int s_getterCalls = 0;
void CountingGetter(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    ++s_getterCalls;
    *result = RValue_Real(s_getterCalls);
}

TEST_F(Objects, AccessorGetterRunsOnEveryReadAndMissingGetterReadsUndefined)
{
    QVObjectBase* o = JS_NewObject();
    RValue getter = JS_ObjectValue(JS_NewBuiltinFunction(CountingGetter, 0, false));
    JS_SetMember(o, "g", JS_ObjectValue(JS_NewAccessorPairOf(getter, RValue_Unset())), 7);
    s_getterCalls = 0;
    EXPECT_EQ(GetText(o, "g"), "1");
    EXPECT_EQ(GetText(o, "g"), "2");
    // No setter: the property cannot be written, and writing runs no getter.
    EXPECT_FALSE(JS_CanPut(o, "g"));
    EXPECT_EQ(s_getterCalls, 2);
    RValue args[2] = {RValue_Real(1), RValue_Real(2)};  // neither is an object
    RValue pair = RValue_Unset();
    F_JS_NewProperty(&pair, nullptr, nullptr, 2, args);
    JS_SetMember(o, "none", pair, 7);
    EXPECT_EQ(GetText(o, "none"), "undefined");
}

TEST_F(Objects, ArrayStoresGrowAndRefuseHugeLengths)
{
    QVObjectBase* a = JS_NewArrayObject(0);
    QVObjectBase* store = JS_ElementStore(a);
    ASSERT_TRUE(JS_ArrayStoreElement(store, 5, RValue_Real(9)));
    EXPECT_EQ(store->slotCount, 6);
    EXPECT_EQ(store->SlotCapacity(), 6);
    EXPECT_EQ(RValue_Kind(store->slots[2]), VALUE_UNDEFINED);
    EXPECT_EQ(store->slots[5].flags, JS_ATTR_DEFAULT);  // enumerable
    EXPECT_EQ(GetText(a, "length"), "6");
    EXPECT_EQ(GetText(a, "5"), "9");
    EXPECT_EQ(GetText(a, "05"), "<unset>");  // not an index: an absent name
    EXPECT_EQ(GetText(a, ""), "<unset>");
    EXPECT_EQ(GetText(a, "6"), "<unset>");  // past the length: no element
    // Keys: an index is an element, a fractional key a name.
    EXPECT_TRUE(JS_PutMember(JS_ObjectValue(a), RValue_Real(2.5), RValue_Real(1)));
    EXPECT_EQ(store->slotCount, 6);
    EXPECT_EQ(GetText(a, "2.5"), "1");
    // Sizes a script names are refused above the stated count, with the
    // RangeError, and nothing is allocated.
    jstest::Errors().clear();
    EXPECT_FALSE(JS_PutMember(JS_ObjectValue(a), RValue_Real(4294967294.0), RValue_Real(1)));
    EXPECT_EQ(store->slotCount, 6);
    EXPECT_FALSE(JS_ArraySetLength(a, 4e9));
    EXPECT_FALSE(JS_ArraySetLength(a, -1));
    EXPECT_FALSE(JS_ArraySetLength(a, 1.5));
    ASSERT_TRUE(JS_IsObject(JS_ThrownValue()));
    EXPECT_EQ(GetText(JS_ThrownValue().pObj, "message"), "Invalid array length");
    EXPECT_EQ(GetText(JS_ThrownValue().pObj, "name"), "RangeError");
    EXPECT_EQ(JS_NewArrayObject(JS_ARRAY_LENGTH_MAX + 1), nullptr);
    // Shortening drops elements.
    ASSERT_TRUE(JS_ArraySetLength(a, 2));
    EXPECT_EQ(GetText(a, "length"), "2");
    RValue answer = RValue_Unset();
    JS_DeleteDefault(a, &answer, "5", false);  // no element there: nothing to keep
    EXPECT_EQ(answer.val, 1.0);
    JS_DeleteDefault(a, &answer, "1", false);
    EXPECT_EQ(answer.val, 1.0);
    EXPECT_EQ(store->slotCount, 2);
}

// Number keys that are not array indexes name the property of their text:
// storing one again replaces that property, so a million stores leave one
// table entry.
TEST_F(Objects, NumberKeysThatAreNotIndexesStoreOnePropertyByTheirText)
{
    const RValue elements[2] = {RValue_Real(10), RValue_Real(20)};
    struct Case {
        double key;
        const char* name;
        int stores;
    };
    const Case cases[] = {{-1, "-1", 1000000},         {2.5, "2.5", 1000},
                          {NAN, "NaN", 1000},          {1e21, "1e+21", 1000},
                          {4294967295.0, "4294967295", 1000}, {-INFINITY, "-Infinity", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool array : {true, false}) {
            QVObjectBase* o = array ? JS_NewArrayOf(2, elements) : JS_NewObject();
            const RValue object = JS_ObjectValue(o);
            const int32_t before = o->NamedCount();
            for (int i = 1; i <= c.stores; ++i)
                ASSERT_TRUE(JS_PutMember(object, RValue_Real(c.key), RValue_Real(i)));
            EXPECT_EQ(o->NamedCount(), before + 1);
            const std::string last = std::to_string(c.stores);
            EXPECT_EQ(GetText(o, c.name), last);
            RValue got = RValue_Unset();
            EXPECT_TRUE(JS_GetMember(object, RValue_Real(c.key), &got));
            EXPECT_EQ(Text(got), last);
            std::vector<std::string> names = {c.name};
            if (array)
                names = {"0", "1", c.name};
            EXPECT_EQ(Listed(o), names);
        }
    }
    // -0 and the int32 2 are indexes; a fractional key never reads an element.
    QVObjectBase* a = JS_NewArrayOf(2, elements);
    ASSERT_TRUE(JS_PutMember(JS_ObjectValue(a), RValue_Int32(2), RValue_Real(30)));
    EXPECT_EQ(GetText(a, "length"), "3");
    RValue got = RValue_Unset();
    EXPECT_TRUE(JS_GetMember(JS_ObjectValue(a), RValue_Real(-0.0), &got));
    EXPECT_EQ(Text(got), "10");
    EXPECT_FALSE(JS_GetMember(JS_ObjectValue(a), RValue_Real(0.5), &got));
    EXPECT_EQ(a->NamedCount(), 0);
}

void ApplyTarget(RValue* result, CInstance*, CInstance*, int argc, RValue*) { *result = RValue_Real(argc); }

TEST_F(Objects, ApplyWithAHugeLengthIsARangeError)
{
    QVObjectBase* f = JS_NewBuiltinFunction(ApplyTarget, 0, false);
    QVObjectBase* fake = JS_NewObject();
    Put(fake, "length", 1e9);
    RValue args[2] = {RValue_Undefined(), JS_ObjectValue(fake)};
    RValue result = RValue_Unset();
    JS_Function_prototype_apply(&result, JS_AsInstance(f), nullptr, 2, args);
    EXPECT_EQ(RValue_Kind(result), VALUE_UNSET);
    EXPECT_EQ(GetText(JS_ThrownValue().pObj, "message"), "Invalid array length");
    Put(fake, "length", 3);
    JS_Function_prototype_apply(&result, JS_AsInstance(f), nullptr, 2, args);
    EXPECT_EQ(result.val, 3.0);
}

TEST_F(Objects, ArgumentsObjectHasRoomForTheDeclaredParameters)
{
    QVObjectBase* callee = JS_NewBuiltinFunction(ApplyTarget, 3, false);
    RValue one = RValue_String("one");
    RValue out = RValue_Unset();
    JS_CreateArgumentsObject(&out, callee, 1, &one, false);
    QVObjectBase* args = out.pObj;
    EXPECT_EQ(GetText(args, "length"), "1");
    EXPECT_EQ(GetText(args, "0"), "one");
    EXPECT_EQ(GetText(args, "2"), "undefined");
    EXPECT_EQ(JS_ElementStore(args)->slotCount, 3);
    RValue calleeValue = RValue_Unset();
    JS_Get(args, &calleeValue, "callee");
    EXPECT_EQ(calleeValue.pObj, callee);
    // A write past the store's slots is dropped, never written outside it.
    Put(args, "7", 1);
    EXPECT_EQ(JS_ElementStore(args)->slotCount, 3);
    EXPECT_EQ(GetText(args, "length"), "1");
    JS_Release(&one);
}

TEST_F(Objects, ForInSurvivesDeletionAndShadowsInheritedNames)
{
    QVObjectBase* proto = JS_NewObject();
    Put(proto, "a", 1);
    Put(proto, "b", 2);
    QVObjectBase* o = JS_NewObject();
    JS_SetInternal(o, "[[Prototype]]", JS_ObjectValue(proto));
    Put(o, "a", 3);
    Put(o, "c", 4);
    RValue hidden = RValue_Real(5);
    hidden.flags = JS_ATTR_BUILTIN;
    JS_DefineOwnProperty(o, "hidden", hidden, false);
    RValue arg = JS_ObjectValue(o), iterator = RValue_Unset();
    F_JS_ForInIterator(&iterator, nullptr, nullptr, 1, &arg);
    ASSERT_EQ(RValue_Kind(iterator), VALUE_ITERATOR);
    std::vector<std::string> names;
    for (;;) {
        RValue name = RValue_Unset();
        F_JS_ForInIteratorGetNext(&name, nullptr, nullptr, 1, &iterator);
        if (RValue_Kind(name) != VALUE_STRING)
            break;
        names.push_back(RValue_GetString(&name));
        // Deleting the property under the cursor, and one not reached yet.
        RValue answer = RValue_Unset();
        JS_DeleteDefault(o, &answer, names.back().c_str(), false);
        JS_DeleteDefault(o, &answer, "c", false);
        JS_Release(&name);
    }
    std::sort(names.begin(), names.end());
    // The first name deleted everything else of o reached later ("c" is
    // yielded only when it came first). The prototype's "a" shows once o's
    // own "a" is gone: an inherited name is hidden only by a property that
    // exists when it is reached.
    using Names = std::vector<std::string>;
    EXPECT_TRUE(names == Names({"a", "a", "b"}) || names == Names({"a", "a", "b", "c"})) << names.size();
    EXPECT_EQ(std::count(names.begin(), names.end(), "hidden"), 0);
    // Deleting the iterator twice (or a copy of it) frees it once.
    RValue copy = iterator;
    RValue result = RValue_Unset();
    F_JS_ForInIteratorDelete(&result, nullptr, nullptr, 1, &iterator);
    F_JS_ForInIteratorDelete(&result, nullptr, nullptr, 1, &copy);
    EXPECT_EQ(ForIn_LiveCount(), 0);
    F_JS_ForInIteratorGetNext(&result, nullptr, nullptr, 1, &copy);
    EXPECT_EQ(RValue_Kind(result), VALUE_UNDEFINED);
    // Anything else on top of the stack is a built-in error.
    RValue number = RValue_Real(1);
    jstest::Errors().clear();
    F_JS_ForInIteratorDelete(&result, nullptr, nullptr, 1, &number);
    EXPECT_EQ(jstest::Errors().size(), 1u);
}

TEST_F(Objects, ObjectStaticsDescribeAndFreeze)
{
    QVObjectBase* o = JS_NewObject();
    Put(o, "x", 1);
    RValue args[1] = {JS_ObjectValue(o)};
    RValue keys = RValue_Unset();
    RValue objectCtor = RValue_Unset();
    JS_Get(g_GlobalObject, &objectCtor, "Object");
    RValue keysFn = RValue_Unset();
    JS_Get(objectCtor.pObj, &keysFn, "keys");
    ASSERT_EQ(JS_Call(objectCtor.pObj, &keys, keysFn, 1, args), JS_DONE);
    EXPECT_EQ(GetText(keys.pObj, "length"), "1");
    EXPECT_EQ(GetText(keys.pObj, "0"), "x");
    RValue freezeFn = RValue_Unset(), result = RValue_Unset();
    JS_Get(objectCtor.pObj, &freezeFn, "freeze");
    ASSERT_EQ(JS_Call(objectCtor.pObj, &result, freezeFn, 1, args), JS_DONE);
    Put(o, "x", 2);
    Put(o, "y", 3);
    EXPECT_EQ(GetText(o, "x"), "1");
    EXPECT_EQ(GetText(o, "y"), "<unset>");
    RValue text = RValue_Unset();
    JS_Object_prototype_toString(&text, JS_AsInstance(keys.pObj), nullptr, 0, nullptr);
    EXPECT_STREQ(RValue_GetString(&text), "[object Array]");
    JS_Release(&text);
}

int s_hookCalls = 0;
void MarkingHook(QVObjectBase*, RValue* out, const char*)
{
    ++s_hookCalls;
    *out = RValue_Real(42);
}

// Ordinary objects hold no entries for the default property hooks, yet
// they keep them whatever their prototype holds; an object without hooks
// of its own still takes the nearest one along its chain.
TEST_F(Objects, OrdinaryObjectsKeepTheDefaultHooksUnderAnyPrototype)
{
    QVObjectBase* hooked = JS_NewObject();
    JS_SetInternalPtr(hooked, "[[GetOwnProperty]]", reinterpret_cast<void*>(&MarkingHook));
    QVObjectBase* ordinary = JS_NewObject();
    JS_SetInternal(ordinary, "[[Prototype]]", JS_ObjectValue(hooked));
    QVObjectBase* bare = QVObjectBase_Alloc(0, VALUE_UNSET, false);  // no hooks, not ordinary
    JS_SetInternal(bare, "[[Prototype]]", JS_ObjectValue(hooked));
    QVObjectBase* bareOverOrdinary = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    JS_SetInternal(bareOverOrdinary, "[[Prototype]]", JS_ObjectValue(ordinary));
    struct Case {
        QVObjectBase* object;
        bool hookRuns;
    };
    const Case cases[] = {{hooked, true}, {ordinary, false}, {bare, true}, {bareOverOrdinary, false}};
    for (const Case& c : cases) {
        s_hookCalls = 0;
        RValue own = RValue_Unset();
        JS_GetOwnProperty(c.object, &own, "x");
        EXPECT_EQ(s_hookCalls, c.hookRuns ? 1 : 0);
        EXPECT_EQ(RValue_Kind(own) == VALUE_REAL, c.hookRuns);
        JS_Release(&own);
    }
    // The default define and delete work on an ordinary object.
    Put(ordinary, "y", 3);
    EXPECT_EQ(GetText(ordinary, "y"), "3");
    RValue answer = RValue_Unset();
    JS_Delete(ordinary, &answer, "y", false);
    EXPECT_EQ(answer.val, 1.0);
    RValue own = RValue_Unset();
    JS_GetOwnProperty(ordinary, &own, "y");
    EXPECT_EQ(RValue_Kind(own), VALUE_UNSET);
}

// An ordinary object is an extensible object of class "Object" without
// entries for either: an object it inherits from that stops being
// extensible changes nothing for it, and it stops only when told itself.
TEST_F(Objects, OrdinaryObjectsAreExtensibleObjectsOfClassObject)
{
    RValue objectCtor = RValue_Unset();
    JS_Get(g_GlobalObject, &objectCtor, "Object");
    auto callStatic = [&](const char* name, QVObjectBase* target) {
        RValue fn = RValue_Unset(), result = RValue_Unset();
        JS_Get(objectCtor.pObj, &fn, name);
        RValue args[1] = {JS_ObjectValue(target)};
        EXPECT_EQ(JS_Call(objectCtor.pObj, &result, fn, 1, args), JS_DONE);
        JS_Release(&fn);
        return result;
    };
    QVObjectBase* parent = JS_NewObject();
    QVObjectBase* o = JS_NewObject();
    JS_SetInternal(o, "[[Prototype]]", JS_ObjectValue(parent));
    EXPECT_STREQ(JS_ClassOf(o), "Object");
    RValue text = RValue_Unset();
    JS_Object_prototype_toString(&text, JS_AsInstance(o), nullptr, 0, nullptr);
    EXPECT_STREQ(RValue_GetString(&text), "[object Object]");
    JS_Release(&text);
    EXPECT_EQ(callStatic("isExtensible", o).val, 1.0);
    callStatic("preventExtensions", parent);
    EXPECT_EQ(callStatic("isExtensible", parent).val, 0.0);
    EXPECT_EQ(callStatic("isExtensible", o).val, 1.0);
    Put(o, "fresh", 1);
    EXPECT_EQ(GetText(o, "fresh"), "1");
    Put(parent, "fresh", 1);
    EXPECT_EQ(GetText(parent, "fresh"), "<unset>");
    callStatic("preventExtensions", o);
    EXPECT_EQ(callStatic("isExtensible", o).val, 0.0);
    Put(o, "later", 1);
    EXPECT_EQ(GetText(o, "later"), "<unset>");
    JS_Release(&objectCtor);
}

// Deletes, re-adds and growth past the short table: for-in lists what a
// hashed table given the same adds and removes walks; on a small object
// attributes and accessors stay with their names.
TEST_F(Objects, SmallTablesEnumerateAsTheHashedTableThroughDeletesAndGrowth)
{
    struct Step { const char* op; const char* name; };  // "+" put, "-" delete
    const std::vector<Step> steps = {
        {"+", "a"}, {"+", "b"}, {"+", "c"}, {"-", "b"}, {"+", "b"}, {"-", "a"}, {"-", "c"}, {"+", "a"},
        {"+", "d"}, {"+", "e"}, {"+", "f"}, {"+", "g"}, {"+", "h"}, {"+", "i"}, {"+", "j"}, {"+", "k"},
        {"-", "d"}, {"-", "e"}, {"-", "f"}, {"-", "g"}, {"-", "h"}, {"+", "d"},
    };
    QVObjectBase* o = JS_NewObject();
    CVariableList reference;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.op) + s.name);
        if (s.op[0] == '+') {
            Put(o, s.name, 1);
            reference.Link(CVariableList::NewNameNode(s.name));
        } else {
            EXPECT_TRUE(Deleted(o, s.name));
            reference.RemoveNode(reference.FindName(s.name));
        }
        std::vector<std::string> expected;
        for (VariableIterator w = VariableIterator::Begin(reference); w.current != nullptr; VariableIterator_Next(&w))
            expected.push_back(RValue_GetString(&w.current->key));
        ASSERT_EQ(Listed(o), expected);
    }

    // A small object: a read-only, hidden property and an accessor beside
    // plain members keep their attributes.
    QVObjectBase* small = JS_NewObject();
    Put(small, "x", 1);
    RValue fixed = RValue_Real(5);
    fixed.flags = 0;
    ASSERT_EQ(JS_DefineOwnProperty(small, "fixed", fixed, false), 1);
    Put(small, "fixed", 6);
    EXPECT_EQ(GetText(small, "fixed"), "5");
    EXPECT_FALSE(Deleted(small, "fixed"));
    RValue getter = RValue_Unset();
    JS_Get(g_JSObjectPrototype, &getter, "toString");
    ASSERT_TRUE(JS_IsObject(getter));
    RValue pair = JS_ObjectValue(JS_NewAccessorPairOf(getter, RValue_Unset()));
    pair.flags = JS_ENUMERABLE;
    ASSERT_EQ(JS_DefineOwnProperty(small, "shown", pair, false), 1);
    EXPECT_EQ(GetText(small, "shown"), "[object Object]");
    std::vector<std::string> listed = Listed(small);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"shown", "x"}));
    JS_Release(&getter);
}

}  // namespace
