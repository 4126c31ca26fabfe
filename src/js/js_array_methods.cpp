// Array.prototype's generic methods through "length" and index names.
#include "js/js_array_methods.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "js/js_array.h"
#include "js/js_array_like.h"
#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "js/js_object_builtins.h"
#include "js/js_text_buffer.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace {

// An array refuses a length above the bound before anything is moved or
// stored, so a refused call leaves it as it was. False (and a RangeError)
// when the new length does not fit.
bool LengthFits(QVObjectBase* o, double length)
{
    // The length comes as a double, so a sum such as length plus argument count cannot wrap before
    // this test. Objects other than Arrays pass, whatever the length.
    if (length <= JS_ARRAY_LENGTH_MAX || JS_ElementStore(o) == nullptr || !JS_HasClass(o, "Array"))
        return true;
    JS_ThrowRangeError("Invalid array length");
    return false;
}

// Copies element `from` of o to `to`, or deletes `to` when `from` is absent.
// False when an exception is now pending (a getter or setter threw, or the
// write was refused).
bool MoveAt(QVObjectBase* o, int64_t from, int64_t to)
{
    // Deleting the target carries a hole along with the move; without it the element that was
    // there before would remain.
    if (!JS_HasIndex(o, from))
        return JS_DeleteIndex(o, to);
    RValue v = RValue_Unset();
    JS_GetIndex(o, from, &v);
    // Nothing is written when the getter threw, and the copy is released on both outcomes.
    bool ok = !JS_ExceptionUnwinding() && JS_PutIndex(o, to, v);
    JS_Release(&v);
    return ok;
}

// Arrays being joined: one met again (it contains itself) adds nothing.
std::vector<QVObjectBase*>& JoinPath()
{
    // One path serves join and toLocaleString alike, because converting an element can start
    // another of these calls while the outer one is still running.
    static std::vector<QVObjectBase*> path;
    return path;
}

struct JoinGuard {
    bool entered = false;
    explicit JoinGuard(QVObjectBase* o)
    {
        std::vector<QVObjectBase*>& path = JoinPath();
        // For an array a = [1, a], the inner join of a finds it on the path and adds nothing, so
        // the outer text is "1,".
        if (std::find(path.begin(), path.end(), o) != path.end())
            return;
        path.push_back(o);
        entered = true;
    }
    ~JoinGuard()
    {
        // Only the guard that pushed may pop. Guards are local objects and end in reverse order,
        // so the last entry is this guard's own.
        if (entered)
            JoinPath().pop_back();
    }
};

// The join loop: holes, undefined and null add nothing but keep their
// separators. `element` appends the text of one present element.
template <typename F>
bool JoinElements(QVObjectBase* o, uint32_t length, const std::string& sep, TextBuffer* out, F&& element)
{
    for (uint32_t k = 0; k < length; ++k) {
        if (k > 0)
            out->Append(sep.data(), sep.size());
        // Tested in each round before the element is read, because separators alone can make the
        // text too long when the elements are holes.
        if (!JS_TextLengthOk(out->Length()))
            return false;
        RValue e = RValue_Unset();
        JS_GetIndex(o, k, &e);
        uint32_t kind = RValue_Kind(e);
        // The order matters: a pending exception stops the test first, and empty kinds are
        // accepted before `element` could convert them to text such as "null".
        bool ok = !JS_ExceptionUnwinding() && (kind == VALUE_UNSET || kind == VALUE_UNDEFINED || kind == VALUE_NULL || element(e, out));
        JS_Release(&e);
        if (!ok)
            return false;
    }
    // The test inside the loop does not see the text of the last element, so the total is tested
    // once more.
    return JS_TextLengthOk(out->Length());
}

