// Harness behind vm_test_util.h.
#include "vm_test_util.h"

#include <cstring>

#include "core/error_hook.h"
#include "core/hook_table.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace vmtest {

// Filled by the two recording hooks below and replaced whole by ResetErrors, so a reference from
// Errors() stays valid while its contents start afresh.
static Captured s_errors;
// Owns the bytecode of the scripts made by AddScript; their CCode gets only a raw pointer, so a
// buffer has to outlive its script.
static std::vector<std::unique_ptr<VMBuffer>> s_scriptBuffers;

Captured& Errors() { return s_errors; }

// Takes the place of the hook that ends the process, so a test can go on and inspect the failure.
// Both lists grow together: messages[i] belongs to exitCodes[i].
static void RecordExit(int code)
{
    s_errors.exitCodes.push_back(code);
    s_errors.messages.push_back(g_ErrorState.lastCompileError);
}
static void RecordOutput(const char* line) { s_errors.output.push_back(line); }

void ResetErrors()
{
    s_errors = Captured{};
    Error_ResetState();
    g_ErrorState.headless = true;
    Hooks_Set(g_FatalExitHooks, &FatalExitHooks::endProcess, RecordExit, "script");
    ErrorEventHooks hooks{};
    hooks.output = RecordOutput;
    Hooks_Install(Error_EventHooks(), hooks, "world");
    Error_InstallBuiltinHandler();
}

const AsmResolver* Resolver()
{
    // Built once, but the lambda looks each name up when asked, so built-ins registered later are
    // still found. An unknown name gives -1.
    static AsmResolver r = [] {
        AsmResolver a;
        a.functionIndex = [](const std::string& name) {
            int32_t index = -1;
            return Function_Find(name.c_str(), &index) ? index : -1;
        };
        return a;
    }();
    return &r;
}

static VMBuffer* MakeBuffer(const AsmProgram& program)
{
    auto* b = new VMBuffer;
    // The four spare bytes keep the allocation from being empty for an empty program; size below
    // leaves them out.
    auto* data = new uint8_t[program.code.size() + 4];
    if (!program.code.empty())
        std::memcpy(data, program.code.data(), program.code.size());
    b->data = data;
    b->ownsData = true;
    b->size = static_cast<int32_t>(program.code.size());
    return b;
}

Program::Program(const std::string& text, const char* name)
{
    std::string error;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
    // cannot be used in a constructor.
    bool ok = Asm_Assemble(text, &program_, &error, Resolver());
    EXPECT_TRUE(ok) << error;
    // These pointers borrow the text of program_.strings, which must stay unchanged as long as the
    // program can run.
    for (const std::string& s : program_.strings)
        strings_.push_back(s.c_str());
    buffer_.reset(MakeBuffer(program_));
    code_ = std::make_unique<CCode>(name, buffer_.get());
}

RValue Program::RunFor(CInstance* self, int32_t argc, RValue* args)
{
    // Set again on each run, because a test may hold several programs, each with its own strings.
    VM_SetPackageStrings(strings_.data(), static_cast<int32_t>(strings_.size()));
    // A run that stores no result therefore returns real 0.
    RValue result = RValue_Real(0.0);
    VM_Execute(code_.get(), self, nullptr, &result, nullptr, argc, args, 0, nullptr);
    return result;
}

int32_t AddScript(const std::string& name, const std::string& text)
{
    AsmProgram program;
    std::string error;
    EXPECT_TRUE(Asm_Assemble(text, &program, &error, Resolver())) << error;
    s_scriptBuffers.emplace_back(MakeBuffer(program));
    auto* script = new CScript(nullptr);
    // Holding each string by pointer keeps its address fixed when the vector grows. Names are not
    // dropped by ClearScripts.
    static std::vector<std::unique_ptr<std::string>> names;
    names.push_back(std::make_unique<std::string>(name));
    script->name = names.back()->c_str();
    script->code = new CCode(script->name, s_scriptBuffers.back().get());
    return Script_Add(script);
}

void ClearScripts()
{
    // Scripts go first, since their code still points into the buffers.
    Script_DeleteAll();
    s_scriptBuffers.clear();
}

static void Sum(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double total = 0;
    for (int i = 0; i < argc; ++i)
        total += RValue_ToReal(&args[i]);
    *result = RValue_Real(total);
}
static void Nothing(RValue*, CInstance*, CInstance*, int, RValue*) {}
// Reports the VM's current argument count, not the argc of this call.
static void Argc(RValue* result, CInstance*, CInstance*, int, RValue*) { *result = RValue_Real(g_VMArgCount); }
static void Arg(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Asking for argument 1 when g_VMArgCount is 1 fails the range test and gives undefined.
    int32_t n = BuiltinReader<1>(argc, args).I(0);
    RValue v = n >= 0 && n < g_VMArgCount ? VM_ArgumentGet(n) : RValue_Undefined();
    RValue_Copy(result, &v);
}
// The count includes the reference held by the argument itself: 1 for a string made for the call,
// 2 for one a global also holds. Anything but a string gives -1.
static void Refs(RValue* result, CInstance*, CInstance*, int, RValue* args)
{
    *result = RValue_Real(RValue_Kind(args[0]) == VALUE_STRING && args[0].pRefString != nullptr
                              ? args[0].pRefString->refCount : -1);
}
static void Int(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    *result = RValue_Real(BuiltinReader<1>(argc, args).I(0));
}
static void Room(RValue* result, CInstance*, CInstance*, int, RValue* args)
{
    // One unit is kept for the terminator: capacity 16 with length 4 leaves 11. A capacity of 0
    // counts as no room.
    const RefString* s = RValue_Kind(args[0]) == VALUE_STRING ? args[0].pRefString : nullptr;
    *result = RValue_Real(s != nullptr && s->capacity > 0 ? s->capacity - s->length - 1 : 0);
}
static void LocalOverflow(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    // Here -1 means there are no locals to ask, as distinct from an overflow count of 0.
    QVObjectBase* locals = g_VMState.exec != nullptr ? g_VMState.exec->locals : nullptr;
    *result = RValue_Real(locals != nullptr ? locals->OverflowCount() : -1);
}

static std::vector<std::string> s_codeNames;
// ResetErrors leaves this list alone; a test that needs it empty clears it through the reference.
std::vector<std::string>& CodeNamesSeen() { return s_codeNames; }
static void CodeName(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    s_codeNames.push_back(g_VMState.exec != nullptr ? g_VMState.exec->codeName : "");
    *result = RValue_Real(0);
}

void RegisterTestBuiltins()
{
    int32_t index;
    // One name stands for the whole set, so every fixture can call this in SetUp without adding
    // duplicates.
    if (Function_Find("vmtest_sum", &index))
        return;
    Function_Add("vmtest_sum", Sum, -1, 0);
    Function_Add("vmtest_nothing", Nothing, 0, 0);
    Function_Add("vmtest_argc", Argc, 0, 0);
    Function_Add("vmtest_arg", Arg, 1, 0);
    Function_Add("vmtest_refs", Refs, 1, 0);
    Function_Add("vmtest_int", Int, 1, 0);
    Function_Add("vmtest_local_overflow", LocalOverflow, 0, 0);
    Function_Add("vmtest_room", Room, 1, 0);
    Function_Add("vmtest_code_name", CodeName, 0, 0);
}

std::string Text(const RValue& v)
{
    // A value that is not a string reads as "", the same as an empty string.
    const char* t = RValue_Kind(v) == VALUE_STRING ? RValue_GetString(&v) : nullptr;
    return t != nullptr ? t : "";
}

}  // namespace vmtest
