// Code objects over CODE entries (both layouts, shared blocks), the code
// table, Code_Execute, and the load-time bytecode verifier.
#include "vm_test_util.h"

#include <cstring>

#include "script/vm_verify.h"

using namespace vmtest;

namespace {
// A package image with one CODE chunk built from assembled blocks.
struct CodeImage {
    // Offsets in the entries count from the start of this buffer. It must not grow or go away
    // while the package installed from it is in use.
    std::vector<uint8_t> image;
    size_t chunk = 0;
    // Appends the lowest byte first: 0x00010003 goes in as 03 00 01 00.
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) image.push_back(static_cast<uint8_t>(v >> (8 * i))); }
    void Put(size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); }
    uint32_t Here() const { return static_cast<uint32_t>(image.size()); }
    // Returns the offset of the first character. The terminating zero is stored too, then more
    // zeros up to a multiple of 4: "old_code" takes 9 bytes and is padded to 12, so the words that
    // follow stay aligned.
    uint32_t Text(const char* s)
    {
        uint32_t at = Here();
        image.insert(image.end(), s, s + std::strlen(s) + 1);
        while (image.size() % 4 != 0)
            image.push_back(0);
        return at;
    }
    uint32_t Bytes(const std::vector<uint8_t>& b)
    {
        uint32_t at = Here();
        image.insert(image.end(), b.begin(), b.end());
        return at;
    }
    // Appends the CODE chunk, which is the entry count followed by the offset of each entry, and
    // installs the package. Call it last: the package gets raw pointers into the vector, and a
    // later append could move its storage.
    void Install(bool newLayout, const std::vector<uint32_t>& entries)
    {
        chunk = image.size();
        U32(static_cast<uint32_t>(entries.size()));
        for (uint32_t e : entries)
            U32(e);
        CodePackageInfo info;
        info.image = image.data();
        info.imageSize = Here();
        info.codeChunk = image.data() + chunk;
        info.codeChunkSize = Here() - static_cast<uint32_t>(chunk);
        info.compiledCodePresent = true;
        info.newLayout = newLayout;
        Code_SetPackage(info);
    }
};

std::vector<uint8_t> Assemble(const char* text)
{
    AsmProgram p;
    std::string error;
    EXPECT_TRUE(Asm_Assemble(text, &p, &error, Resolver())) << error;
    return p.code;
}
}  // namespace

class VMCodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
        g_CodeExecutorEnabled = true;
    }
    void TearDown() override
    {
        Code_TableClear();
        Code_SetPackage(CodePackageInfo{});
        // Restored here because a test switches it off; left that way, Code_Execute would run no
        // code in the tests after it.
        g_CodeExecutorEnabled = true;
    }
};

TEST_F(VMCodeTest, NewLayoutSharedBlockStartsAtEntryOffset)
{
    CodeImage img;
    img.image.assign(8, 0);
    // Shared block: [ret 1][ret 2]; entry 1 starts at the second half.
    std::vector<uint8_t> block = Assemble("push.d 1\nconv.d.v\nret.v\npush.d 2\nconv.d.v\nret.v\n");
    uint32_t blockAt = img.Bytes(block);
    uint32_t name0 = img.Text("code_first");
    uint32_t name1 = img.Text("code_second");
    std::vector<uint32_t> entries;
    for (int i = 0; i < 2; ++i) {
        uint32_t at = img.Here();
        entries.push_back(at);
        img.U32(i == 0 ? name0 : name1);
        img.U32(static_cast<uint32_t>(block.size()));
        img.U32(3 | (1u << 16));                      // locals 3, arguments 1
        // The offset counts from its own field, the fourth word of the entry. For entry 0 the
        // block is at 8 and the field at 84, so 8 - 84 = -76 is stored, wrapped to 0xFFFFFFB4.
        img.U32(blockAt - (at + 12));                  // relative: backwards
        img.U32(i == 0 ? 0 : static_cast<uint32_t>(block.size() / 2));
    }
    img.Install(true, entries);
    int32_t t0 = Code_Add(0, 0);
    int32_t t1 = Code_Add(1, 0);
    CCode* second = Code_Get(t1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name, "code_second");
    EXPECT_EQ(second->localsCount, 3);
    EXPECT_EQ(second->argumentsCount, 1);
    EXPECT_EQ(second->lineTable, nullptr);
    RValue r = RValue_Real(0);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_Get(t0), &r, 0));
    EXPECT_DOUBLE_EQ(r.val, 1);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, second, &r, 0));
    EXPECT_DOUBLE_EQ(r.val, 2);
    EXPECT_EQ(Code_ListCount(), 2);

    VMVerifyLimits limits;
    std::string error;
    EXPECT_TRUE(Code_VerifyAll(limits, &error)) << error;
}