void Join(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* o = JS_ThisObject(self);
    uint32_t length = 0;
    if (o == nullptr || !JS_WalkableLength(o, &length))
        return;
    std::string sep = ",";
    BuiltinReader<1> in(argc, args);
    if (RValue_Kind(*in.V(0)) != VALUE_UNDEFINED) {  // no separator or undefined: ","
        int status = JS_ToText(*in.V(0), &sep);
        // Only a plain failure gets this TypeError. With any other status short of done, the
        // method ends without raising one of its own.
        if (status == JS_FAILED)
            JS_ThrowTypeError("Array.join : toString on seperator caused exception");
        if (status != JS_DONE)
            return;
    }
    JoinGuard guard(o);
    TextBuffer out;
    // When the receiver is already being joined, the loop is skipped and the empty buffer becomes
    // the result.
    if (guard.entered && !JoinElements(o, length, sep, &out, [](const RValue& e, TextBuffer* text) {
            RValue part = RValue_Unset();
            int status = JS_ToString(&part, e);
            if (status == JS_FAILED)
                JS_ThrowTypeError("Array.join : toString on element caused exception");
            if (status == JS_DONE && part.pRefString != nullptr)
                text->Append(part.pRefString->text, static_cast<size_t>(part.pRefString->length));
            JS_Release(&part);
            return status == JS_DONE;
        }))
        return;
    JS_SetResultFromBuffer(result, &out);
}

void ToLocaleString(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    QVObjectBase* o = JS_ThisObject(self);
    uint32_t length = 0;
    if (o == nullptr || !JS_WalkableLength(o, &length))
        return;
    JoinGuard guard(o);
    TextBuffer out;
    if (guard.entered && !JoinElements(o, length, ",", &out, [](const RValue& e, TextBuffer* text) {
            RValue object = RValue_Unset();
            // The element is made an object first, so that a number or string finds toLocaleString
            // as a property too.
            if (F_JS_ToObject(&object, e) != JS_DONE) {
                JS_Release(&object);
                JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
                return false;
            }
            RValue f = RValue_Unset(), r = RValue_Unset();
            JS_Get(object.pObj, &f, "toLocaleString");
            bool ok = true;
            // An element without a callable toLocaleString adds no text and does not end the join.
            if (JS_IsCallable(f)) {
                ok = JS_CallFunction(object.pObj, &r, f.pObj, 0, nullptr) == JS_DONE;
                if (ok) {
                    // `part` may point into the text of r, so it is appended before r is released
                    // below.
                    const char* part = RValue_Kind(r) == VALUE_STRING ? RValue_GetString(&r) : ValueRules(&r, 1).S(0);
                    text->Append(part);
                }
            }
            JS_Release(&r);
            JS_Release(&f);
            JS_Release(&object);
            return ok;
        }))
        return;
    JS_SetResultFromBuffer(result, &out);
}

void ToString(RValue* result, CInstance* self, CInstance* other, int, RValue*)
{
    QVObjectBase* o = JS_ThisObject(self);
    if (o == nullptr)
        return;
    RValue f = RValue_Unset();
    // "join" is looked up on the receiver, so a script's own join is the one that runs. Without a
    // callable one the text comes from Object.prototype.toString.
    JS_Get(o, &f, "join");
    if (JS_IsCallable(f)) {
        RValue r = RValue_Undefined();
        if (JS_CallFunction(o, &r, f.pObj, 0, nullptr) == JS_DONE)
            JS_SetResult(result, r);
        else
            JS_Release(&r);
    } else {
        JS_Object_prototype_toString(result, self, other, 0, nullptr);
    }
    JS_Release(&f);
}

void Pop(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    QVObjectBase* o = JS_ThisObject(self);
    uint32_t length = 0;
    // Only the last index is touched, so the length need not be walkable and may go up to
    // 4294967295.
    if (o == nullptr || !JS_ArrayLikeLength(o, &length))
        return;
    if (length == 0) {
        if (JS_PutLength(o, 0))  // an object without a length gets one
            JS_SetResult(result, RValue_Undefined());
        return;
    }
    RValue last = RValue_Unset();
    JS_GetIndex(o, length - 1, &last);
    // The value was read before the delete, which would drop it. On success the result takes it
    // over, so it is released only on the failing paths.
    if (JS_ExceptionUnwinding() || !JS_DeleteIndex(o, length - 1) || !JS_PutLength(o, length - 1.0)) {
        JS_Release(&last);
        return;
    }
    JS_SetResult(result, RValue_Kind(last) == VALUE_UNSET ? RValue_Undefined() : last);
}

