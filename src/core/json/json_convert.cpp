// Script values to json-c trees and back.
#include "core/json/json_convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <json-c/json.h>

#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_report.h"
#include "core/json/json_decode_strict.h"
#include "core/json/json_text.h"

namespace {

constexpr size_t kMaxDepth = JSON_MAX_DEPTH;

// Containers on the path being converted, so a container that holds itself
// (directly or through others) ends the branch instead of recursing forever.
// Nesting past kMaxDepth marks the whole conversion as failed.
struct Path {
    std::vector<const void*> containers;
    bool tooDeep = false;
    bool Enter(const void* c)
    {
        if (containers.size() >= kMaxDepth) {
            tooDeep = true;
            return false;
        }
        for (const void* on : containers)
            if (on == c)
                return false;
        containers.push_back(c);
        return true;
    }
    void Leave() { containers.pop_back(); }
};

json_object* ValueToJson(const RValue* value, Path* path);

// A conversion that met nesting past the limit gives nothing, never a text
// or tree with the deeper part left out.
void ReportTooDeep()
{
    std::string message = "Containers nested deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels cannot be written as JSON";
    Ds_ReportError(message.c_str(), false);
}

// The tree of a finished conversion, or null (reported) when it went too deep.
json_object* Finish(json_object* tree, const Path& path)
{
    if (!path.tooDeep)
        return tree;
    json_object_put(tree);
    ReportTooDeep();
    return nullptr;
}

// The member name of a map key; false for keys that have none (other kinds,
// non-finite numbers).
bool MemberName(const RValue& key, std::string* name)
{
    uint32_t kind = RValue_Kind(key);
    if (kind == VALUE_STRING) {
        const char* text = RValue_GetString(&key);
        *name = text != nullptr ? text : "";
        return true;
    }
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL)
        return false;
    double d = kind == VALUE_INT32 ? key.v32 : kind == VALUE_INT64 ? static_cast<double>(key.v64) : key.val;
    if (!std::isfinite(d))
        return false;
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", std::trunc(d));
    *name = std::strcmp(text, "-0") == 0 ? "0" : text;
    return true;
}

json_object* MapToJson(const CDS_Map* map, Path* path)
{
    if (map == nullptr || !path->Enter(map))
        return nullptr;
    json_object* object = json_object_new_object();
    std::string name;
    for (CDS_Map::Node* n = map->First(); n != nullptr; n = map->Next(n)) {
        const DsMapEntry* e = CDS_Map::EntryOf(n);
        if (MemberName(e->key, &name))
            json_object_object_add(object, name.c_str(), ValueToJson(&e->value, path));
    }
    path->Leave();
    return object;
}

json_object* ListToJson(const CDS_List* list, Path* path)
{
    if (list == nullptr || !path->Enter(list))
        return nullptr;
    json_object* array = json_object_new_array();
    for (int32_t i = 0; i < list->Count(); ++i)
        json_object_array_add(array, ValueToJson(list->GetItem(i), path));
    path->Leave();
    return array;
}

json_object* ArrayToJson(const RefArray* a, Path* path)
{
    if (a == nullptr || !path->Enter(a))
        return a == nullptr ? json_object_new_array() : nullptr;
    json_object* array = json_object_new_array();
    for (int32_t r = 0; r < a->rowCount; ++r)
        for (int32_t c = 0; c < a->rows[r].length; ++c)
            json_object_array_add(array, ValueToJson(&a->rows[r].values[c], path));
    path->Leave();
    return array;
}

json_object* ValueToJson(const RValue* value, Path* path)
{
    if (path->tooDeep)
        return nullptr;  // the tree is dropped whole
    if (value->kind & KIND_MARK_DS_MAP)
        return MapToJson(DsMap_Get(static_cast<int32_t>(value->val)), path);
    if (value->kind & KIND_MARK_DS_LIST)
        return ListToJson(DsList_Get(static_cast<int32_t>(value->val)), path);
    switch (RValue_Kind(*value)) {
    case VALUE_REAL:
        return json_object_new_double(value->val);
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        return json_object_new_string(text != nullptr ? text : "");
    }
    case VALUE_ARRAY:
        return ArrayToJson(value->pRefArray, path);
    case VALUE_PTR: {
        char text[32];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case VALUE_UNDEFINED:
        return json_object_new_object();
    default:
        return nullptr;
    }
}

// ---- Text written straight from the values ----------------------------------
// The same text as the json-c tree printed by Json_WriteText, without building
// the tree: a member name met again keeps its first place and takes the last
// value, as adding to a json-c object does.

void WriteValueText(const RValue* value, Path* path, std::string* out);

