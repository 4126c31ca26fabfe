// Extension packages of the EXTN chunk: files, functions, initialisation and finalisation.
#include "input/host/extension.h"

#include <cstdlib>
#include <memory>

#include "core/byte_view.h"
#include "core/crt_random.h"
#include "input/host/dll_call.h"
#include "script/constants.h"
#include "script/error_report.h"
#include "script/script.h"

namespace {

// Ids index tables sized by the largest one: a package asking for more is
// refused at load rather than allocated.
constexpr int32_t EXTENSION_MAX_ID = 1 << 20;
// These codes fill s_dispatch. A file that is neither a library nor a script file gets -1 there
// instead, which Extension_Call refuses in its default case.
constexpr int32_t DISPATCH_DLL = 0;
constexpr int32_t DISPATCH_SCRIPT = 2;

// Owned here; the process-lifetime list frees them when it goes.
std::vector<std::unique_ptr<CExtensionPackage>> s_packages;
// Highest function id found by Extension_Prepare, or -1. The three tables below then hold s_maxId
// + 1 entries each, so one test of an id against it is the bounds check for all of them.
int32_t s_maxId = -1;
// Index returned by DLL_Define for each function id; it stays -1 for ids that are not library
// functions and for definitions that failed.
std::vector<int32_t> s_dllIndex;
std::vector<int32_t> s_dispatch;
// Points into the function vectors held by s_packages, so those vectors must not grow or be freed
// while this table is in use.
std::vector<CExtensionFunction*> s_functions;
ExtensionHostHooks s_host;

void FreeTables()
{
    s_maxId = -1;
    s_dllIndex.clear();
    s_dispatch.clear();
    s_functions.clear();
}

bool Fail(std::string* error, const char* text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

// A record of `fields` words followed by `count` offsets must lie inside the
// package.
bool ReadList(ByteReader& r, uint64_t at, uint32_t fields, uint32_t* count)
{
    *count = r.U32(at + 4ull * (fields - 1));
    // The count is the last fixed word: a file record of 5 words with 3 functions needs 20 + 12 =
    // 32 bytes. The sum is made in 64 bits, so a huge count cannot wrap to a small size. Callers
    // rely on this check before they reserve or resize by the count.
    return r.ok && r.view.Has(at, 4ull * fields + 4ull * *count);
}

// Reads six words and then the argument kinds, which are plain values here and not offsets. Only
// the upper limit of the id is checked; a negative id is accepted and later left unbound by
// Extension_Prepare.
bool ReadFunction(ByteReader& r, uint32_t at, CExtensionFunction* f)
{
    f->name = r.Text(r.U32(at));
    f->id = r.I32(at + 4);
    f->kind = r.I32(at + 8);
    f->resultKind = r.I32(at + 12);
    f->externalName = r.Text(r.U32(at + 16));
    uint32_t count = 0;
    if (!ReadList(r, at, 6, &count))
        return false;
    f->argCount = static_cast<int32_t>(count);
    // argCount keeps the stored count, but argKinds has room for 16; further kinds are not read,
    // and ArgKind answers real for them.
    for (uint32_t i = 0; i < count && i < 16; ++i)
        f->argKinds[i] = r.I32(at + 24 + 4ull * i);
    return r.ok && f->id < EXTENSION_MAX_ID;
}

bool ReadFile(ByteReader& r, uint32_t at, CExtensionFile* file)
{
    file->fileName = r.Text(r.U32(at));
    // The finalisation name is stored before the initialisation name; swapping these two reads
    // would run them at the wrong ends of the game.
    file->finalFunction = r.Text(r.U32(at + 4));
    file->initFunction = r.Text(r.U32(at + 8));
    file->kind = r.I32(at + 12);
    uint32_t count = 0;
    if (!ReadList(r, at, 5, &count))
        return false;
    file->functions.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Offsets follow the five fixed words, so function 2 has its offset at byte 20 + 8 = 28 of
        // the record.
        uint32_t fat = r.U32(at + 20 + 4ull * i);
        if (fat == 0)
            continue;  // not a valid record: left out of its file
        CExtensionFunction f;
        if (!ReadFunction(r, fat, &f))
            return false;
        file->functions.push_back(f);
    }
    return r.ok;
}

bool ReadPackage(ByteReader& r, uint32_t at, CExtensionPackage* p)
{
    p->name = r.Text(r.U32(at));
    p->text2 = r.Text(r.U32(at + 4));
    p->text3 = r.Text(r.U32(at + 8));
    uint32_t count = 0;
    if (!ReadList(r, at, 4, &count))
        return false;
    // Sized before reading, so a file with a zero offset stays as a default entry with kind 0 and
    // no functions, and the others keep their positions.
    p->files.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t fat = r.U32(at + 16 + 4ull * i);
        if (fat != 0 && !ReadFile(r, fat, &p->files[i]))
            return false;
    }
    return r.ok;
}