TEST_F(VMCodeTest, OldLayoutAndTableEdges)
{
    CodeImage img;
    img.image.assign(8, 0);
    uint32_t name = img.Text("old_code");
    uint32_t entry = img.Here();
    std::vector<uint8_t> code = Assemble("push.d 6\nconv.d.v\nret.v\n");
    // In the old layout the code bytes follow the name and the length directly; there is no code
    // offset and no word for locals and arguments.
    img.U32(name);
    img.U32(static_cast<uint32_t>(code.size()));
    img.Bytes(code);
    img.Install(false, {entry});
    int32_t t = Code_Add(0, 1);
    EXPECT_EQ(Code_Get(t)->kind, 2);
    RValue r = RValue_Real(0);
    Code_Execute(nullptr, nullptr, Code_Get(t), &r, 0);
    EXPECT_DOUBLE_EQ(r.val, 6);

    // A negative index still takes up a table position, but without a code object, so Code_Get
    // gives null there just as it does outside the table.
    int32_t none = Code_Add(-1, 0);
    EXPECT_EQ(none, t + 1);
    EXPECT_EQ(Code_Get(none), nullptr);
    EXPECT_EQ(Code_Get(-1), nullptr);
    EXPECT_EQ(Code_Get(1000), nullptr);
    // The chunk has one entry, so index 7 lies past it: an object is still made, but with no
    // bytecode.
    CCode* outside = Code_Get(Code_Add(7, 0));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->bytecode, nullptr);

    g_CodeExecutorEnabled = false;  // "-oldexec"
    // The -3 is a marker: with the executor off, Code_Execute reports success and leaves the
    // result untouched.
    r = RValue_Real(-3);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_Get(t), &r, 0));
    EXPECT_DOUBLE_EQ(r.val, -3);
}