void Push(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* o = JS_ThisObject(self);
    uint32_t length = 0;
    if (o == nullptr || !JS_ArrayLikeLength(o, &length))
        return;
    // Kept as a double so that the sum does not wrap at 32 bits: a length of 4294967295 plus one
    // argument is 4294967296.
    double n = length;
    if (!LengthFits(o, n + argc))
        return;
    VariadicReader<0> in(argc, args);
    for (int i = 0; i < argc; ++i)
        if (!JS_PutIndex(o, static_cast<int64_t>(n) + i, *in.V(i)))
            return;
    // An Array has already grown with the stores above, but another object's "length" changes only
    // through this write.
    if (JS_PutLength(o, n + argc))
        JS_SetResult(result, RValue_Real(n + argc));
}

void Reverse(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    QVObjectBase* o = JS_ThisObject(self);
    uint32_t length = 0;
    if (o == nullptr || !JS_WalkableLength(o, &length))
        return;
    // Swaps pairs from the outside in. With length 5 the pairs are 0 and 4, then 1 and 3, and the
    // middle element stays.
    for (uint32_t lower = 0; lower < length / 2; ++lower) {
        uint32_t upper = length - 1 - lower;
        bool hasLower = JS_HasIndex(o, lower), hasUpper = JS_HasIndex(o, upper);
        RValue a = RValue_Unset(), b = RValue_Unset();
        if (hasLower)
            JS_GetIndex(o, lower, &a);
        if (hasUpper && !JS_ExceptionUnwinding())
            JS_GetIndex(o, upper, &b);
        bool ok = !JS_ExceptionUnwinding();
        // Each side takes what the other had, holes included. If only the lower element is
        // present, the lower index is deleted and the upper one written; if both are absent,
        // nothing is done.
        if (ok && hasUpper)
            ok = JS_PutIndex(o, lower, b);
        else if (ok && hasLower)
            ok = JS_DeleteIndex(o, lower);
        if (ok && hasLower)
            ok = JS_PutIndex(o, upper, a);
        else if (ok && hasUpper)
            ok = JS_DeleteIndex(o, upper);
        JS_Release(&a);
        JS_Release(&b);
        if (!ok)
            return;
    }
    JS_SetResult(result, JS_ObjectValue(o));
}

void Shift(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    QVObjectBase* o = JS_ThisObject(self);
    uint32_t length = 0;
    if (o == nullptr || !JS_WalkableLength(o, &length))
        return;
    if (length == 0) {
        if (JS_PutLength(o, 0))
            JS_SetResult(result, RValue_Undefined());
        return;
    }
    RValue first = RValue_Unset();
    JS_GetIndex(o, 0, &first);
    bool ok = !JS_ExceptionUnwinding();
    // Goes upwards so that each target has already been read or moved. For a, hole, c the first
    // step deletes index 0 and the second puts c at index 1; index 2 is then deleted.
    for (uint32_t k = 1; ok && k < length; ++k)
        ok = MoveAt(o, k, k - 1);
    if (!ok || !JS_DeleteIndex(o, length - 1) || !JS_PutLength(o, length - 1.0)) {
        JS_Release(&first);
        return;
    }
    JS_SetResult(result, RValue_Kind(first) == VALUE_UNSET ? RValue_Undefined() : first);
}

void Unshift(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* o = JS_ThisObject(self);
    if (o == nullptr)
        return;
    VariadicReader<0> in(argc, args);
    // The direct route moves slots without running getters or setters, so it is taken only for an
    // Array with no accessor element.
    if (QVObjectBase* store = JS_PlainArrayStoreOf(o)) {
        // The old count is taken before the length changes, since it tells how many slots to move.
        int32_t count = store->slotCount;
        if (argc > 0) {
            if (!JS_ArraySetLength(o, static_cast<double>(count) + argc))
                return;
            // The new slots hold undefined (nothing to release): move the old
            // elements over them, then fill the front with the arguments.
            std::memmove(&store->slots[argc], &store->slots[0], sizeof(RValue) * static_cast<size_t>(count));
            // The move copied raw slots, so a value still seen at the front now belongs to its new
            // place. The front is overwritten without a release, which would drop a reference that
            // the moved element needs.
            for (int i = 0; i < argc; ++i) {
                JS_CopyValue(&store->slots[i], *in.V(i));
                store->slots[i].flags = JS_ATTR_DEFAULT;
            }
        }
        JS_SetResult(result, RValue_Real(store->slotCount));
        return;
    }
    // any other object through its names, from the last element down
    uint32_t length = 0;
    if (!JS_WalkableLength(o, &length))
        return;
    // With three elements and two arguments the moves are 2 to 4, 1 to 3 and 0 to 2. Going upwards
    // would overwrite index 2 before it had been moved.
    for (int64_t k = length; k > 0; --k)
        if (!MoveAt(o, k - 1, k - 1 + argc))
            return;
    for (int i = 0; i < argc; ++i)
        if (!JS_PutIndex(o, i, *in.V(i)))
            return;
    double n = static_cast<double>(length) + argc;
    if (JS_PutLength(o, n))
        JS_SetResult(result, RValue_Real(n));
}

