// Helpers behind ops_test_util.h.
#include "ops_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "script/builtin_args.h"

namespace opstest {

static void MakeValue(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    std::string kind = a.S(0);
    double n = a.R(1);
    if (kind == "int32")
        *result = RValue_Int32(static_cast<int32_t>(n));
    else if (kind == "ptr")
        *result = RValue_Ptr(reinterpret_cast<void*>(0x1000));
    else if (kind == "undefined")
        *result = RValue_Undefined();
    else if (kind == "array") {
        RValue one = RValue_Real(n);
        result->v64 = 0;
        result->flags = 0;
        result->kind = VALUE_ARRAY;
        result->pRefArray = RefArray_Create(result);
        RValue_ArraySet(result, &one, 0);
    } else if (kind == "vec3") {
        result->v64 = 0;
        result->flags = 0;
        result->kind = VALUE_VEC3;
    } else if (kind == "bool")
        *result = RValue_Bool(n != 0);
    else
        *result = RValue_Real(n);
}

void RegisterValueBuiltin()
{
    int32_t index;
    if (!Function_Find("vmtest_value", &index))
        Function_Add("vmtest_value", MakeValue, 2, 0);
}

static std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string Push(const Item& item)
{
    if (item.type == "s")
        return "push.s " + Quote(item.text) + "\n";
    if (item.type != "v")
        return "push." + item.type + " " + item.text + "\n";
    if (item.kind == "real")
        return "push.d " + item.text + "\nconv.d.v\n";
    if (item.kind == "int64")
        return "push.l " + item.text + "\nconv.l.v\n";
    if (item.kind == "string")
        return "push.s " + Quote(item.text) + "\nconv.s.v\n";
    // int32, bool, ptr, undefined, array through the value builtin.
    return "push.d " + (item.text.empty() ? std::string("0") : item.text) + "\nconv.d.v\npush.s " + Quote(item.kind)
           + "\nconv.s.v\ncall.i vmtest_value 2\n";
}

static std::string Finish(const std::string& resultType)
{
    if (resultType == "v")
        return "ret.v\n";
    return "conv." + resultType + ".v\nret.v\n";
}

RValue RunBinary(const std::string& op, const Item& left, const Item& right, const std::string& resultType,
                 const std::string& extra)
{
    RegisterValueBuiltin();
    std::string code = Push(left) + Push(right) + op + "." + right.type + "." + left.type + " " + extra + "\n"
                       + Finish(resultType);
    vmtest::Program p(code);
    return p.Run();
}

RValue RunUnary(const std::string& mnemonic, const Item& item, const std::string& resultType)
{
    RegisterValueBuiltin();
    vmtest::Program p(Push(item) + mnemonic + "\n" + Finish(resultType));
    return p.Run();
}

std::string FirstError(const std::string& op, const Item& left, const Item& right)
{
    vmtest::ResetErrors();
    RunBinary(op, left, right, "v");
    return vmtest::Errors().messages.empty() ? std::string() : vmtest::Errors().messages[0];
}

std::vector<std::string> Python(const std::string& script, const std::string& input)
{
    char scriptPath[] = "/tmp/kinet_oracle_XXXXXX";
    int fd = mkstemp(scriptPath);
    if (fd < 0)
        return {};
    close(fd);
    std::string inputPath = std::string(scriptPath) + ".in";
    std::ofstream(scriptPath) << script;
    std::ofstream(inputPath) << input;
    std::string command = "python3 " + std::string(scriptPath) + " < " + inputPath;
    std::vector<std::string> lines;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            std::string line = buffer;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
        pclose(pipe);
    }
    std::remove(scriptPath);
    std::remove(inputPath.c_str());
    return lines;
}

}  // namespace opstest