void WriteMapText(const CDS_Map* map, Path* path, std::string* out)
{
    if (map == nullptr || !path->Enter(map)) {
        out->append("null");
        return;
    }
    struct Member {
        std::string name;
        const RValue* value;
    };
    std::vector<Member> members;
    members.reserve(static_cast<size_t>(map->Count()));
    // Distinct string keys give distinct names; only numbers (1 and 1.5, or
    // 1 and "1") can give a name twice.
    std::unordered_map<std::string, size_t> placeOf;
    bool numbers = false;
    std::string name;
    for (CDS_Map::Node* n = map->First(); n != nullptr; n = map->Next(n)) {
        const DsMapEntry* e = CDS_Map::EntryOf(n);
        if (!MemberName(e->key, &name))
            continue;
        if (!numbers && RValue_Kind(e->key) != VALUE_STRING) {
            numbers = true;
            for (size_t i = 0; i < members.size(); ++i)
                placeOf.emplace(members[i].name, i);
        }
        if (numbers) {
            auto [at, added] = placeOf.emplace(name, members.size());
            if (!added) {
                members[at->second].value = &e->value;
                continue;
            }
        }
        members.push_back({name, &e->value});
    }
    out->push_back('{');
    for (size_t i = 0; i < members.size(); ++i) {
        out->append(i == 0 ? " " : ", ");
        Json_WriteString(members[i].name.data(), members[i].name.size(), out);
        out->append(": ");
        WriteValueText(members[i].value, path, out);
    }
    out->append(" }");
    path->Leave();
}

// Items of a list or array, "[ a, b ]"; `item(i)` gives item i.
template <typename Item>
void WriteItemsText(int32_t count, Item item, Path* path, std::string* out)
{
    out->push_back('[');
    for (int32_t i = 0; i < count; ++i) {
        out->append(i == 0 ? " " : ", ");
        WriteValueText(item(i), path, out);
    }
    out->append(" ]");
}

void WriteValueText(const RValue* value, Path* path, std::string* out)
{
    if (path->tooDeep)
        return;  // the text is dropped whole
    if (value->kind & KIND_MARK_DS_MAP) {
        WriteMapText(DsMap_Get(static_cast<int32_t>(value->val)), path, out);
        return;
    }
    if (value->kind & KIND_MARK_DS_LIST) {
        const CDS_List* list = DsList_Get(static_cast<int32_t>(value->val));
        if (list == nullptr || !path->Enter(list)) {
            out->append("null");
            return;
        }
        WriteItemsText(list->Count(), [&](int32_t i) { return list->GetItem(i); }, path, out);
        path->Leave();
        return;
    }
    switch (RValue_Kind(*value)) {
    case VALUE_REAL:
        Json_WriteReal(value->val, out);
        return;
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        Json_WriteString(text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0, out);
        return;
    }
    case VALUE_ARRAY: {
        const RefArray* a = value->pRefArray;
        if (a == nullptr) {
            out->append("[ ]");
            return;
        }
        if (!path->Enter(a)) {
            out->append("null");
            return;
        }
        std::vector<const RValue*> items;
        for (int32_t r = 0; r < a->rowCount; ++r)
            for (int32_t c = 0; c < a->rows[r].length; ++c)
                items.push_back(&a->rows[r].values[c]);
        WriteItemsText(static_cast<int32_t>(items.size()), [&](int32_t i) { return items[static_cast<size_t>(i)]; }, path, out);
        path->Leave();
        return;
    }
    case VALUE_PTR: {
        char text[32];
        int n = std::snprintf(text, sizeof text, "%p", value->ptr);
        Json_WriteString(text, n > 0 ? static_cast<size_t>(n) : 0, out);
        return;
    }
    case VALUE_UNDEFINED:
        out->append("{ }");
        return;
    default:
        out->append("null");
        return;
    }
}

}  // namespace

json_object* RValue_ToJson(const RValue* value)
{
    Path path;
    json_object* tree = ValueToJson(value, &path);
    return Finish(tree, path);
}

json_object* DsMap_ToJson(int32_t mapId)
{
    Path path;
    json_object* tree = MapToJson(DsMap_Get(mapId), &path);
    return Finish(tree, path);
}

std::string DsMap_ToJsonText(int32_t mapId, bool* tooDeep)
{
    if (tooDeep != nullptr)
        *tooDeep = false;
    const CDS_Map* map = DsMap_Get(mapId);
    if (map == nullptr)
        return std::string();
    std::string text;
    Path path;
    WriteMapText(map, &path, &text);
    if (!path.tooDeep)
        return text;
    ReportTooDeep();
    if (tooDeep != nullptr)
        *tooDeep = true;
    return std::string();
}

void Json_ToRValue(const json_object* json, RValue* out)
{
    json_object* j = const_cast<json_object*>(json);
    switch (json_object_get_type(j)) {
    case json_type_boolean:
        *out = RValue_Real(json_object_get_boolean(j) ? 1.0 : 0.0);
        break;
    case json_type_double:
    case json_type_int:
        *out = RValue_Real(json_object_get_double(j));
        break;
    case json_type_string:
        *out = RValue_Undefined();
        RValue_InitString(out, json_object_get_string(j));
        break;
    default:
        *out = RValue_Undefined();
        break;
    }
}