// A position argument by ToInteger: negative counts from the end; clamped
// to 0 .. length. False when an exception is now pending.
bool RelativeArg(const ArgReader& args, int i, uint32_t length, int64_t* out)
{
    double v = 0;
    if (!JS_ArgInteger(args, i, &v))
        return false;
    // For length 5, -2 gives 3, -9 gives 0 and 8 gives 5. Clamping is done on doubles, so an
    // infinite argument is brought into range before the cast.
    double n = length;
    *out = static_cast<int64_t>(v < 0 ? std::max(n + v, 0.0) : std::min(v, n));
    return true;
}

// Elements from .. from + count - 1 of o into 0 .. count - 1 of a new array
// (flags 7); absent elements stay holes. Null when the walk is refused or a
// getter threw.
QVObjectBase* CopyRange(QVObjectBase* o, int64_t from, int64_t count)
{
    QVObjectBase* a = JS_NewArrayObject(0);
    for (int64_t i = 0; a != nullptr && i < count; ++i) {
        if (!JS_HasIndex(o, from + i))
            continue;
        RValue v = RValue_Unset();
        JS_GetIndex(o, from + i, &v);
        // A getter that threw leaves nothing worth storing; the value is still released before the
        // function gives up.
        if (!JS_ExceptionUnwinding())
            JS_ArrayStoreElement(JS_ElementStore(a), i, v);
        JS_Release(&v);
        if (JS_ExceptionUnwinding())
            return nullptr;
    }
    return a;
}

void Slice(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* o = JS_ThisObject(self);
    uint32_t length = 0;
    if (o == nullptr || !JS_WalkableLength(o, &length))
        return;
    BuiltinReader<2> in(argc, args);
    int64_t s = 0, e = length;
    if (!RelativeArg(in, 0, length, &s))
        return;
    // an end left out or undefined is the length
    if (RValue_Kind(*in.V(1)) != VALUE_UNDEFINED && !RelativeArg(in, 1, length, &e))
        return;
    // With length 5, slice(1, -1) has s = 1 and e = 4 and copies three elements. An end before the
    // start counts as 0 and gives an empty array.
    if (QVObjectBase* a = CopyRange(o, s, std::max<int64_t>(e - s, 0)))
        JS_SetResult(result, JS_ObjectValue(a));
}

void Splice(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* o = JS_ThisObject(self);
    uint32_t length = 0;
    if (o == nullptr || !JS_WalkableLength(o, &length))
        return;
    int64_t len = length;
    VariadicReader<2> in(argc, args);
    int64_t s = 0;
    double count = 0;  // splice(start) deletes nothing
    if (!RelativeArg(in, 0, length, &s) || (in.Passed(1) && !JS_ArgInteger(in, 1, &count)))
        return;
    // The count to delete is held between 0 and what lies after s. With length 5 and start 3, a
    // count of 10 becomes 2.
    int64_t dc = static_cast<int64_t>(std::min(std::max(count, 0.0), static_cast<double>(len - s)));
    int64_t m = std::max(argc - 2, 0);
    // Tested before anything is copied or moved, so a refusal leaves the receiver's elements as
    // they were.
    if (!LengthFits(o, static_cast<double>(len - dc + m)))
        return;
    // The removed elements are copied out first, because the moves below write over their places.
    QVObjectBase* a = CopyRange(o, s, dc);
    if (a == nullptr)
        return;
    bool ok = true;
    if (m < dc) {
        // Closes the gap upwards from s. With length 5, s 1, three deleted and one inserted, index
        // 4 moves to 2; then 4 and 3 are deleted, leaving length 3.
        for (int64_t k = s; ok && k < len - dc; ++k)
            ok = MoveAt(o, k + dc, k + m);
        for (int64_t k = len; ok && k > len - dc + m; --k)
            ok = JS_DeleteIndex(o, k - 1);
    } else if (m > dc) {
        // Opens room from the end down, so that no element is overwritten before it moves. With
        // length 4, s 1, one deleted and three inserted, 3 moves to 5 and 2 to 4.
        for (int64_t k = len - dc; ok && k > s; --k)
            ok = MoveAt(o, k + dc - 1, k + m - 1);
    }
    // The inserted values start at the third argument and fill the m places from s, which the
    // moves have freed. When m equals dc no move was needed.
    for (int64_t i = 0; ok && i < m; ++i)
        ok = JS_PutIndex(o, s + i, *in.V(static_cast<int>(2 + i)));
    if (ok && JS_PutLength(o, static_cast<double>(len - dc + m)))
        JS_SetResult(result, JS_ObjectValue(a));
}

