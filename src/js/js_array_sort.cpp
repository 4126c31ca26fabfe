// Array.prototype.sort, generic: any object with a "length" sorts, an Array
// on its element store. The present elements other than undefined are
// copied out, sorted there by a stable natural merge sort (js_merge_sort.h)
// and written back, then the undefined ones, then the holes. A comparator
// that changes the array meanwhile changes nothing the sort works on, and
// the write-back gives the array every element it had (growing it again
// if the comparator shortened it). A comparator that throws, or whose
// answer cannot be converted, leaves the elements where they were. The
// default order converts primitives to their texts once, not at every
// comparison.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "js/js_array.h"
#include "js/js_array_like.h"
#include "js/js_array_methods.h"
#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_library.h"
#include "js/js_merge_sort.h"
#include "js/js_number_text.h"
#include "js/js_object.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace {

// Sort outcomes.
constexpr int kSortDone = 0;
constexpr int kSortPending = -4;  // an exception is pending
constexpr int kSortFailed = -5;   // a conversion or call could not complete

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

// The language's text of a number (what JS_ToString gives), into buffer;
// its length. Whole numbers below 2^53 are their digits.
size_t NumberText(double d, char* buffer, size_t size)
{
    if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return static_cast<size_t>(std::to_chars(buffer, buffer + size, static_cast<int64_t>(d)).ptr - buffer);
    const char* end = JS_NumberToText(buffer, d, 0, size);
    if (end == nullptr) {
        std::memcpy(buffer, "NaN", 3);
        return 3;
    }
    return static_cast<size_t>(end - buffer);
}

int StatusOutcome(int status) { return status == JS_FAILED ? kSortFailed : kSortPending; }

// The vectors of one sort. They are kept for the next sort (a comparator may
// sort again, so each running sort takes its own): a sort of a size seen
// before allocates nothing and touches no fresh pages. Those grown past
// kKeptElements, and any beyond kKeptSets, are freed when their sort ends
// (at most a few megabytes stay held).
struct Scratch {
    std::vector<RValue> values;    // counted copies of the elements sorted
    std::vector<RValue> temp;      // the merge sort's, sorting values
    std::vector<uint32_t> order;   // indices into values, sorted by their texts
    std::vector<uint32_t> orderTemp;
    std::vector<TextKey> keys;     // the default order's text of each value
    std::vector<RValue> texts;     // the converted texts keys point into
    std::vector<char> arena;       // the numbers' texts keys point into
    std::vector<size_t> offsets;   // where each number's text starts in arena
};

constexpr size_t kKeptElements = size_t(1) << 17;
constexpr size_t kKeptSets = 2;

std::vector<std::unique_ptr<Scratch>>& FreeScratch()
{
    static std::vector<std::unique_ptr<Scratch>> kept;
    return kept;
}

std::unique_ptr<Scratch> TakeScratch()
{
    std::vector<std::unique_ptr<Scratch>>& kept = FreeScratch();
    if (kept.empty())
        return std::make_unique<Scratch>();
    std::unique_ptr<Scratch> s = std::move(kept.back());
    kept.pop_back();
    return s;
}

void GiveScratch(std::unique_ptr<Scratch> s)
{
    s->values.clear();
    s->temp.clear();
    s->order.clear();
    s->orderTemp.clear();
    s->keys.clear();
    s->texts.clear();
    s->arena.clear();
    s->offsets.clear();
    size_t largest = std::max({s->values.capacity(), s->temp.capacity(), s->order.capacity(), s->orderTemp.capacity(),
                               s->keys.capacity(), s->texts.capacity(), s->offsets.capacity(),
                               s->arena.capacity() / 8});
    if (largest <= kKeptElements && FreeScratch().size() < kKeptSets)
        FreeScratch().push_back(std::move(s));
}

class Sorter {
public:
    Sorter(QVObjectBase* object, QVObjectBase* comparefn)
        : object_(object), store_(JS_PlainArrayStoreOf(object)), comparator_(comparefn, RValue_Undefined()),
          byFunction_(comparefn != nullptr), scratch_(TakeScratch()), values_(scratch_->values),
          order_(scratch_->order), keys_(scratch_->keys), texts_(scratch_->texts)
    {
    }

