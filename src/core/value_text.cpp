// Text form of values. Arrays print as nested braces; a record or object met
// again inside the same outermost call prints as empty braces (cycle guard).
#include "core/value_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/memory_manager.h"

namespace {

// Cycle guard: a record or object expanded once in the outermost call
// contributes nothing when it is met again in the same call. The set of
// expanded records is kept per outermost call, so no stamp can wrap around.
int32_t s_textDepth = 0;
std::unordered_set<const void*>* s_visited = nullptr;

/// True when the record was not yet expanded in this outermost call.
bool ClaimVisit(const void* record)
{
    if (s_visited == nullptr)
        s_visited = new std::unordered_set<const void*>;
    return s_visited->insert(record).second;
}

void AppendReal(char** cursor, char** start, int32_t* capacity, double d)
{
    char text[512];
    if (std::isnan(d)) {
        Text_Append(cursor, start, capacity, "NaN");
        return;
    }
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == static_cast<double>(static_cast<long long>(d)))
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(d));
    else
        std::snprintf(text, sizeof text, "%.2f", d);
    Text_Append(cursor, start, capacity, text);
}

// Arrays inside arrays are walked with a stack of their own, so nesting of
// any depth never recurses on the native stack.
struct ArrayWalk {
    const RefArray* record;
    int32_t row;
    int32_t column;  // -1 before the row's opening brace
};

// Opens an array: its brace, and a walk when its record is expanded here.
void OpenArray(char** cursor, char** start, int32_t* capacity, const RefArray* record, std::vector<ArrayWalk>* walks)
{
    Text_Append(cursor, start, capacity, "{ ");
    if (record != nullptr && ClaimVisit(record))
        walks->push_back(ArrayWalk{record, 0, -1});
    else
        Text_Append(cursor, start, capacity, " }");
}

void AppendArray(char** cursor, char** start, int32_t* capacity, RefArray* top)
{
    std::vector<ArrayWalk> walks;
    OpenArray(cursor, start, capacity, top, &walks);
    while (!walks.empty()) {
        ArrayWalk& walk = walks.back();
        if (walk.row >= walk.record->rowCount) {
            walks.pop_back();
            Text_Append(cursor, start, capacity, " }");
            continue;
        }
        const RefArrayRow& row = walk.record->rows[walk.row];
        if (walk.column < 0) {
            Text_Append(cursor, start, capacity, "{ ");
            walk.column = 0;
            continue;
        }
        if (walk.column >= row.length) {
            Text_Append(cursor, start, capacity, " }, ");
            walk.row++;
            walk.column = -1;
            continue;
        }
        const RValue* value = &row.values[walk.column];
        if (walk.column > 0)
            Text_Append(cursor, start, capacity, ",");
        walk.column++;
        // `walk` may move when the stack grows: it is not used past this point.
        if ((value->kind & KIND_MASK) == VALUE_ARRAY)
            OpenArray(cursor, start, capacity, value->pRefArray, &walks);
        else
            RValue_AppendText(cursor, start, capacity, value);
    }
}

void AppendObject(char** cursor, char** start, int32_t* capacity, QVObjectBase* object)
{
    if (object == nullptr) {
        Text_Append(cursor, start, capacity, "null");
        return;
    }
    if (!ClaimVisit(object))
        return;
    RValue result = RValue_Undefined();
    if (g_ValueHooks.objectToString(object, &result) && RValue_GetString(&result) != nullptr)
        Text_Append(cursor, start, capacity, RValue_GetString(&result));
    RValue_Clear(&result);
}

}  // namespace

void Text_Append(char** cursor, char** start, int32_t* capacity, const char* text)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    int64_t used = *start != nullptr ? *cursor - *start : 0;
    int64_t need = used + static_cast<int64_t>(length) + 1;
    if (*start == nullptr || need > *capacity) {
        int64_t grown = static_cast<int64_t>(*capacity) * 2;
        if (grown < need + 1)
            grown = need + 1;
        if (grown > INT32_MAX)
            MemoryManager_OutOfMemory(grown);
        *start = static_cast<char*>(MemoryManager_Realloc(*start, static_cast<int32_t>(grown), __FILE__, __LINE__));
        *capacity = static_cast<int32_t>(grown);
        *cursor = *start + used;
    }
    if (length > 0)
        std::memcpy(*cursor, text, length);
    *cursor += length;
    **cursor = '\0';
}

void RValue_AppendText(char** cursor, char** start, int32_t* capacity, const RValue* value)
{
    s_textDepth++;
    char text[64];
    switch (value->kind & KIND_MASK) {
    case VALUE_REAL:
        AppendReal(cursor, start, capacity, value->val);
        break;
    case VALUE_STRING:
        if (const char* s = RValue_GetString(value))
            Text_Append(cursor, start, capacity, s);
        break;
    case VALUE_ARRAY:
        AppendArray(cursor, start, capacity, value->pRefArray);
        break;
    case VALUE_PTR:
        std::snprintf(text, sizeof text, "%p", value->ptr);
        Text_Append(cursor, start, capacity, text);
        break;
    case VALUE_UNDEFINED:
        Text_Append(cursor, start, capacity, "undefined");
        break;
    case VALUE_OBJECT:
        AppendObject(cursor, start, capacity, value->pObj);
        break;
    case VALUE_INT32:
        std::snprintf(text, sizeof text, "%d", value->v32);
        Text_Append(cursor, start, capacity, text);
        break;
    case VALUE_INT64:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value->v64));
        Text_Append(cursor, start, capacity, text);
        break;
    case VALUE_BOOL:
        Text_Append(cursor, start, capacity, value->val == 0.0 ? "0" : "1");
        break;
    default:
        break;
    }
    if (--s_textDepth == 0 && s_visited != nullptr)
        s_visited->clear();
}

char* RValue_TextForm(const RValue* value)
{
    char* start = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    Text_Append(&cursor, &start, &capacity, "");
    RValue_AppendText(&cursor, &start, &capacity, value);
    return start;
}

std::string Text_RealThatReadsBack(const char* format, double x)
{
    char text[512];
    std::snprintf(text, sizeof text, format, x);
    if (!std::isfinite(x) || std::strtod(text, nullptr) == x)
        return text;
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, x);
        if (std::strtod(text, nullptr) == x)
            break;
    }
    return text;
}
