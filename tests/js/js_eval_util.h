// A small evaluator for the library tables: a line such as
//   [3,1,2].sort().join("-")   or   (255).toString(16)   or   Math.pow(2,-0)
// is read with a tiny subset of the language (literals, globals, members,
// calls, new, unary minus) and run through the runtime's own objects. The
// same line is what node evaluates as the oracle, so each table row is one
// text. Results are shown in one canonical form on both sides.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/error_hook.h"
#include "js/js_array.h"
#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_forin.h"
#include "js/js_object.h"
#include "js_test_util.h"
#include "script/object_base.h"

namespace jseval {

// The default depth stands on this declaration alone, because C++ does not let the definition
// below repeat it.
std::string Show(const RValue& v, int depth = 0);

// Turns a value into the text that both sides of a table are compared by. Strings come out
// JSON-quoted, so the string "1" and the number 1 stay apart. Arrays and objects call Show again
// for each element or member with depth one higher.
inline std::string Show(const RValue& v, int depth)
{
    switch (RValue_Kind(v)) {
    case VALUE_UNSET: return "<unset>";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_NULL: return "null";
    case VALUE_BOOL: return v.val != 0 ? "true" : "false";
    case VALUE_STRING:
        // The stored length bounds the copy, so the text does not depend on a terminator. The null
        // check comes first because pRefString is read only when there is text.
        return jstest::Json(RValue_GetString(&v) != nullptr ? std::string(v.pRefString->text, static_cast<size_t>(v.pRefString->length))
                                                            : std::string());
    case VALUE_OBJECT: break;
    default: {
        double d = JS_NumberOf(v);
        // -0 compares equal to 0, so only the sign bit tells them apart. It needs its own answer
        // here, since the language's number-to-text conversion writes both as "0".
        if (d == 0 && std::signbit(d))
            return "-0";
        RValue s = RValue_Unset();
        JS_ToString(&s, RValue_Real(d));
        std::string t = RValue_GetString(&s);
        JS_Release(&s);
        return t;
    }
    }
    // The null literal is an object value with a null pointer, so this must come before the
    // pointer is used.
    if (v.pObj == nullptr)
        return "null";
    // Objects at depths 0 to 4 are written out and one at depth 5 becomes "...". This also ends
    // the recursion for an array that holds itself. Plain values were answered by the switch and
    // are shown at any depth.
    if (depth > 4)
        return "...";
    QVObjectBase* o = v.pObj;
    if (JS_IsCallableObject(o))
        return "function";
    if (JS_HasClass(o, "Array")) {
        QVObjectBase* store = JS_ElementStore(o);
        std::string out = "[";
        for (int32_t i = 0; store != nullptr && i < store->slotCount; ++i) {
            if (i > 0)
                out += ",";
            // An unset slot is a hole and differs from a stored undefined: [1,,3] shows as
            // [1,<hole>,3], while [1,undefined,3] shows the word undefined.
            out += RValue_Kind(store->slots[i]) == VALUE_UNSET ? "<hole>" : Show(store->slots[i], depth + 1);
        }
        return out + "]";
    }
    std::string out = "{";
    ForInIterator it;
    it.Init(o, 1);
    std::string name;
    bool first = true;
    while (it.Next(&name)) {
        RValue m = RValue_Unset();
        JS_Get(o, &m, name.c_str());
        out += (first ? "" : ",") + name + ":" + Show(m, depth + 1);
        first = false;
        JS_Release(&m);
    }
    return out + "}";
}

/// The result of a line: the shown value, or "throw:Name:message" when the
/// runtime raised an exception (no handler runs here: the throw is
/// reported and the thrown value kept).
class Evaluator {
public:
    // Parses and evaluates in a single pass: there is no syntax tree, so calls run while the text
    // is still being read. A parse failure is reported ahead of a thrown error, and its position
    // is where reading stopped.
    std::string Run(const std::string& line)
    {
        m_text = line;
        m_pos = 0;
        m_failed = false;
        // Clears what an earlier line left behind. Otherwise its thrown value would make Postfix
        // stop at once and would be reported as this line's result.
        JS_ExceptionReset();
        jstest::Errors().clear();
        RValue v = Expression();
        std::string shown;
        if (m_failed) {
            shown = "parse error at " + std::to_string(m_pos);
        } else if (JS_IsObject(JS_ThrownValue())) {
            RValue name = RValue_Unset(), message = RValue_Unset();
            JS_Get(JS_ThrownValue().pObj, &name, "name");
            JS_Get(JS_ThrownValue().pObj, &message, "message");
            // Gives, for example, "throw:RangeError:Invalid array length". A name or message
            // without text leaves its part empty, as std::string must not be built from a null
            // pointer.
            shown = "throw:" + std::string(RValue_GetString(&name) ? RValue_GetString(&name) : "") + ":" +
                    (RValue_GetString(&message) ? RValue_GetString(&message) : "");
            JS_Release(&name);
            JS_Release(&message);
        } else {
            shown = Show(v);
        }
        JS_Release(&v);
        // The reset waits until the name and message have been read from the thrown value.
        JS_ExceptionReset();
        return shown;
    }

private:
    // Also true after a parse failure, so one test stops evaluation for either reason.
    bool Thrown() const { return JS_IsObject(JS_ThrownValue()) || m_failed; }
    void Skip()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
    }
    // Moves on only when the character matches, apart from skipping blanks, so callers can try one
    // alternative after another at the same place.
    bool Eat(char c)
    {
        Skip();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Returns an empty string when no name starts here, which Primary treats as a parse error. A
    // leading digit is accepted, and object literals rely on that for keys such as 0 in
    // {length:2,0:'a'}.
    std::string Ident()
    {
        Skip();
        size_t start = m_pos;
        while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_' || m_text[m_pos] == '$'))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }
    // Records the failure and hands back a harmless value, so a parsing method can return it
    // directly. The flag stays set until the next Run and ends the loops in List and Postfix.
    RValue Fail()
    {
        m_failed = true;
        return RValue_Undefined();
    }

    // Arguments up to ')', with holes allowed in array literals only.
    std::vector<RValue> List(char close, bool holes)
    {
        std::vector<RValue> values;
        if (Eat(close))
            return values;
        while (!m_failed) {
            Skip();
            // For [1,,3] the second pass finds a comma where an element should start, so an unset
            // value is stored and the list has three entries. In call arguments the same text goes
            // to Expression and fails there.
            if (holes && m_pos < m_text.size() && (m_text[m_pos] == ',' || m_text[m_pos] == close))
                values.push_back(RValue_Unset());
            else
                values.push_back(Expression());
            if (Eat(close))
                break;
            if (!Eat(','))
                Fail();
        }
        return values;
    }
    // The values from List belong to its caller, which releases them here once the call or the
    // array construction is done.
    static void ReleaseAll(std::vector<RValue>* values)
    {
        for (RValue& v : *values)
            JS_Release(&v);
    }

    // Receiver, function and arguments stay the caller's to release; the result becomes the
    // caller's too. A string receiver takes its own path before any conversion to an object. Other
    // primitives are wrapped first, and an undefined receiver is passed as a null self.
    RValue Call(const RValue& receiver, const RValue& function, std::vector<RValue>* args)
    {
        RValue result = RValue_Undefined();
        if (RValue_Kind(receiver) == VALUE_STRING && JS_IsObject(function)) {
            // as compiled code calls a method of a string value
            JS_CallOnText(receiver, &result, function.pObj, static_cast<int32_t>(args->size()), args->data());
            return result;
        }
        RValue self = RValue_Unset();
        if (JS_IsObject(receiver))
            JS_CopyValue(&self, receiver);
        else if (RValue_Kind(receiver) != VALUE_UNDEFINED)
            F_JS_ToObject(&self, receiver);
        if (!JS_IsObject(function))
            JS_ThrowTypeError("not a function");
        else
            JS_CallFunction(JS_IsObject(self) ? self.pObj : nullptr, &result, function.pObj,
                            static_cast<int32_t>(args->size()), args->data());
        JS_Release(&self);
        return result;
    }

    // Converts the base to an object first, so that (255).toString is found through the number's
    // wrapper. The wrapper is released here, and the caller owns the returned value.
    RValue Member(const RValue& base, const std::string& name)
    {
        RValue object = RValue_Unset(), out = RValue_Undefined();
        if (F_JS_ToObject(&object, base) == JS_DONE && JS_IsObject(object)) {
            JS_Get(object.pObj, &out, name.c_str());
            // A member that does not exist reads as undefined in the language, and an unset value
            // would otherwise be shown as "<unset>".
            if (RValue_Kind(out) == VALUE_UNSET)
                out = RValue_Undefined();
        }
        JS_Release(&object);
        return out;
    }

    // Takes over v and replaces it with the result of each step. In [3,1,2].sort().join("-") v is
    // first the array, then what sort returned, then the text 1-2-3. The loop stops at a throw, so
    // later steps do not run on a failed result.
    RValue Postfix(RValue v)
    {
        while (!m_failed && !Thrown()) {
            if (Eat('.')) {
                std::string name = Ident();
                RValue m = Member(v, name);
                if (Eat('(')) {
                    std::vector<RValue> args = List(')', false);
                    // The call gets v itself and not the wrapper Member made, so Call can still
                    // see a string receiver. v is released only afterwards.
                    RValue r = Call(v, m, &args);
                    ReleaseAll(&args);
                    JS_Release(&m);
                    JS_Release(&v);
                    v = r;
                } else {
                    JS_Release(&v);
                    v = m;
                }
            } else if (Eat('[')) {
                RValue key = Expression();
                RValue text = RValue_Unset();
                // Member looks up by name, so the key becomes text first: a[1] reads the member
                // "1".
                JS_ToString(&text, key);
                RValue m = Member(v, RValue_GetString(&text));
                JS_Release(&text);
                JS_Release(&key);
                JS_Release(&v);
                v = m;
                if (!Eat(']'))
                    return Fail();
            } else {
                break;
            }
        }
        return v;
    }

    RValue Primary()
    {
        Skip();
        if (m_pos >= m_text.size())
            return Fail();
        char c = m_text[m_pos];
        if (c == '(') {
            ++m_pos;
            RValue v = Expression();
            if (!Eat(')'))
                return Fail();
            return v;
        }
        if (c == '"' || c == '\'') {
            std::string s;
            for (++m_pos; m_pos < m_text.size() && m_text[m_pos] != c; ++m_pos) {
                char ch = m_text[m_pos];
                if (ch == '\\' && m_pos + 1 < m_text.size()) {
                    char e = m_text[++m_pos];
                    if (e == 'n') ch = '\n';
                    else if (e == 't') ch = '\t';
                    else if (e == 'v') ch = '\v';
                    else if (e == 'u') {
                        // m_pos stands on the u here. Adding 4 leaves it on the last hex digit,
                        // and the loop's own increment then moves past it.
                        unsigned code = std::strtoul(m_text.substr(m_pos + 1, 4).c_str(), nullptr, 16);
                        m_pos += 4;
                        s += JsUnitText(code);
                        continue;
                    } else ch = e;
                }
                s += ch;
            }
            ++m_pos;
            return RValue_String(s.c_str());
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            char* end = nullptr;
            // strtod takes the longest number it can, so 1e10 is read whole, and its end pointer
            // gives the next position. NaN and Infinity do not start with a digit and are matched
            // as names below.
            double d = std::strtod(m_text.c_str() + m_pos, &end);
            m_pos = static_cast<size_t>(end - m_text.c_str());
            return RValue_Real(d);
        }
        if (c == '[') {
            ++m_pos;
            std::vector<RValue> values = List(']', true);
            QVObjectBase* a = JS_NewArrayOf(static_cast<int32_t>(values.size()), values.data());
            ReleaseAll(&values);
            return JS_ObjectValue(a);
        }
        if (c == '{') {
            ++m_pos;
            QVObjectBase* o = JS_NewObject();
            if (!Eat('}')) {
                do {
                    std::string name = Ident();
                    if (!Eat(':'))
                        return Fail();
                    RValue v = Expression();
                    JS_Put(o, v, name.c_str(), false);
                    JS_Release(&v);
                } while (Eat(','));
                if (!Eat('}'))
                    return Fail();
            }
            return JS_ObjectValue(o);
        }
        std::string name = Ident();
        if (name.empty())
            return Fail();
        if (name == "undefined") return RValue_Undefined();
        if (name == "null") return JS_ObjectValue(nullptr);
        if (name == "true") return RValue_Bool(true);
        if (name == "false") return RValue_Bool(false);
        if (name == "NaN") return RValue_Real(NAN);
        if (name == "Infinity") return RValue_Real(INFINITY);
        if (name == "new") {
            // The constructor's dotted name is followed here and not through Postfix, which would
            // take the parenthesis as an ordinary call. The argument list may be left out.
            RValue f = Member(JS_ObjectValue(g_GlobalObject), Ident());
            while (Eat('.')) {
                RValue m = Member(f, Ident());
                JS_Release(&f);
                f = m;
            }
            std::vector<RValue> args;
            if (Eat('('))
                args = List(')', false);
            RValue result = RValue_Undefined();
            // Construction goes through the function's internal [[Construct]] member, which must
            // hold a native function pointer. Anything else raises a TypeError.
            RValue* construct = JS_IsObject(f) ? JS_InternalFind(f.pObj, "[[Construct]]") : nullptr;
            if (construct != nullptr && RValue_Kind(*construct) == VALUE_PTR)
                reinterpret_cast<JSNative>(construct->ptr)(&result, JS_AsInstance(f.pObj), nullptr,
                                                          static_cast<int>(args.size()), args.data());
            else
                JS_ThrowTypeError("not a constructor");
            ReleaseAll(&args);
            JS_Release(&f);
            return result;
        }
        RValue global = JS_ObjectValue(g_GlobalObject);
        RValue v = Member(global, name);
        if (Eat('(')) {
            std::vector<RValue> args = List(')', false);
            RValue r = Call(global, v, &args);
            ReleaseAll(&args);
            JS_Release(&v);
            return r;
        }
        return v;
    }

    static std::string JsUnitText(unsigned code)
    {
        std::string out;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return out;
    }

    // The minus applies to everything after it, members and calls included, as Postfix runs inside
    // the nested call.
    RValue Expression()
    {
        if (Eat('-')) {
            RValue v = Expression();
            RValue n = RValue_Real(0);
            JS_ToNumber(&n, v);
            JS_Release(&v);
            // Negating keeps the sign of zero, so -0 in a line really passes negative zero; 0 - 0
            // would give plain 0.
            return RValue_Real(-n.val);
        }
        return Postfix(Primary());
    }

    std::string m_text;
    // Index of the next unread character in m_text.
    size_t m_pos = 0;
    bool m_failed = false;
};

}  // namespace jseval

namespace jseval {

// A missing argument counts as NaN, the number the language makes of undefined.
inline double ArgNumber(int argc, RValue* args, int i)
{
    RValue n = RValue_Real(NAN);
    if (i < argc)
        JS_ToNumber(&n, args[i]);
    return n.val;
}
inline void NativeAdd(RValue* r, CInstance*, CInstance*, int argc, RValue* args)
{
    *r = RValue_Real(ArgNumber(argc, args, 0) + ArgNumber(argc, args, 1));
}
// Second minus first sorts downwards: for 1 and 3 the answer is 2, which is positive, so 3 goes
// before 1.
inline void NativeDesc(RValue* r, CInstance*, CInstance*, int argc, RValue* args)
{
    *r = RValue_Real(ArgNumber(argc, args, 1) - ArgNumber(argc, args, 0));
}
inline void NativeIsOdd(RValue* r, CInstance*, CInstance*, int argc, RValue* args)
{
    *r = RValue_Bool(std::fmod(ArgNumber(argc, args, 0), 2) == 1);
}
inline void NativeTwice(RValue* r, CInstance*, CInstance*, int argc, RValue* args)
{
    *r = RValue_Real(2 * ArgNumber(argc, args, 0));
}
// Ignores its arguments. Cut to an integer, 0.5 would be 0, so as a comparator it shows whether
// the sign of a fraction counts.
inline void NativeHalf(RValue* r, CInstance*, CInstance*, int, RValue*) { *r = RValue_Real(0.5); }
inline void NativeGlobalObject(RValue* r, CInstance*, CInstance*, int, RValue*) { *r = JS_ObjectValue(g_GlobalObject); }

/// A started library with the table callbacks as globals; Expect runs a
/// table of lines against node's answers or against written answers.
class Library : public jstest::Runtime {
protected:
    void SetUp() override
    {
        // Must run first, since it creates the global object that the callbacks are stored on.
        jstest::Runtime::SetUp();
        const struct { const char* name; JSNative f; } kNatives[] = {
            {"add", NativeAdd}, {"desc", NativeDesc}, {"isOdd", NativeIsOdd}, {"twice", NativeTwice}, {"half", NativeHalf},
        };
        for (const auto& n : kNatives)
            JS_SetMember(g_GlobalObject, n.name, JS_ObjectValue(JS_NewBuiltinFunction(n.f, 2, false)), 6);
        // "opaque": an object with no primitive value (valueOf and toString give objects)
        QVObjectBase* opaque = JS_NewObject();
        for (const char* name : {"valueOf", "toString"})
            JS_SetMember(opaque, name, JS_ObjectValue(JS_NewBuiltinFunction(NativeGlobalObject, 0, false)), 6);
        JS_SetMember(g_GlobalObject, "opaque", JS_ObjectValue(opaque), 6);
    }
    // Each line gets a new Evaluator, yet lines of one test share the global object, so a later
    // line sees what an earlier one changed there.
    std::string Eval(const std::string& line) { return Evaluator().Run(line); }
    /// Every line gives node's answer.
    void ExpectNode(const std::vector<std::string>& lines)
    {
        if (!jstest::NodeAvailable())
            GTEST_SKIP() << "node is not installed";
        std::vector<std::string> answers = jstest::Oracle("eval", lines);
        // Answers are paired with lines by index, so a different count has to end the check before
        // the loop reads past the end.
        ASSERT_EQ(answers.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(Eval(lines[i]), answers[i]) << lines[i];
    }
    // The answer is written in Show's form, so a string result includes its quotes, as in
    // "\"a+b\"".
    struct Row {
        const char* line;
        const char* answer;
    };
    // Needs no node, so it suits answers where the runtime differs from the language.
    void ExpectRows(const std::vector<Row>& rows)
    {
        for (const Row& r : rows)
            EXPECT_EQ(Eval(r.line), r.answer) << r.line;
    }
};

}  // namespace jseval