    ~Sorter()
    {
        for (RValue& v : values_)
            JS_Release(&v);
        for (RValue& t : texts_)
            JS_Release(&t);
        GiveScratch(std::move(scratch_));
    }

    Sorter(const Sorter&) = delete;
    Sorter& operator=(const Sorter&) = delete;

    int Run()
    {
        if (!Collect())
            return kSortPending;
        if (values_.size() > 1) {
            if (!byFunction_ && !KeyTexts())
                return outcome_;
            if (keyed_) {
                // the texts are compared through indices: the values stay put
                order_.resize(values_.size());
                std::iota(order_.begin(), order_.end(), 0u);
                auto compare = [this](uint32_t x, uint32_t y) { return CompareTexts(keys_[x], keys_[y]); };
                MergeSort<uint32_t, decltype(compare)>(&order_, &scratch_->orderTemp, compare).Run();
            } else {
                // the values themselves move: the merges read them in order
                auto compare = [this](const RValue& x, const RValue& y) { return Compare(x, y); };
                MergeSort<RValue, decltype(compare)>(&values_, &scratch_->temp, compare).Run();
            }
            if (outcome_ != kSortDone)
                return outcome_;
        }
        return WriteBack();
    }

private:
    QVObjectBase* object_;
    QVObjectBase* store_;  // JS_PlainArrayStoreOf the object
    JSCallback comparator_;
    bool byFunction_;
    std::unique_ptr<Scratch> scratch_;
    std::vector<RValue>& values_;
    std::vector<uint32_t>& order_;
    std::vector<TextKey>& keys_;
    std::vector<RValue>& texts_;
    int64_t length_ = 0;
    int64_t undefinedCount_ = 0;
    bool keyed_ = false;  // keys_ holds the text of every value
    int outcome_ = kSortDone;

    // Copies the present elements that are not undefined and counts the
    // undefined ones; false when the length was refused or a read threw.
    bool Collect()
    {
        if (store_ != nullptr) {
            length_ = store_->slotCount;
            values_.reserve(static_cast<size_t>(length_));
            for (int64_t k = 0; k < length_; ++k) {
                const RValue& v = store_->slots[k];
                uint32_t kind = RValue_Kind(v);
                if (kind == VALUE_UNDEFINED)
                    ++undefinedCount_;
                else if (kind != VALUE_UNSET)
                    Keep(v);
            }
            return true;
        }
        uint32_t length = 0;
        if (!JS_WalkableLength(object_, &length))
            return false;
        length_ = length;
        ArrayLike o{object_, nullptr, length};
        for (int64_t k = 0; k < length_; ++k) {
            RValue v = RValue_Unset();
            if (o.Get(k, &v)) {
                if (RValue_Kind(v) == VALUE_UNDEFINED)
                    ++undefinedCount_;
                else
                    Keep(v);
            }
            JS_Release(&v);
            if (JS_ExceptionUnwinding())
                return false;
        }
        return true;
    }

    void Keep(const RValue& v)
    {
        RValue copy = RValue_Unset();
        JS_CopyValue(&copy, v);
        values_.push_back(copy);
    }

