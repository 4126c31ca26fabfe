// Array.prototype.sort on the element store, in place. Holes and undefined
// go to the end first; the rest is sorted by an introsort: a three-way
// partition gathers the elements equal to the pivot in one pass (so runs of
// equal keys cost one comparison each), and a depth limit falls back to
// heap sort, so no comparator can make the sort quadratic. The default
// order converts primitives to their texts once, not at every comparison.
// A comparator may change the array while it runs: elements are compared
// through copies and every index is checked against the current count.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "js/js_array.h"
#include "js/js_array_methods.h"
#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace {

// Sort outcomes besides a comparison result.
constexpr int kSortPending = -4;  // an exception is pending
constexpr int kSortFailed = -5;   // a conversion or call could not complete

bool Stops(int c) { return c == kSortPending || c == kSortFailed; }

// Ranges this short are sorted by insertion.
constexpr int64_t kInsertionRange = 12;

// A text by its bytes, the units 0 included.
struct TextKey {
    const char* text;
    size_t length;
};

TextKey KeyOf(const RValue& s)
{
    const RefString* r = RValue_Kind(s) == VALUE_STRING ? s.pRefString : nullptr;
    return r != nullptr && r->text != nullptr ? TextKey{r->text, static_cast<size_t>(r->length)} : TextKey{"", 0};
}

// Unsigned bytes of the UTF-8 forms, then the shorter first.
int CompareTexts(const TextKey& a, const TextKey& b)
{
    int c = std::memcmp(a.text, b.text, std::min(a.length, b.length));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
}

class Sorter {
public:
    Sorter(QVObjectBase* store, QVObjectBase* comparefn) : store_(store), comparefn_(comparefn) {}

    ~Sorter()
    {
        for (RValue& t : texts_)
            JS_Release(&t);
    }

    int Run()
    {
        int64_t defined = GatherAbsentAtEnd();
        if (defined < 2)
            return 0;
        if (comparefn_ == nullptr) {
            if (int c = KeyTexts(defined); Stops(c))
                return c;
        }
        bool done = false;
        if (int c = InOrderOrReversed(defined, &done); Stops(c) || done)
            return c;
        int depth = 0;
        for (int64_t n = defined; n > 1; n >>= 1)
            depth += 2;
        return Introsort(0, defined - 1, depth);
    }

private:
    struct Pivot {
        TextKey key;
        RValue value;
    };

    QVObjectBase* store_;
    QVObjectBase* comparefn_;  // null: the default order
    bool keyed_ = false;       // keys_ holds the text of every slot being sorted
    std::vector<TextKey> keys_;
    std::vector<RValue> texts_;  // the converted texts keys_ points into

    int64_t Count() const { return store_->slotCount; }

    void Swap(int64_t a, int64_t b)
    {
        if (a == b || a >= Count() || b >= Count())
            return;
        std::swap(store_->slots[a], store_->slots[b]);
        if (keyed_)
            std::swap(keys_[a], keys_[b]);
    }

    // Moves every other value before the undefined ones and those before the
    // holes, keeping their order; the number of other values. Nothing here
    // runs script code.
    int64_t GatherAbsentAtEnd()
    {
        int64_t n = Count(), defined = 0;
        for (int64_t i = 0; i < n; ++i) {
            uint32_t kind = RValue_Kind(store_->slots[i]);
            if (kind != VALUE_UNDEFINED && kind != VALUE_UNSET)
                Swap(defined++, i);
        }
        int64_t undefinedEnd = defined;
        for (int64_t i = defined; i < n; ++i)
            if (RValue_Kind(store_->slots[i]) == VALUE_UNDEFINED)
                Swap(undefinedEnd++, i);
        return defined;
    }

    // The default order of primitives is the order of their texts, and
    // converting them runs no script code: convert each once. With an object
    // among them nothing is keyed.
    int KeyTexts(int64_t n)
    {
        for (int64_t i = 0; i < n; ++i)
            if (!JS_IsPrimitive(store_->slots[i]))
                return 0;
        keys_.resize(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            const RValue& v = store_->slots[i];
            if (RValue_Kind(v) != VALUE_STRING) {
                RValue text = RValue_Unset();
                if (int status = JS_ToString(&text, v); status != JS_DONE) {
                    JS_Release(&text);
                    return status == JS_FAILED ? kSortFailed : kSortPending;
                }
                texts_.push_back(text);
                keys_[i] = KeyOf(text);
            } else {
                keys_[i] = KeyOf(v);
            }
        }
        keyed_ = true;
        return 0;
    }

