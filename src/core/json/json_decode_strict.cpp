// Plain JSON objects read straight into maps and lists. Anything this reader
// is not sure to read as json-c does (escapes, comments, other quotes or
// literals, repeated names, deep nesting, numbers out of range) makes it give
// up, undoing what it built, so that the general path decides.
#include "core/json/json_decode_strict.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_values.h"

namespace {

// Texts deeper than this go the general way (json-c).
constexpr int kMaxDepth = 24;
// Whole numbers of up to 18 digits fit an int64, as json-c reads them.
constexpr ptrdiff_t kMaxWholeDigits = 18;

enum class Read { Fail, Null, Value };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Member names met in this text share one string record each: documents
// repeat a few names many times.
class NameCache {
public:
    ~NameCache()
    {
        for (const Slot& s : m_slots)
            RefString_Free(s.record);
    }
    RefString* Get(const char* text, int32_t length)
    {
        uint32_t h = 2166136261u;
        for (int32_t i = 0; i < length; ++i)
            h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
        Slot& s = m_slots[h % kSlots];
        if (s.record == nullptr || s.record->length != length || std::memcmp(s.record->text, text, static_cast<size_t>(length)) != 0) {
            RefString_Free(s.record);
            s.record = RefString_Concat(text, length, nullptr, 0);
        }
        RefString_Retain(s.record);
        return s.record;
    }

private:
    static constexpr size_t kSlots = 256;
    struct Slot {
        RefString* record = nullptr;
    };
    Slot m_slots[kSlots];
};

// Releases a value read but not stored, with the container it may name.
void Discard(RValue* v)
{
    Ds_DestroyNested(v);
    Ds_Release(v);
}

class Reader {
public:
    explicit Reader(const char* text) : m_p(text) {}

    bool Document(int32_t* id)
    {
        SkipSpace();
        if (*m_p != '{')
            return false;
        RValue v;
        if (Object(&v) != Read::Value)
            return false;
        SkipSpace();
        if (*m_p != '\0') {
            Discard(&v);
            return false;
        }
        *id = static_cast<int32_t>(v.val);
        return true;
    }

private:
    void SkipSpace()
    {
        while (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')
            ++m_p;
    }

    // A string without escapes or control bytes; `m_p` at its opening quote.
    bool String(const char** start, int32_t* length)
    {
        const char* s = ++m_p;
        while (*m_p != '"') {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c < 0x20 || c == '\\')
                return false;
            ++m_p;
        }
        if (m_p - s >= INT32_MAX)
            return false;
        *start = s;
        *length = static_cast<int32_t>(m_p - s);
        ++m_p;
        return true;
    }

    bool Digits()
    {
        if (!IsDigit(*m_p))
            return false;
        while (IsDigit(*m_p))
            ++m_p;
        return true;
    }

    // A number in the standard form. Whole numbers become int64 first, as
    // json-c keeps them (so "-0" reads as 0); others are read as a double.
    bool Number(RValue* out)
    {
        const char* s = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (*m_p == '0')
            ++m_p;
        else if (!Digits())
            return false;
        bool whole = true;
        if (*m_p == '.') {
            ++m_p;
            if (!Digits())
                return false;
            whole = false;
        }
        if (*m_p == 'e' || *m_p == 'E') {
            ++m_p;
            if (*m_p == '+' || *m_p == '-')
                ++m_p;
            if (!Digits())
                return false;
            whole = false;
        }
        if (whole) {
            const char* d = s + (negative ? 1 : 0);
            if (m_p - d > kMaxWholeDigits)
                return false;
            int64_t n = 0;
            for (; d < m_p; ++d)
                n = n * 10 + (*d - '0');
            *out = RValue_Real(static_cast<double>(negative ? -n : n));
            return true;
        }
        double d = 0;
        auto [end, ec] = std::from_chars(s, m_p, d);
        if (ec != std::errc() || end != m_p)
            return false;  // out of range: json-c's own reading decides
        *out = RValue_Real(d);
        return true;
    }

    bool Word(const char* word, size_t length)
    {
        if (std::strncmp(m_p, word, length) != 0)
            return false;
        m_p += length;
        return true;
    }