    // The default order of primitives is the order of their texts, and
    // converting them runs no script code: each is converted once, a
    // number into the arena (no string made for it). With an object among
    // them every comparison converts (its toString may answer differently
    // each time). False with the outcome set when a conversion failed.
    bool KeyTexts()
    {
        for (const RValue& v : values_)
            if (!JS_IsPrimitive(v))
                return true;
        const size_t n = values_.size();
        keys_.resize(n);
        std::vector<char>& arena = scratch_->arena;
        std::vector<size_t>& offsets = scratch_->offsets;
        offsets.assign(n, SIZE_MAX);
        // a number met again (all equal, a few keys) takes the text made
        // for it last time
        struct Made {
            uint64_t bits;
            size_t index;
        };
        Made made[256];
        std::memset(made, 0xFF, sizeof made);
        for (size_t i = 0; i < n; ++i) {
            const RValue& v = values_[i];
            uint32_t kind = RValue_Kind(v);
            if (kind == VALUE_STRING) {
                keys_[i] = KeyOf(v);
            } else if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64) {
                double d = JS_NumberOf(v);
                uint64_t bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                Made& slot = made[(bits ^ (bits >> 29) ^ (bits >> 47)) & 255];
                if (slot.bits == bits && slot.index < i) {
                    offsets[i] = offsets[slot.index];
                    keys_[i].length = keys_[slot.index].length;
                    continue;
                }
                char text[64];
                size_t length = NumberText(d, text, sizeof text);
                offsets[i] = arena.size();
                keys_[i].length = length;
                arena.insert(arena.end(), text, text + length);
                slot = {bits, i};
            } else {
                RValue text = RValue_Unset();
                if (int status = JS_ToString(&text, v); status != JS_DONE) {
                    JS_Release(&text);
                    outcome_ = StatusOutcome(status);
                    return false;
                }
                texts_.push_back(text);
                keys_[i] = KeyOf(text);
            }
        }
        // the arena has stopped moving: the numbers' keys point into it
        for (size_t i = 0; i < n; ++i)
            if (offsets[i] != SIZE_MAX)
                keys_[i].text = arena.data() + offsets[i];
        keyed_ = true;
        return true;
    }

    // Below, at or above zero. Once the sort must stop every answer is 0
    // and nothing more runs: the merge sort finishes cheaply and its order
    // is not used.
    int Compare(const RValue& x, const RValue& y)
    {
        if (outcome_ != kSortDone)
            return 0;
        int c = byFunction_ ? CallComparator(x, y) : Default(x, y);
        if (c == kSortPending || c == kSortFailed) {
            outcome_ = c;
            return 0;
        }
        return c;
    }

    int Default(const RValue& x, const RValue& y)
    {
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

    // The comparator's answer by ToNumber (an object's valueOf included):
    // its sign, NaN counting as equal.
    int CallComparator(const RValue& x, const RValue& y)
    {
        RValue pair[2] = {x, y};
        RValue r = RValue_Undefined();
        int status = comparator_.Call(&r, 2, pair);
        if (status == JS_DONE && JS_ExceptionUnwinding())
            status = JS_PENDING;
        double d = 0;
        if (status == JS_DONE) {
            if (RValue_Kind(r) == VALUE_REAL) {
                d = r.val;
            } else {
                RValue n = RValue_Real(0);
                status = JS_ToNumber(&n, r);
                d = n.val;
            }
        }
        JS_Release(&r);
        if (status != JS_DONE)
            return StatusOutcome(status);
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }

    // The sorted values, then undefined, then holes, over the length the
    // array had.
    int WriteBack()
    {
        const int64_t sorted = static_cast<int64_t>(values_.size());
        auto valueAt = [&](int64_t k) {
            return k < sorted ? values_[keyed_ ? order_[k] : k] : RValue_Undefined();
        };
        if (store_ != nullptr) {
            if (store_->slotCount < length_)
                JS_ArraySetLength(object_, static_cast<double>(length_));
            for (int64_t k = 0; k < length_; ++k) {
                RValue old = store_->slots[k];
                if (k < sorted + undefinedCount_) {
                    store_->slots[k] = valueAt(k);
                    store_->slots[k].flags = JS_ATTR_DEFAULT;  // an element as any other
                } else {
                    store_->slots[k] = RValue_Unset();
                }
                JS_Release(&old);
            }
            values_.clear();  // their references went to the store
            return kSortDone;
        }
        for (int64_t k = 0; k < length_ && !JS_ExceptionUnwinding(); ++k) {
            if (k < sorted + undefinedCount_)
                JS_PutIndex(object_, k, valueAt(k));
            else
                JS_DeleteIndex(object_, k);
        }
        return JS_ExceptionUnwinding() ? kSortPending : kSortDone;
    }
};

}  // namespace

void JS_Array_prototype_sort(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* o = JS_ThisObject(self);
    if (o == nullptr)
        return;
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
    int outcome = Sorter(o, function).Run();
    if (outcome == kSortPending)
        return;
    if (outcome == kSortFailed) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    JS_SetResult(result, JS_ObjectValue(o));
}