    // A counted copy of element i (unset past the current count).
    RValue Copy(int64_t i) const
    {
        RValue v = RValue_Unset();
        if (i < Count())
            JS_CopyValue(&v, store_->slots[i]);
        return v;
    }

    int Default(const RValue& x, const RValue& y)
    {
        if (RValue_Kind(x) == VALUE_STRING && RValue_Kind(y) == VALUE_STRING)
            return CompareTexts(KeyOf(x), KeyOf(y));
        RValue a = RValue_Unset(), b = RValue_Unset();
        int status = JS_ToString(&a, x);
        if (status == JS_DONE)
            status = JS_ToString(&b, y);
        int answer = status == JS_PENDING || JS_ExceptionUnwinding() ? kSortPending
                     : status == JS_FAILED                           ? kSortFailed
                                                                     : CompareTexts(KeyOf(a), KeyOf(b));
        JS_Release(&a);
        JS_Release(&b);
        return answer;
    }

    int Function(const RValue& x, const RValue& y)
    {
        RValue pair[2] = {x, y};
        RValue r = RValue_Undefined();
        int status = JS_CallFunction(nullptr, &r, comparefn_, 2, pair);
        int answer = kSortFailed;
        if (status == JS_PENDING || JS_ExceptionUnwinding()) {
            answer = kSortPending;
        } else if (status == JS_DONE) {
            // Primitive answers only: an object answer counts as equal
            // rather than running more script code mid-sort.
            RValue n = RValue_Real(0);
            if (JS_IsPrimitive(r))
                JS_ToNumber(&n, r);
            double d = std::trunc(n.val);
            answer = d < 0 ? -1 : d > 0 ? 1 : 0;
        }
        JS_Release(&r);
        return answer;
    }

    // The language's order: holes last, then undefined, then the comparator
    // (which sees neither). Holes and undefined appear here only when a
    // comparator changed the array.
    int Order(const RValue& x, const RValue& y)
    {
        uint32_t kx = RValue_Kind(x), ky = RValue_Kind(y);
        if (kx == VALUE_UNSET || ky == VALUE_UNSET)
            return kx == ky ? 0 : kx == VALUE_UNSET ? 1 : -1;
        if (kx == VALUE_UNDEFINED || ky == VALUE_UNDEFINED)
            return kx == ky ? 0 : kx == VALUE_UNDEFINED ? 1 : -1;
        return comparefn_ != nullptr ? Function(x, y) : Default(x, y);
    }

    int CompareTo(int64_t i, const Pivot& p)
    {
        if (keyed_)
            return CompareTexts(keys_[i], p.key);
        if (i >= Count())
            return 0;
        RValue x = Copy(i);
        int c = Order(x, p.value);
        JS_Release(&x);
        return c;
    }

    Pivot Take(int64_t i) const
    {
        Pivot p{{"", 0}, RValue_Unset()};
        if (keyed_)
            p.key = keys_[i];
        else
            p.value = Copy(i);
        return p;
    }

    int Compare(int64_t i, int64_t j)
    {
        Pivot p = Take(j);
        int c = CompareTo(i, p);
        JS_Release(&p.value);
        return c;
    }

    // Values already in order cost one comparison each, and values in
    // strictly descending order are reversed; done tells whether either was
    // found. Other orders stop the walk at their first pair out of order.
    int InOrderOrReversed(int64_t n, bool* done)
    {
        bool ascending = true, descending = true;
        for (int64_t i = 1; i < n && (ascending || descending); ++i) {
            int c = Compare(i - 1, i);
            if (Stops(c))
                return c;
            ascending = ascending && c <= 0;
            descending = descending && c > 0;
        }
        if (descending)
            for (int64_t lo = 0, hi = n - 1; lo < hi; ++lo, --hi)
                Swap(lo, hi);
        *done = ascending || descending;
        return 0;
    }

