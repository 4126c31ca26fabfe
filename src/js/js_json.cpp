// The JSON object: parse through json-c and stringify of own enumerable members.
#include "js/js_json.h"

#include <cstdio>
#include <string>

#include <json-c/json.h>

#include "core/json/json_convert.h"
#include "core/json/json_text.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_forin.h"
#include "js/js_json_text.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "script/builtin_args.h"

namespace {

// A new plain object of the json-c object's members, in their order.
QVObjectBase* ObjectOf(json_object* json)
{
    QVObjectBase* o = JS_NewObject();
    json_object_object_foreach(json, name, member)
    {
        if (member == nullptr || JS_IsInternalName(name))
            continue;  // null members are dropped; no text names an internal entry
        RValue v = RValue_Undefined();
        switch (json_object_get_type(member)) {
        case json_type_boolean: v = RValue_Real(json_object_get_boolean(member) ? 1 : 0); break;
        case json_type_double:
        case json_type_int: v = RValue_Real(json_object_get_double(member)); break;
        case json_type_string:
            // the text read in the form of a property name (JsonTokenerText)
            v = JS_PropertyNameText(json_object_get_string(member), static_cast<size_t>(json_object_get_string_len(member)));
            break;
        case json_type_object: v = JS_ObjectValue(ObjectOf(member)); break;
        case json_type_array: v = RValue_Real(0); break;
        default: continue;
        }
        JS_SetMember(o, name, v, JS_ATTR_DEFAULT);  // the name is already a property name
        JS_Release(&v);
    }
    return o;
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void Parse(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string text;
    int status = JS_ToText(*BuiltinReader<1>(argc, args).V(0), &text);
    if (status == JS_FAILED)
        JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
    if (status != JS_DONE)
        return;
    json_tokener* tokener = json_tokener_new();
    if (tokener == nullptr) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    const JsonTokenerText read(text);
    const std::string& json = read.Text();
    json_object* tree = json_tokener_parse_ex(tokener, json.c_str(), static_cast<int>(json.size()));
    json_tokener_error error = json_tokener_get_error(tokener);
    size_t end = json_tokener_get_parse_end(tokener);
    json_tokener_free(tokener);
    size_t rest = end;
    while (rest < json.size() && IsJsonSpace(json[rest]))
        ++rest;
    // Nesting past the tokener's depth limit and a top level that is not an
    // object are plain parse errors.
    if (error != json_tokener_error_depth && rest < json.size()) {
        char message[96];
        std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %zu of input",
                      read.GivenOffset(end));
        JS_ThrowSyntaxError(message);
    } else if (error != json_tokener_success || tree == nullptr || !json_object_is_type(tree, json_type_object)) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
    } else {
        JS_SetResult(result, JS_ObjectValue(ObjectOf(tree)));
    }
    json_object_put(tree);
}

void Stringify(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    if (argc == 0 || !JS_IsObject(*a.V(0))) {
        JS_SetResult(result, RValue_Undefined());
        return;
    }
    QVObjectBase* o = a.V(0)->pObj;
    // the runtime's object text, each name written as the text it stands for
    std::string text = "{";
    ForInIterator names;
    names.Init(o, 1);
    std::string name;
    while (names.Next(&name)) {
        RValue v = RValue_Unset();
        JS_GetProperty(o, &v, name.c_str());
        // a text is written whole, the unit 0 inside escaped
        json_object* member = RValue_Kind(v) == VALUE_STRING && v.pRefString != nullptr
                                  ? json_object_new_string_len(v.pRefString->text, static_cast<int>(v.pRefString->length))
                                  : RValue_ToJson(&v);
        JS_Release(&v);
        RValue key = JS_PropertyNameText(name.c_str(), name.size());
        text += text.size() > 1 ? ", " : " ";
        if (key.pRefString != nullptr)
            Json_WriteString(key.pRefString->text, static_cast<size_t>(key.pRefString->length), &text);
        JS_Release(&key);
        text += ": ";
        Json_WriteText(member, &text);
        json_object_put(member);
    }
    text += " }";
    if (JS_TextLengthOk(text.size()))
        JS_SetResultText(result, text);
}

}  // namespace

void JS_InitJSON(QVObjectBase* global)
{
    QVObjectBase* json = JS_NewObject();
    JS_AddMethod(json, "parse", Parse, 0);
    JS_AddMethod(json, "stringify", Stringify, 0);
    JS_SetMember(global, "JSON", JS_ObjectValue(json), 0);
}