void Concat(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* o = JS_ThisObject(self);
    QVObjectBase* a = o != nullptr ? JS_NewArrayObject(0) : nullptr;
    if (a == nullptr)
        return;
    QVObjectBase* target = JS_ElementStore(a);
    VariadicReader<0> in(argc, args);
    // Round -1 stands for the receiver, which is treated like an argument and comes first in the
    // result.
    for (int i = -1; i < argc; ++i) {
        RValue item = i < 0 ? JS_ObjectValue(o) : *in.V(i);
        // Only an object of class "Array" is spread into its elements; an Arguments object is
        // added whole.
        QVObjectBase* source = JS_IsObject(item) && JS_HasClass(item.pObj, "Array") ? JS_ElementStore(item.pObj) : nullptr;
        if (source != nullptr) {
            // Index by the current count: an accessor element's getter may
            // change the source, and a source may be the new array's own store.
            for (int32_t k = 0; k < source->slotCount; ++k) {
                if (RValue_Kind(source->slots[k]) == VALUE_UNSET)
                    continue;
                RValue v = RValue_Unset();
                if (JS_IsAccessorElement(source, k)) {
                    JS_Get(item.pObj, &v, std::to_string(k).c_str());  // its getter, with this = the source
                    if (JS_ExceptionUnwinding()) {
                        JS_Release(&v);
                        return;
                    }
                } else {
                    // The element is held in v during the append, since growing the target may
                    // move its slots and the source may be that same store.
                    JS_CopyValue(&v, source->slots[k]);
                }
                bool ok = JS_ArrayStoreElement(target, target->slotCount, v);
                JS_Release(&v);
                if (!ok) {
                    JS_ThrowRangeError("Invalid array length");
                    return;
                }
            }
            continue;
        }
        // anything else is one element: the value itself
        if (!JS_ArrayStoreElement(target, target->slotCount, item)) {
            JS_ThrowRangeError("Invalid array length");
            return;
        }
    }
    JS_SetResult(result, JS_ObjectValue(a));
}

void IsArray(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> in(argc, args);
    const RValue& v = *in.V(0);
    // The argument count is tested so that a call without arguments answers false. Only the class
    // decides, so an Arguments object is no array here.
    JS_SetResult(result, RValue_Bool(argc > 0 && JS_IsObject(v) && JS_HasClass(v.pObj, "Array")));
}

}  // namespace

void JS_AddArrayMethods(QVObjectBase* p, QVObjectBase* constructor)
{
    // The number in each row is handed to JS_AddMethod as the method's length and does not limit
    // how many arguments are read: concat has 1 and takes any number.
    const struct { const char* name; JSNative native; int32_t length; } kMethods[] = {
        {"toString", ToString, 0}, {"toLocaleString", ToLocaleString, 0}, {"concat", Concat, 1},
        {"join", Join, 0}, {"pop", Pop, 0}, {"push", Push, 1}, {"reverse", Reverse, 0},
        {"shift", Shift, 0}, {"slice", Slice, 2}, {"splice", Splice, 2}, {"unshift", Unshift, 1},
    };
    for (const auto& m : kMethods)
        JS_AddMethod(p, m.name, m.native, m.length);
    JS_AddArrayStoreMethods(p);
    // isArray goes on the constructor, while the methods above go on the prototype object p.
    JS_AddMethod(constructor, "isArray", IsArray, 0, 0);
}