// The tool's own package takes no part in look-up, binding or start and end.
bool IsToolPackage(const CExtensionPackage& p) { return p.name == "QuovaWorks"; }

// Gives null for an id outside the table and also for a gap inside it, an id that no function
// claimed.
CExtensionFunction* FunctionOf(int32_t id)
{
    if (id < 0 || id > s_maxId)
        return nullptr;
    return s_functions[static_cast<size_t>(id)];
}

// Runs each file's initialisation or finalisation function: a script of that
// name first, else an extension function of the same package.
bool RunFileFunctions(bool init)
{
    for (const std::unique_ptr<CExtensionPackage>& p : s_packages) {
        if (p == nullptr)
            continue;
        for (CExtensionFile& file : p->files) {
            const std::string& name = init ? file.initFunction : file.finalFunction;
            if (name.empty())
                continue;
            // A new instance for each file that names a function, passed to a script as both self
            // and other. The default hooks give null, hence the test before it is destroyed.
            CInstance* temp = s_host.createTemporary();
            RValue result = RValue_Real(0.0);
            bool ok = true;
            int32_t script = Script_Find(name.c_str());
            if (script >= 0) {
                if (!Script_Perform(script, temp, temp, 0, &result, nullptr)) {
                    Error_Show(g_ErrorState.lastError.c_str(), true);
                    ok = false;
                }
            } else {
                // Only the files of this package are searched, and the first match with an id of 0
                // or more wins. A match with a negative id counts as not found.
                int32_t id = -1;
                for (CExtensionFile& f : p->files)
                    for (CExtensionFunction& fn : f.functions)
                        if (id < 0 && fn.name == name)
                            id = fn.id;
                if (id < 0) {
                    std::string text = std::string(init ? "Could not locate initialization function "
                                                        : "Could not locate finalization function ") +
                                       name;
                    Error_Show(text.c_str(), true);
                    ok = false;
                } else {
                    Extension_Call(id, 0, nullptr, &result);
                }
            }
            // The clean-up comes before the return on failure, so a failed function still releases
            // its result and its instance. That return also ends the whole pass: later files and
            // packages do not run.
            RValue_Clear(&result);
            if (temp != nullptr)
                s_host.destroyTemporary(temp);
            if (!ok)
                return false;
        }
    }
    return true;
}

}  // namespace

// Takes one number from CRandom_Next for each package built, even though ReadPackage then replaces
// the name with the stored one.
CExtensionPackage::CExtensionPackage() : name("temp" + std::to_string(CRandom_Next() % 999)) {}

ExtensionHostHooks& Extension_HostHooks() { return s_host; }

void Extension_FreeAll()
{
    s_packages.clear();
    FreeTables();
}

bool Extension_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize,
                    std::string* error)
{
    Extension_FreeAll();
    ByteView chunk{payload, length};
    uint32_t count = 0;
    if (!chunk.ReadU32(0, &count) || !chunk.Has(4, 4ull * count))
        return Fail(error, "the extension package list is malformed");
    // The chunk holds only the list of package offsets; the offsets and the records they lead to
    // are read against the whole image.
    ByteReader r{ByteView{image, imageSize}};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = chunk.U32(4 + 4ull * i);
        if (at == 0) {
            // A zero offset keeps an empty slot, so loops over s_packages must test for null.
            s_packages.emplace_back();
            continue;
        }
        auto p = std::make_unique<CExtensionPackage>();
        if (!ReadPackage(r, at, p.get())) {
            // One malformed record also discards the packages read before it, so a failed load
            // leaves none behind.
            Extension_FreeAll();
            return Fail(error, "an extension package record is malformed");
        }
        s_packages.push_back(std::move(p));
    }
    return true;
}

