// String.prototype's methods and String.fromCharCode over UTF-16 units of UTF-8 text.
#include "js/js_string.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <utf8proc.h>

#include "core/utf8.h"
#include "js/js_array.h"
#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_globals.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "js/js_text_buffer.h"
#include "js/js_utf16.h"
#include "js/js_wrappers.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace {

void AppendCodePoint(TextBuffer* out, uint32_t c)
{
    char bytes[4];
    out->Append(bytes, JS_EncodeCodePoint(c, bytes));
}

// A string value's bytes and their count.
const char* TextOf(const RValue& s) { return s.pRefString != nullptr && s.pRefString->text != nullptr ? s.pRefString->text : ""; }
size_t LengthOf(const RValue& s) { return s.pRefString != nullptr ? static_cast<size_t>(s.pRefString->length) : 0; }

// Decodes the text's bytes (a NUL byte is the code point 0); a sequence cut
// short or a bad byte reads as U+FFFD and never takes the bytes after it.
template <typename F>
void ForEachCodePoint(const char* p, size_t size, F&& visit)
{
    const char* end = p + size;
    while (p < end)
        visit(UTF8_DecodeFull(&p));
}
template <typename F>
void ForEachCodePoint(const std::string& text, F&& visit)
{
    ForEachCodePoint(text.c_str(), text.size(), visit);
}

// A negative position counts from the end; both clamp to 0 .. n.
double ClampRelative(double v, double n) { return v < 0 ? std::max(n + v, 0.0) : std::min(v, n); }

// UTF-16 units of the texts methods were last called on without a wrapper,
// so a loop of calls on one text converts it once. Each entry holds a
// reference to its text, whose record never changes.
struct CachedUnits {
    RValue text = RValue_Unset();
    std::shared_ptr<const C_UTF16String> units;
};
constexpr size_t kCachedTexts = 4;
CachedUnits s_cachedUnits[kCachedTexts];
size_t s_nextCached = 0;

std::shared_ptr<const C_UTF16String> TextUnits(const RValue& text)
{
    const RefString* r = text.pRefString;
    for (const CachedUnits& c : s_cachedUnits)
        if (c.units != nullptr && c.text.pRefString == r)
            return c.units;
    CachedUnits& slot = s_cachedUnits[s_nextCached];
    s_nextCached = (s_nextCached + 1) % kCachedTexts;
    JS_Release(&slot.text);
    JS_CopyValue(&slot.text, text);
    slot.units = std::make_shared<const C_UTF16String>(r != nullptr ? r->text : "", r != nullptr ? static_cast<size_t>(r->length) : 0);
    return slot.units;
}

