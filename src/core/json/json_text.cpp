// Writer of the runtime's JSON text form over a json-c tree.
#include "core/json/json_text.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include <json-c/json.h>

// Turns a json-c tree into text by walking it depth first and appending each piece to one string
// owned by the caller, which is never cleared here. Json_WriteText picks the form by node type,
// calls itself for members and elements, and leaves strings, member names and reals to the two
// writers above it. Json_ToText starts the walk with an empty string. An object holding the array
// 1, 2.5 under the name a becomes { "a": [ 1, 2.500000 ] }.
void Json_WriteString(const char* text, size_t length, std::string* out)
{
    static const char kHex[] = "0123456789abcdef";
    out->push_back('"');
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\b': out->append("\\b"); break;
        case '\t': out->append("\\t"); break;
        case '\n': out->append("\\n"); break;
        case '\r': out->append("\\r"); break;
        case '"': out->append("\\\""); break;
        case '/': out->append("\\/"); break;
        case '\\': out->append("\\\\"); break;
        default:
            if (c < 0x20) {
                out->append("\\u00");
                out->push_back(kHex[c >> 4]);
                out->push_back(kHex[c & 15]);
            } else {
                // Bytes from 0x80 up also pass unchanged, so UTF-8 sequences stay whole.
                out->push_back(static_cast<char>(c));
            }
        }
    }
    out->push_back('"');
}

void Json_WriteReal(double d, std::string* out)
{
    // Non-finite values have no "%lf" form a JSON reader accepts; they are
    // written the way json-c writes them.
    if (std::isnan(d)) {
        out->append("NaN");
        return;
    }
    if (std::isinf(d)) {
        out->append(d < 0 ? "-Infinity" : "Infinity");
        return;
    }
    // The "%lf" text (six decimals, exactly rounded) in one formatter call;
    // the largest double has 309 digits before the point.
    char text[400];
    // Sign, 309 digits, point and six decimals make 317 characters at most, so the buffer cannot
    // run out.
    std::to_chars_result r = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed, 6);
    out->append(text, static_cast<size_t>(r.ptr - text));
}

void Json_WriteText(const json_object* value, std::string* out)
{
    json_object* v = const_cast<json_object*>(value);
    // A null pointer has the type json_type_null in json-c, so it needs no check of its own.
    switch (json_object_get_type(v)) {
    case json_type_null:
        out->append("null");
        break;
    case json_type_boolean:
        out->append(json_object_get_boolean(v) ? "true" : "false");
        break;
    case json_type_double:
        Json_WriteReal(json_object_get_double(v), out);
        break;
    case json_type_int: {
        char text[32];
        std::snprintf(text, sizeof text, "%" PRId64, json_object_get_int64(v));
        out->append(text);
        break;
    }
    case json_type_string:
        Json_WriteString(json_object_get_string(v), static_cast<size_t>(json_object_get_string_len(v)), out);
        break;
    case json_type_object: {
        out->push_back('{');
        bool first = true;
        json_object_object_foreach(v, key, member) {
            if (!first)
                out->push_back(',');
            first = false;
            out->push_back(' ');
            Json_WriteString(key, std::char_traits<char>::length(key), out);
            out->append(": ");
            Json_WriteText(member, out);
        }
        // The blank belongs to the closing brace, so an empty object reads { }.
        out->append(" }");
        break;
    }
    case json_type_array: {
        out->push_back('[');
        size_t n = json_object_array_length(v);
        for (size_t i = 0; i < n; ++i) {
            out->append(i == 0 ? " " : ", ");
            Json_WriteText(json_object_array_get_idx(v, i), out);
        }
        out->append(" ]");
        break;
    }
    }
}

std::string Json_ToText(const json_object* value)
{
    std::string out;
    Json_WriteText(value, &out);
    return out;
}