TEST_F(VMCodeTest, MalformedEntriesGiveNoBytecodeAndFailVerification)
{
    struct Case {
        const char* name;
        // The words of an entry are 0 name, 1 length, 2 locals and arguments, 3 relative code
        // offset, 4 start within the code.
        uint32_t field;  // word index in the entry to corrupt
        uint32_t value;
    };
    // Taken as a signed offset, 0x80000000 points far before the image. The code is 16 bytes, a
    // 12-byte push.d and a popz.d, so a start of 4096 lies past it and a start of 4 falls inside
    // the operand of push.d.
    const Case cases[] = {
        {"name outside the image", 0, 0xFFFFFF00u},
        {"length past the image", 1, 0x100000u},
        {"relative offset before the image", 3, 0x80000000u},
        {"entry offset past the code", 4, 4096},
        {"entry offset inside an operand", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Code_TableClear();
        CodeImage img;
        img.image.assign(8, 0);
        uint32_t name = img.Text("bad");
        std::vector<uint8_t> code = Assemble("push.d 1\npopz.d\n");
        uint32_t entry = img.Here();
        img.U32(name);
        img.U32(static_cast<uint32_t>(code.size()));
        img.U32(0);
        img.U32(8);  // bytecode right after the entry
        img.U32(0);
        img.Bytes(code);
        img.Put(entry + 4 * c.field, c.value);
        img.Install(true, {entry});
        std::string error;
        EXPECT_FALSE(Code_VerifyAll(VMVerifyLimits{}, &error));
        EXPECT_EQ(error.rfind("CODE entry 0", 0), 0u) << error;
        // A bad start offset (word 4) is checked through the verifier alone; the other faults must
        // also leave the code object without bytecode.
        if (c.field != 4) {
            CCode* code0 = Code_Get(Code_Add(0, 0));
            EXPECT_EQ(code0->bytecode, nullptr);
        }
    }
}

TEST_F(VMCodeTest, VerifierRejectsWhatWouldMisbehave)
{
    // The limits put the edges right at the cases: strings 0 and 1, script 100000 and variable ids
    // up to 100009 pass, and the next number up in each range is rejected. The built-in count is
    // the real one, so calls of the test built-ins are within range.
    VMVerifyLimits limits;
    limits.stringCount = 2;
    limits.builtinCount = Function_GetCount();
    limits.scriptCount = 1;
    limits.variableIdLimit = 100010;
    struct Case {
        const char* name;
        const char* code;
        const char* error;  // null: accepted
    };
    // A pop of the wrong kind is rejected just where the stack layout is certain. In the case
    // where paths meet with different stacks, the branch reaches j with nothing on the stack and
    // the other path with one int, so the popz.v after j passes. A push.i takes 8 bytes, which is
    // why the popz.v after it is reported at byte 8.
    const Case cases[] = {
        {"ordinary code", "push.s #1\npopz.s\ntop:\nb top\ncall.i 100000 0\npush.v self.#100009\npopz.v\n", nullptr},
        {"branch past the end", "b @2\n", "branch target"},
        {"branch before the start", "push.i.e 1\nb @-2\n", "branch target"},
        {"branch into an operand", "b @2\npush.d 1\n", "branch target"},
        {"string index out of range", "push.s #2\n", "string index 2"},
        {"negative string index", "push.s #-1\n", "string index -1"},
        {"built-in index out of range", "call.i 99999 0\n", "function index 99999"},
        {"script index out of range", "call.i 100001 0\n", "function index 100001"},
        {"unknown opcode", ".word 0x01000000\n", "unknown opcode"},
        {"operand cut off", ".word 0xc0000000 0\n", "operand runs past"},
        {"variable id out of range", "push.v self.#100010\n", "variable id 100010"},
        {"variable id between ranges", "push.v self.#50000\n", "names no variable"},
        // items of other kinds than the instruction's type, where the layout is certain
        {"popz.v over an int", "push.i 1\npopz.v\n", "at byte 8: popz.v takes a value but finds a 4-byte item"},
        {"ret.v over a text", "push.s #1\nret.v\n", "ret.v takes a value but finds a text"},
        {"ret.i over a value", "push.i 1\nconv.i.v\nret.i\n", "ret.i takes a 4-byte item but finds a value"},
        {"exit over texts", "push.s #1\npush.s #1\npush.s #1\npush.s #1\nexit.i\n", "exit.i takes a value but finds a text"},
        {"texts left at the end", "push.s #0\npush.s #1\npush.s #0\npush.s #1\n", "the end of the code takes a value"},
        {"bt over a value", "push.i 1\nconv.i.v\nbt e\ne:\n", "bt takes a 4-byte item but finds a value"},
        {"an argument that is no value", "push.i 1\ncall.i vmtest_sum 1\n", "call takes a value but finds a 4-byte item"},
        {"an index that is no int", "push.d 1\npush.v self.#100000[]\n", "push.v takes a 4-byte item but finds an 8-byte item"},
        // shapes that stay accepted
        {"values meet where paths join",
         "push.i 1\nbf f\npush.i 2\nconv.i.v\nb e\nf:\npush.d 3\nconv.d.v\ne:\npopz.v\n", nullptr},
        {"a counted loop", "push.i 3\ntop:\npush.i 1\nsub.i.i\ndup.i 0\nbt top\npopz.i\n", nullptr},
        // a take from the empty stack is the run's own error, not a misread item
        {"a pop below the bottom", "push.i 1\nconv.i.v\nadd.v.v\n", nullptr},
        {"counters left at exit", "push.i 1\npush.i 1\npush.i 1\npush.i 1\nexit.i\n", nullptr},
        {"ret.e over other items", "push.s #1\npush.i 1\nret.e\n", nullptr},
        {"a value on texts at exit", "push.s #1\npush.s #1\npush.s #1\npush.i 1\nconv.i.v\nexit.i\n", nullptr},
        {"a wrong pop where paths meet with different stacks", "push.i 1\nbt j\npush.i 2\nj:\npopz.v\n", nullptr},
        {"a wrong pop after a call of a script without known code", "call.i 100000 0\npopz.v\npopz.v\n", nullptr},
        {"a wrong pop after a scope taken from the stack", "push.i -1\npush.v stack.#100000\npopz.i\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> code = Assemble(c.code);
        std::string error;
        bool ok = VM_Verify(code.data(), static_cast<int32_t>(code.size()), 0, limits, &error);
        if (c.error == nullptr) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// Codes leave the code list in any order (event handlers are freed oldest
// first) and the list stays whole: each removal unlinks at once.
TEST_F(VMCodeTest, CodesLeaveTheListInAnyOrder)
{
    ASSERT_EQ(Code_ListCount(), 0);
    std::vector<CCode*> codes;
    // Each new code goes to the head of the list, so the list runs from newest to oldest.
    for (int32_t i = 0; i < 6; ++i)
        codes.push_back(new CCode(i, 0));
    auto listed = [] {
        std::vector<int32_t> indices;
        for (CCode* c = Code_ListHead(); c != nullptr; c = c->next) {
            // The next code must point back as well, so a removal that mends one direction only is
            // caught.
            if (c->next != nullptr) {
                EXPECT_EQ(c->next->prev, c);
            }
            indices.push_back(c->codeIndex);
        }
        return indices;
    };
    EXPECT_EQ(listed(), (std::vector<int32_t>{5, 4, 3, 2, 1, 0}));
    // Code 0 leaves from the tail, 3 from the middle and 5 from the head; 1 is then the tail,
    // since 0 is gone, and 4 and 2 remain.
    for (int32_t i : {0, 3, 5, 1}) {
        delete codes[static_cast<size_t>(i)];
        codes[static_cast<size_t>(i)] = nullptr;
    }
    EXPECT_EQ(listed(), (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(Code_ListCount(), 2);
    // Once 2 is gone, 4 is head and tail at once, so deleting it must leave a null head.
    delete codes[2];
    delete codes[4];
    EXPECT_EQ(Code_ListHead(), nullptr);
    EXPECT_EQ(Code_ListCount(), 0);
}