    Read Value(RValue* out)
    {
        switch (*m_p) {
        case '{':
            return Object(out);
        case '[':
            return Array(out);
        case '"': {
            const char* s;
            int32_t n;
            if (!String(&s, &n))
                return Read::Fail;
            *out = RValue_StringRecord(RefString_Concat(s, n, nullptr, 0));
            return Read::Value;
        }
        case 't':
            *out = RValue_Real(1.0);
            return Word("true", 4) ? Read::Value : Read::Fail;
        case 'f':
            *out = RValue_Real(0.0);
            return Word("false", 5) ? Read::Value : Read::Fail;
        case 'n':
            return Word("null", 4) ? Read::Null : Read::Fail;
        default:
            return Number(out) ? Read::Value : Read::Fail;
        }
    }

    // After a member or element: true at a comma (and skips it), false at
    // the closing bracket (and passes it); `*bad` for anything else.
    bool Next(char close, bool* bad)
    {
        SkipSpace();
        if (*m_p == ',') {
            ++m_p;
            SkipSpace();
            return true;
        }
        *bad = *m_p != close;
        if (!*bad)
            ++m_p;
        return false;
    }

    // Members whose value is null are left out; a name met twice gives up
    // (json-c keeps the first place and the last value).
    bool Members(CDS_Map* map)
    {
        std::vector<std::string_view> nullNames;
        bool bad = false;
        if (*m_p == '}') {
            ++m_p;
            return true;
        }
        do {
            const char* s;
            int32_t n;
            if (*m_p != '"' || !String(&s, &n))
                return false;
            SkipSpace();
            if (*m_p != ':')
                return false;
            ++m_p;
            SkipSpace();
            RValue v;
            const Read r = Value(&v);
            if (r == Read::Fail)
                return false;
            const std::string_view name(s, static_cast<size_t>(n));
            if (std::find(nullNames.begin(), nullNames.end(), name) != nullNames.end()) {
                if (r == Read::Value)
                    Discard(&v);
                return false;
            }
            RValue k = RValue_StringRecord(m_names.Get(s, n));
            bool repeated;
            if (r == Read::Null) {
                repeated = map->Exists(&k);
                nullNames.push_back(name);
            } else {
                repeated = !map->Add(&k, &v);
                if (repeated)
                    Discard(&v);
                else
                    Ds_Release(&v);  // the map holds its own reference
            }
            Ds_Release(&k);
            if (repeated)
                return false;
        } while (Next('}', &bad));
        return !bad;
    }

    // A null element is stored as 0.
    bool Elements(CDS_List* list)
    {
        bool bad = false;
        if (*m_p == ']') {
            ++m_p;
            return true;
        }
        do {
            RValue v;
            const Read r = Value(&v);
            if (r == Read::Fail)
                return false;
            if (r == Read::Null)
                v = RValue_Real(0.0);
            list->Add(&v);
            Ds_Release(&v);
        } while (Next(']', &bad));
        return !bad;
    }

    // `m_p` at the opening bracket; the new container is named by a marked
    // real, and destroyed again when the text inside does not read.
    template <typename T, typename Fill>
    Read Container(DsRegistry<T>& registry, uint32_t mark, Fill fill, RValue* out)
    {
        if (m_depth >= kMaxDepth)
            return Read::Fail;
        ++m_depth;
        ++m_p;
        SkipSpace();
        T* c = new T();
        *out = RValue_Real(registry.Add(c));
        out->kind |= mark;
        const bool ok = fill(c);
        --m_depth;
        if (!ok) {
            Ds_DestroyNested(out);
            return Read::Fail;
        }
        return Read::Value;
    }

    Read Object(RValue* out)
    {
        return Container(g_DsMaps, KIND_MARK_DS_MAP, [this](CDS_Map* m) { return Members(m); }, out);
    }

    Read Array(RValue* out)
    {
        return Container(g_DsLists, KIND_MARK_DS_LIST, [this](CDS_List* l) { return Elements(l); }, out);
    }

    const char* m_p;
    int m_depth = 0;
    NameCache m_names;
};

}  // namespace

bool Json_DecodeStrict(const char* text, int32_t* id)
{
    if (text == nullptr)
        return false;
    Reader reader(text);
    return reader.Document(id);
}