    int InsertionSort(int64_t lo, int64_t hi)
    {
        for (int64_t i = lo + 1; i <= hi; ++i) {
            for (int64_t j = i; j > lo; --j) {
                int c = Compare(j, j - 1);
                if (Stops(c))
                    return c;
                if (c >= 0)
                    break;
                Swap(j, j - 1);
            }
        }
        return 0;
    }

    int SiftDown(int64_t base, int64_t root, int64_t n)
    {
        for (int64_t child; (child = 2 * root + 1) < n; root = child) {
            if (child + 1 < n) {
                int c = Compare(base + child, base + child + 1);
                if (Stops(c))
                    return c;
                if (c < 0)
                    ++child;
            }
            int c = Compare(base + root, base + child);
            if (Stops(c))
                return c;
            if (c >= 0)
                return 0;
            Swap(base + root, base + child);
        }
        return 0;
    }

    int HeapSort(int64_t lo, int64_t hi)
    {
        int64_t n = hi - lo + 1;
        for (int64_t root = n / 2 - 1; root >= 0; --root)
            if (int c = SiftDown(lo, root, n); Stops(c))
                return c;
        for (int64_t end = n - 1; end > 0; --end) {
            Swap(lo, lo + end);
            if (int c = SiftDown(lo, 0, end); Stops(c))
                return c;
        }
        return 0;
    }

    // The index of the median of the first, middle and last elements, or a
    // stopping outcome (negative).
    int64_t MedianOfThree(int64_t lo, int64_t hi)
    {
        int64_t mid = lo + (hi - lo) / 2;
        int ab = Compare(lo, mid);
        if (Stops(ab))
            return ab;
        int bc = Compare(mid, hi);
        if (Stops(bc))
            return bc;
        if ((ab < 0) == (bc < 0))
            return mid;
        // mid is the smallest or the largest: the median is lo or hi
        int ac = Compare(lo, hi);
        if (Stops(ac))
            return ac;
        return (ab < 0) == (ac < 0) ? hi : lo;
    }

    int Introsort(int64_t lo, int64_t hi, int depth)
    {
        while (true) {
            hi = std::min(hi, Count() - 1);
            if (hi - lo < 1)
                return 0;
            if (hi - lo < kInsertionRange)
                return InsertionSort(lo, hi);
            if (depth-- == 0)
                return HeapSort(lo, hi);
            int64_t median = MedianOfThree(lo, hi);
            if (median < 0)
                return static_cast<int>(median);
            // [lo, lt) below the pivot, [lt, i) equal to it, (gt, hi] above.
            // The pivot stays where it is until the walk meets it: a range
            // the comparator calls all equal is left as it was.
            Pivot pivot = Take(median);
            int64_t lt = lo, i = lo, gt = hi;
            int c = 0;
            while (i <= gt) {
                c = CompareTo(i, pivot);
                if (Stops(c))
                    break;
                if (c < 0)
                    Swap(lt++, i++);
                else if (c > 0)
                    Swap(i, gt--);
                else
                    ++i;
            }
            JS_Release(&pivot.value);
            if (Stops(c))
                return c;
            // Recurse into the smaller side, loop over the larger: the stack
            // stays logarithmic.
            if (lt - lo < hi - gt) {
                if (int r = Introsort(lo, lt - 1, depth); r != 0)
                    return r;
                lo = gt + 1;
            } else {
                if (int r = Introsort(gt + 1, hi, depth); r != 0)
                    return r;
                hi = lt - 1;
            }
        }
    }
};

}  // namespace

void JS_Array_prototype_sort(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* store = JS_ElementStore(JS_SelfObject(self));
    if (store == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    BuiltinReader<1> in(argc, args);
    const RValue& comparefn = *in.V(0);
    // an undefined compare function is the default order
    QVObjectBase* function = nullptr;
    if (argc > 0 && RValue_Kind(comparefn) != VALUE_UNDEFINED) {
        if (!JS_IsCallable(comparefn)) {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        function = comparefn.pObj;
    }
    int outcome = Sorter(store, function).Run();
    if (outcome == kSortPending)
        return;
    if (outcome == kSortFailed) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    JS_SetResult(result, JS_ObjectValue(JS_SelfObject(self)));
}