namespace {

// The value a member or element becomes; nested containers are new
// containers named by marked reals.
RValue ElementValue(const json_object* json)
{
    RValue v;
    json_object* j = const_cast<json_object*>(json);
    switch (json_object_get_type(j)) {
    case json_type_object:
        v = RValue_Real(Json_ToDsMap(j));
        v.kind |= KIND_MARK_DS_MAP;
        break;
    case json_type_array:
        v = RValue_Real(Json_ToDsList(j));
        v.kind |= KIND_MARK_DS_LIST;
        break;
    default:
        Json_ToRValue(j, &v);
        break;
    }
    return v;
}

}  // namespace

int32_t Json_ToDsMap(const json_object* object)
{
    CDS_Map* map = new CDS_Map();
    int32_t id = g_DsMaps.Add(map);
    json_object_object_foreach(const_cast<json_object*>(object), key, member) {
        if (member == nullptr)
            continue;  // members whose value is null are left out
        RValue k = RValue_Undefined();
        RValue_InitString(&k, key);
        RValue v = ElementValue(member);
        map->Add(&k, &v);
        RValue_Clear(&k);
        RValue_Clear(&v);  // the map holds its own copy
    }
    return id;
}

int32_t Json_ToDsList(const json_object* array)
{
    CDS_List* list = new CDS_List();
    int32_t id = g_DsLists.Add(list);
    json_object* a = const_cast<json_object*>(array);
    size_t n = json_object_array_length(a);
    for (size_t i = 0; i < n; ++i) {
        json_object* element = json_object_array_get_idx(a, i);
        RValue v = element == nullptr ? RValue_Real(0.0) : ElementValue(element);
        list->Add(&v);
        RValue_Clear(&v);
    }
    return id;
}

namespace {

// The parse of a text with at most `depth` levels; `*deeper` tells whether
// it failed for nesting deeper than that.
json_object* ParseToDepth(const std::string& text, int depth, bool* deeper)
{
    *deeper = false;
    json_tokener* tokener = json_tokener_new_ex(depth);
    if (tokener == nullptr)
        return nullptr;
    json_object* parsed = json_tokener_parse_ex(tokener, text.c_str(), -1);
    json_tokener_error error = json_tokener_get_error(tokener);
    if (error != json_tokener_success && parsed != nullptr) {
        json_object_put(parsed);
        parsed = nullptr;
    }
    *deeper = error == json_tokener_error_depth;
    json_tokener_free(tokener);
    return parsed;
}

// Reads as deep as the writer writes (plus json_decode's wrapping object), so
// a saved map loads back; json-c's own default stops at 32 levels. The
// parser's stack takes room for every level it allows, so a text goes to the
// full depth only when a usual one is not enough.
json_object* ParseObject(const std::string& text)
{
    constexpr int kUsualDepth = 64;
    bool deeper = false;
    json_object* parsed = ParseToDepth(text, kUsualDepth, &deeper);
    if (deeper)
        parsed = ParseToDepth(text, static_cast<int>(kMaxDepth) + 2, &deeper);
    if (parsed != nullptr && json_object_get_type(parsed) != json_type_object) {
        json_object_put(parsed);
        return nullptr;
    }
    return parsed;
}

std::string Wrap(const char* before, const std::string& text, const char* after) { return before + text + after; }

}  // namespace

int32_t Json_DecodeText(const char* text)
{
    // plain objects, the usual case, are read without a json-c tree
    int32_t id = -1;
    if (Json_DecodeStrict(text, &id))
        return id;
    std::string current = text != nullptr ? text : "";
    size_t first = 0, last = current.size();
    while (first < current.size() && std::isspace(static_cast<unsigned char>(current[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(current[last - 1])))
        --last;
    bool braces = last > first + 1 && current[first] == '{' && current[last - 1] == '}';
    if (!braces) {
        bool brackets = last > first + 1 && current[first] == '[' && current[last - 1] == ']';
        current = brackets ? Wrap("{ \"default\" : ", current, " }") : Wrap("{ \"default\" : \"", current, "\" }");
    }
    json_object* parsed = ParseObject(current);
    if (parsed == nullptr)
        parsed = ParseObject(Wrap("{ \"default\" : \"", current, "\" }"));
    if (parsed == nullptr)
        return -1;
    id = Json_ToDsMap(parsed);
    json_object_put(parsed);
    return id;
}

int32_t Json_ObjectTextToDsMap(const char* text)
{
    json_object* parsed = ParseObject(text != nullptr ? text : "");
    if (parsed == nullptr)
        return -1;
    int32_t id = Json_ToDsMap(parsed);
    json_object_put(parsed);
    return id;
}