void ToStringMethod(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    RValue text = RValue_Unset();
    if (self == nullptr && JS_TakeTextThis(&text)) {
        JS_SetResult(result, text);  // the result takes the copy's reference
        return;
    }
    QVObjectBase* o = JS_SelfObject(self);
    RValue* v = o != nullptr && JS_HasClass(o, "String") ? JS_InternalOwn(o, "[[PrimitiveValue]]") : nullptr;
    if (v == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    RValue copy = RValue_Unset();
    JS_CopyValue(&copy, *v);
    JS_SetResult(result, copy);
}

// The receiver's text S and its UTF-16 units. A String object whose text
// conversion gives back its own text lends the copy it keeps; for any other
// receiver the units are made from S once, when first needed.
class ThisString {
public:
    ThisString() = default;
    ThisString(const ThisString&) = delete;
    ThisString& operator=(const ThisString&) = delete;
    ~ThisString() { JS_Release(&m_text); }

    /// Converts the receiver; false when that failed (TypeError raised) or
    /// left an exception pending.
    bool Load(CInstance* self)
    {
        if (self == nullptr && JS_TakeTextThis(&m_text)) {
            m_cached = TextUnits(m_text);
            m_units = m_cached.get();
            return true;
        }
        QVObjectBase* o = JS_SelfObject(self);
        int status = o != nullptr ? JS_ToString(&m_text, JS_ObjectValue(o)) : JS_FAILED;
        if (status == JS_FAILED)
            JS_ThrowTypeError("NoMessage");
        if (status != JS_DONE)
            return false;
        RValue* primitive = o->Internal(INTERNAL_PRIMITIVE_VALUE);
        if (primitive != nullptr && RValue_Kind(*primitive) == VALUE_STRING && SameText(primitive->pRefString, m_text.pRefString))
            m_units = JS_StringUnits(o);
        return true;
    }
    const C_UTF16String& Units()
    {
        if (m_units == nullptr) {
            const RefString* r = m_text.pRefString;
            m_own.reset(r != nullptr ? new C_UTF16String(r->text, static_cast<size_t>(r->length)) : new C_UTF16String(""));
            m_units = m_own.get();
        }
        return *m_units;
    }
    /// S itself (a string value).
    const RValue& Text() const { return m_text; }
    /// The unit at the position; false outside the text. Without the units
    /// at hand the text is decoded only up to it.
    bool UnitAt(double position, char16_t* unit)
    {
        if (m_units != nullptr) {
            *unit = m_units->At(position);
            return position >= 0 && position < static_cast<double>(m_units->Length());
        }
        const RefString* r = m_text.pRefString;
        return position >= 0 && r != nullptr && position < static_cast<double>(r->length) * 2 &&
               JS_CodeUnitAt(r->text, static_cast<size_t>(r->length), static_cast<size_t>(position), unit);
    }

private:
    static bool SameText(const RefString* a, const RefString* b)
    {
        return a == b || (a != nullptr && b != nullptr && a->length == b->length &&
                          std::memcmp(a->text, b->text, static_cast<size_t>(a->length)) == 0);
    }

    RValue m_text = RValue_Unset();
    const C_UTF16String* m_units = nullptr;
    std::unique_ptr<C_UTF16String> m_own;
    std::shared_ptr<const C_UTF16String> m_cached;
};

// An argument's text as UTF-16 units (failure: TypeError "NoMessage").
std::unique_ptr<C_UTF16String> ArgUnits(const RValue& v)
{
    RValue s = RValue_Unset();
    int status = JS_ToString(&s, v);
    if (status == JS_FAILED)
        JS_ThrowTypeError("NoMessage");
    std::unique_ptr<C_UTF16String> units;
    if (status == JS_DONE)
        units.reset(s.pRefString != nullptr ? new C_UTF16String(s.pRefString->text, static_cast<size_t>(s.pRefString->length))
                                            : new C_UTF16String(""));
    JS_Release(&s);
    return units;
}

void CharAt(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ThisString s;
    if (!s.Load(self))
        return;
    char16_t unit = 0;
    bool inside = s.UnitAt(JS_ToInteger(*BuiltinReader<1>(argc, args).V(0)), &unit);
    RValue text = RValue_Unset();
    JS_UnitsToValue(&text, &unit, inside ? 1 : 0);
    JS_SetResult(result, text);
}

// NaN outside the text.
void CharCodeAt(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ThisString s;
    char16_t unit = 0;
    if (s.Load(self))
        JS_SetResult(result, RValue_Real(s.UnitAt(JS_ToInteger(*BuiltinReader<1>(argc, args).V(0)), &unit)
                                              ? static_cast<double>(unit) : std::numeric_limits<double>::quiet_NaN()));
}

void Concat(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ThisString s;
    if (!s.Load(self))
        return;
    TextBuffer out;
    out.Append(TextOf(s.Text()), LengthOf(s.Text()));
    VariadicReader<0> a(argc, args);
    for (int i = 0; i < argc; ++i) {
        RValue part = RValue_Unset();
        int status = JS_ToString(&part, *a.V(i));
        if (status == JS_FAILED)
            JS_ThrowTypeError("NoMessage");
        bool ok = status == JS_DONE && JS_TextLengthOk(out.Length() + LengthOf(part));
        if (ok)
            out.Append(TextOf(part), LengthOf(part));
        JS_Release(&part);
        if (!ok)
            return;
    }
    JS_SetResultFromBuffer(result, &out);
}

void IndexOf(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ThisString s;
    if (!s.Load(self))
        return;
    BuiltinReader<2> a(argc, args);
    std::unique_ptr<C_UTF16String> t = ArgUnits(*a.V(0));
    if (t == nullptr)
        return;
    const C_UTF16String& units = s.Units();
    double p = a.Passed(1) ? JS_ToInteger(*a.V(1)) : 0;
    size_t start = static_cast<size_t>(std::min(std::max(p, 0.0), static_cast<double>(units.Length())));
    JS_SetResult(result, RValue_Real(static_cast<double>(units.IndexOf(*t, start))));
}

void LastIndexOf(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ThisString s;
    if (!s.Load(self))
        return;
    BuiltinReader<2> a(argc, args);
    std::unique_ptr<C_UTF16String> t = ArgUnits(*a.V(0));
    if (t == nullptr)
        return;
    const C_UTF16String& units = s.Units();
    double n = static_cast<double>(units.Length());
    // a missing position, or one whose number is NaN, searches from the end
    double p = n;
    if (a.Passed(1)) {
        double d = 0;
        if (!JS_ArgNumber(a, 1, &d))
            return;
        if (!std::isnan(d))
            p = std::trunc(d);
    }
    p = std::min(std::max(p, 0.0), n);
    JS_SetResult(result, RValue_Real(static_cast<double>(units.LastIndexOf(*t, static_cast<int64_t>(p)))));
}

void LocaleCompare(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    std::string s, that;
    if (!JS_ThisText(self, &s))
        return;
    int status = JS_ToText(*BuiltinReader<1>(argc, args).V(0), &that);
    if (status == JS_FAILED)
        JS_ThrowTypeError("NoMessage");
    if (status != JS_DONE)
        return;
    int c = s.compare(that);  // std::string compares bytes as unsigned
    JS_SetResult(result, RValue_Real(c < 0 ? -1 : c > 0 ? 1 : 0));
}

template <bool Substring>
void Cut(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ThisString text;
    if (!text.Load(self))
        return;
    const C_UTF16String& units = text.Units();
    double n = static_cast<double>(units.Length());
    BuiltinReader<2> a(argc, args);
    double s = JS_ToInteger(*a.V(0));
    const RValue& endArg = *a.V(1);
    double e = RValue_Kind(endArg) == VALUE_UNDEFINED ? n : JS_ToInteger(endArg);
    if (Substring) {
        s = std::min(std::max(s, 0.0), n);
        e = std::min(std::max(e, 0.0), n);
        if (s > e)
            std::swap(s, e);
    } else {
        s = ClampRelative(s, n);
        e = ClampRelative(e, n);
    }
    RValue piece = RValue_Unset();
    size_t from = static_cast<size_t>(s);
    units.ToUTF8(&piece, from, e > s ? static_cast<size_t>(e) - from : 0);
    JS_SetResult(result, piece);
}

template <bool Upper>
void MapCase(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    std::string s;
    if (!JS_ThisText(self, &s))
        return;
    TextBuffer out;
    out.Grow(s.size());
    ForEachCodePoint(s, [&](uint32_t c) {
        AppendCodePoint(&out, static_cast<uint32_t>(Upper ? utf8proc_toupper(static_cast<utf8proc_int32_t>(c))
                                                          : utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
    });
    JS_SetResultFromBuffer(result, &out);
}

void Trim(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    std::string s;
    if (!JS_ThisText(self, &s))
        return;
    // Byte offsets of the first and past the last code point that stays.
    size_t first = s.size(), last = 0;
    const char* begin = s.c_str();
    const char* p = begin;
    const char* end = begin + s.size();
    while (p < end) {
        const char* at = p;
        if (!JS_IsWhiteSpace(UTF8_DecodeFull(&p))) {
            first = std::min(first, static_cast<size_t>(at - begin));
            last = static_cast<size_t>(p - begin);
        }
    }
    JS_SetResultText(result, first < last ? s.substr(first, last - first) : "");
}

void FromCharCode(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::u16string units;
    VariadicReader<0> a(argc, args);
    for (int i = 0; i < argc; ++i) {
        double d = 0;
        if (!JS_ArgNumber(a, i, &d))
            return;
        units += std::isfinite(d) ? static_cast<char16_t>(JS_DoubleToUint32(d) & 0xFFFF) : u'\0';
    }
    RValue text = RValue_Unset();
    JS_UnitsToValue(&text, units.data(), units.size());
    JS_SetResult(result, text);
}

// Pieces are cut at UTF-16 units, as the language counts: an empty
// separator gives one piece per unit, so a pair's halves come apart.
void Split(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ThisString text;
    if (!text.Load(self))
        return;
    BuiltinReader<2> in(argc, args);
    uint32_t limit = 0xFFFFFFFFu;
    if (in.Passed(1) && in.Kind(1) != VALUE_UNDEFINED) {
        RValue l = RValue_Unset();
        if (JS_ToUint32(&l, *in.V(1)) != JS_DONE)
            return;
        limit = static_cast<uint32_t>(JS_NumberOf(l));
    }
    bool noSeparator = argc == 0 || in.Kind(0) == VALUE_UNDEFINED;
    std::unique_ptr<C_UTF16String> sep = noSeparator ? std::make_unique<C_UTF16String>("") : ArgUnits(*in.V(0));
    if (sep == nullptr)
        return;
    const C_UTF16String& s = text.Units();
    size_t n = s.Length(), m = sep->Length();
    QVObjectBase* a = JS_NewArrayObject(0);
    if (a == nullptr)
        return;
    RValue array = JS_ObjectValue(a);
    QVObjectBase* store = JS_ElementStore(a);
    auto append = [&](size_t from, size_t to) {
        RValue piece = RValue_Unset();
        s.ToUTF8(&piece, from, to - from);
        bool ok = JS_ArrayStoreElement(store, store->slotCount, piece);
        JS_Release(&piece);
        if (!ok)
            JS_ThrowRangeError("Invalid array length");
        return ok;
    };
    if (limit == 0 || (n == 0 && m == 0 && !noSeparator)) {
        JS_SetResult(result, array);
        return;
    }
    // no separator: the whole text
    if (noSeparator || n == 0) {
        if (append(0, n))
            JS_SetResult(result, array);
        return;
    }
    size_t p = 0, q = 0;
    while (q < n) {
        const int64_t found = s.IndexOf(*sep, q);
        if (found < 0 || static_cast<size_t>(found) >= n)
            break;
        q = static_cast<size_t>(found);
        const size_t e = q + m;
        if (e == p) {  // an empty match where the last piece ended
            ++q;
            continue;
        }
        if (!append(p, q))
            return;
        if (static_cast<uint32_t>(store->slotCount) >= limit) {
            JS_SetResult(result, array);
            return;
        }
        p = q = e;
    }
    if (append(p, n))
        JS_SetResult(result, array);
}

// The text of `count` units from `from`.
std::string UnitsText(const C_UTF16String& units, size_t from, size_t count)
{
    std::string text(JS_UnitsUTF8Length(units.Data() + from, count), '\0');
    JS_UnitsToUTF8(units.Data() + from, count, text.data());
    return text;
}

// The receiver's text cut at a match: before it, the match, after it.
struct Match {
    std::string before, matched, after;
};

// The replacement text with its "$" escapes expanded into out (when `out`
// is null, only counted): "$$" one "$", "$&" the match, "$`" the text before
// it, "$'" the text after it; any other "$" stays with the character after
// it. The runs between escapes go in whole, so no character is cut where
// the buffer joins texts. Returns the expanded length.
size_t ExpandReplacement(const std::string& rep, const Match& m, TextBuffer* out)
{
    size_t size = 0;
    auto add = [&](const char* text, size_t count) {
        size += count;
        if (out != nullptr)
            out->Append(text, count);
    };
    size_t run = 0;  // start of the text copied as it is
    for (size_t i = 0; i + 1 < rep.size(); ++i) {
        if (rep[i] != '$')
            continue;
        char c = rep[++i];
        const std::string* piece = c == '&' ? &m.matched : c == '`' ? &m.before : c == '\'' ? &m.after : nullptr;
        if (c == '$') {
            add(rep.data() + run, i - run);  // up to the first "$"
            run = i + 1;
        } else if (piece != nullptr) {
            add(rep.data() + run, i - 1 - run);
            add(piece->data(), piece->size());
            run = i + 1;
        }
    }
    add(rep.data() + run, rep.size() - run);
    return size;
}

// The first occurrence of the search text, found and reported in UTF-16
// units as the language counts them (a callback gets the unit offset).
void Replace(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ThisString s;
    if (!s.Load(self))
        return;
    BuiltinReader<2> a(argc, args);
    std::unique_ptr<C_UTF16String> search = ArgUnits(*a.V(0));
    if (search == nullptr)
        return;
    const C_UTF16String& units = s.Units();
    const int64_t found = units.IndexOf(*search, 0);
    if (found < 0) {
        RValue same = RValue_Unset();
        JS_CopyValue(&same, s.Text());
        JS_SetResult(result, same);
        return;
    }
    const size_t at = static_cast<size_t>(found), length = search->Length();
    const Match m{UnitsText(units, 0, at), UnitsText(units, at, length),
                  UnitsText(units, at + length, units.Length() - at - length)};
    const RValue& replaceValue = *a.V(1);
    std::string rep;
    TextBuffer out;
    out.Append(m.before.data(), m.before.size());
    if (JS_IsCallable(replaceValue)) {
        RValue callArgs[3] = {JS_TextValue(m.matched), RValue_Real(static_cast<double>(at)), RValue_Unset()};
        JS_CopyValue(&callArgs[2], s.Text());
        RValue r = RValue_Undefined();
        // no this value: a script function gets the global object
        JSCallback callback(replaceValue.pObj, RValue_Undefined());
        int status = callback.Call(&r, 3, callArgs);
        for (RValue& v : callArgs)
            JS_Release(&v);
        if (status == JS_DONE && !JS_ExceptionUnwinding()) {
            status = JS_ToText(r, &rep);
            if (status == JS_FAILED)
                JS_ThrowTypeError("NoMessage");
        }
        JS_Release(&r);
        if (status != JS_DONE || JS_ExceptionUnwinding())
            return;
        out.Append(rep.data(), rep.size());
    } else {
        int status = JS_ToText(replaceValue, &rep);
        if (status == JS_FAILED)
            JS_ThrowTypeError("NoMessage");
        if (status != JS_DONE)
            return;
        // The whole length is known before anything is built.
        if (!JS_TextLengthOk(m.before.size() + m.after.size() + ExpandReplacement(rep, m, nullptr)))
            return;
        ExpandReplacement(rep, m, &out);
    }
    out.Append(m.after.data(), m.after.size());
    if (JS_TextLengthOk(out.Length()))
        JS_SetResultFromBuffer(result, &out);
}

// The methods; those that take their receiver as a text work on a string
// value without a wrapper.
struct StringMethod {
    const char* name;
    JSNative native;
    int32_t length;
    bool takesText;
};
const StringMethod kMethods[] = {
    {"toString", ToStringMethod, 0, true}, {"valueOf", ToStringMethod, 0, true}, {"charAt", CharAt, 1, true},
    {"charCodeAt", CharCodeAt, 1, true}, {"concat", Concat, 1, true}, {"indexOf", IndexOf, 1, true},
    {"lastIndexOf", LastIndexOf, 1, true}, {"localeCompare", LocaleCompare, 1, true},
    {"match", JS_Unimplemented, 1, false}, {"replace", Replace, 1, true}, {"search", JS_Unimplemented, 1, false},
    {"slice", Cut<false>, 2, true}, {"split", Split, 2, true}, {"substring", Cut<true>, 2, true},
    {"toLowerCase", MapCase<false>, 0, true}, {"toLocaleLowerCase", JS_Unimplemented, 0, false},
    {"toUpperCase", MapCase<true>, 0, true}, {"toLocaleUpperCase", JS_Unimplemented, 0, false},
    {"trim", Trim, 0, true},
};

}  // namespace

void JS_AddStringMethods(QVObjectBase* p, QVObjectBase* constructor)
{
    for (const StringMethod& m : kMethods)
        JS_AddMethod(p, m.name, m.native, m.length);
    JS_AddMethod(constructor, "fromCharCode", FromCharCode, 1, 0);
}

bool JS_IsTextMethod(JSNative native)
{
    for (const StringMethod& m : kMethods)
        if (m.native == native)
            return m.takesText;
    return false;
}

void JS_ForgetTextUnits()
{
    for (CachedUnits& c : s_cachedUnits) {
        JS_Release(&c.text);
        c.units.reset();
    }
}