// Works in two passes over the packages: the first finds the largest id, the second fills tables
// of that size. It must follow Extension_Load and come before any Extension_Call, which refuses
// all ids while the tables are empty.
bool Extension_Prepare()
{
    FreeTables();
    for (std::unique_ptr<CExtensionPackage>& p : s_packages)
        if (p != nullptr && IsToolPackage(*p))
            p.reset();
    for (const std::unique_ptr<CExtensionPackage>& p : s_packages)
        if (p != nullptr)
            for (const CExtensionFile& file : p->files) {
                // Defined as game constants: trimmed, checked, valued from
                // their text; a bad name is reported and the rest go on.
                for (const CExtensionConstant& c : file.constants)
                    Constant_DefineGameConstant(c.name.c_str(), c.value.c_str());
                for (const CExtensionFunction& f : file.functions)
                    s_maxId = std::max(s_maxId, f.id);
            }
    // Ids 3 and 7 give a size of 8; with no ids, -1 + 1 gives empty tables. An unclaimed id such
    // as 5 keeps library dispatch with index -1, for which DLL_Call gives real 0.
    size_t size = static_cast<size_t>(s_maxId + 1);
    s_dllIndex.assign(size, -1);
    s_dispatch.assign(size, DISPATCH_DLL);
    s_functions.assign(size, nullptr);
    for (const std::unique_ptr<CExtensionPackage>& p : s_packages) {
        if (p == nullptr)
            continue;
        for (CExtensionFile& file : p->files)
            for (CExtensionFunction& f : file.functions) {
                // Set before the id test, so functions that end up unbound still know their
                // package.
                f.package = p.get();
                // A negative id binds nothing; a repeated one keeps its first function.
                if (f.id < 0 || s_functions[static_cast<size_t>(f.id)] != nullptr)
                    continue;
                s_functions[static_cast<size_t>(f.id)] = &f;
                if (file.kind == EXTENSION_FILE_DLL) {
                    // One flag longer than the argument limit; index 16 lies past argKinds, so
                    // ArgKind gives real and the flag is 0. Kinds 1, 2 become flags 1, 0.
                    int32_t kinds[DLL_MAX_ARGUMENTS + 1] = {};
                    for (int32_t i = 0; i <= DLL_MAX_ARGUMENTS; ++i)
                        kinds[i] = f.ArgKind(i) == EXTENSION_KIND_STRING ? 1 : 0;
                    s_dllIndex[static_cast<size_t>(f.id)] =
                        DLL_Define(file.fileName.c_str(), f.externalName.c_str(), f.kind, f.argCount, kinds,
                                   f.resultKind == EXTENSION_KIND_STRING);
                    s_dispatch[static_cast<size_t>(f.id)] = DISPATCH_DLL;
                } else if (file.kind == EXTENSION_FILE_SCRIPTS) {
                    f.extra.clear();
                    s_dispatch[static_cast<size_t>(f.id)] = DISPATCH_SCRIPT;
                } else {
                    s_dispatch[static_cast<size_t>(f.id)] = -1;
                }
            }
    }
    return true;
}

// Searches the packages and not the id tables, so it does not depend on them being built. The id
// it returns may be negative, which Extension_Call refuses.
int32_t Extension_FindFunction(const char* name)
{
    if (name == nullptr)
        return -1;
    for (const std::unique_ptr<CExtensionPackage>& p : s_packages)
        if (p != nullptr && !IsToolPackage(*p))
            for (const CExtensionFile& file : p->files)
                for (const CExtensionFunction& f : file.functions)
                    if (f.name == name)
                        return f.id;
    return -1;
}

// For a repeated id this is the count of the first function that claimed it, since the table keeps
// that one.
int32_t Extension_GetArgCount(int32_t id)
{
    CExtensionFunction* f = FunctionOf(id);
    return f != nullptr ? f->argCount : -100;
}

// True means that the id has a dispatch code, not that the function succeeded: DLL_Call reports
// nothing back except through the result.
bool Extension_Call(int32_t id, int32_t argc, RValue* args, RValue* result)
{
    if (id < 0 || id > s_maxId)
        return false;
    switch (s_dispatch[static_cast<size_t>(id)]) {
    case DISPATCH_DLL:
        DLL_Call(s_dllIndex[static_cast<size_t>(id)], argc, args, result);
        return true;
    case DISPATCH_SCRIPT:
        return true;
    default:
        return false;
    }
}

bool Extension_RunInit() { return RunFileFunctions(true); }

bool Extension_RunFinal() { return RunFileFunctions(false); }
