// Reference patching of VARI and FUNC chains and the opcode renumbering of
// older bytecode.
#include <gtest/gtest.h>

#include "package_test_util.h"
#include "pkgbuild.h"
#include "run/code_refs.h"
#include "run/package_check.h"
#include "seeds.h"

namespace {

using pkgbuild::CodeBody;
namespace ops = pkgbuild::ops;

// A built package with what the tests need to look inside it. The loaders patch `image` in place,
// so `bytecode` stays a valid offset before and after patching.
struct Built {
    std::vector<uint8_t> image;
    uint32_t bytecode = 0;  // file offset of code 0's bytecode
    bool newLayout = true;
};

// Builds and checks the package, then finds the first code entry through the offset stored 4 bytes
// into CODE. A failed check is only recorded (EXPECT), so the offsets are read even then.
Built Build(pkgbuild::PackageBuilder& p)
{
    Built b;
    b.image = p.Build();
    b.newLayout = p.header.version >= 15;
    std::string message;
    EXPECT_TRUE(Package_Check(b.image.data(), b.image.size(), &message)) << message;
    uint32_t entry = TestU32(b.image, TestChunk(b.image, "CODE") + 4);
    // In the new layout the field at entry + 12 holds a distance counted from that field itself:
    // if it holds 100, the bytecode is at entry + 112. In the old layout the bytecode follows 8
    // bytes into the entry.
    b.bytecode = b.newLayout ? entry + 12 + TestU32(b.image, entry + 12) : entry + 8;
    return b;
}

// Patches variables first, then functions, both reporting into the same `error`.
bool PatchAll(Built& b, std::string* error)
{
    uint32_t len = 0;
    uint32_t vari = TestChunk(b.image, "VARI", &len);
    bool ok = VARI_Load(b.image.data(), b.image.size(), vari, len, b.newLayout, error);
    uint32_t func = TestChunk(b.image, "FUNC", &len);
    // The call stands left of `&&` so that functions are patched even when the variables failed;
    // swapped, short-circuiting would skip them.
    ok = LoadFunctionReferences(b.image.data(), b.image.size(), func, len, b.newLayout, error) && ok;
    return ok;
}

TEST(CodeRefs, EveryUseOfANameGetsItsId)
{
    // One version on each side of the limit of 15 in Build, so both layouts are patched.
    for (uint8_t version : {15, 14}) {
        TestResolvers::Install();
        TestResolvers::Functions()["show_debug_message"] = 7;
        TestResolvers::Functions()["scr_thing"] = 100003;
        pkgbuild::PackageBuilder p;
        p.header.version = version;
        CodeBody c;
        c.name = "main";
        // Each use takes 8 bytes, an instruction word and an operand word, so the operand to check
        // lies 4 past the offset noted here.
        ops::PushVariable(c, -5, "score");          // +0
        ops::Call(c, "show_debug_message", 1);      // +8
        ops::PopVariable(c, -5, "score", 5);        // +16
        ops::Call(c, "scr_thing", 0);               // +24
        ops::Call(c, "show_debug_message", 1);      // +32
        ops::PushVariable(c, -5, "score");          // +40
        ops::Exit(c);
        p.AddCode(c);
        Built b = Build(p);
        std::string error;
        ASSERT_TRUE(PatchAll(b, &error)) << error;
        // The low 28 bits of the operand hold the id; the top 4 must survive patching, which is
        // why they are checked apart.
        int32_t score = TestU32(b.image, b.bytecode + 4) & 0x0FFFFFFF;
        EXPECT_GE(score, 100000) << int(version);
        for (uint32_t at : {0u, 16u, 40u}) {
            EXPECT_EQ(TestU32(b.image, b.bytecode + at + 4) & 0x0FFFFFFFu, static_cast<uint32_t>(score)) << at;
            EXPECT_EQ(TestU32(b.image, b.bytecode + at + 4) >> 28, 0xAu) << "top bits kept at " << at;
        }
        // The calls at +8, +24 and +32 have their operands at +12, +28 and +36. A function id
        // fills the whole word, with no bits kept aside.
        EXPECT_EQ(TestU32(b.image, b.bytecode + 12), 7u);
        EXPECT_EQ(TestU32(b.image, b.bytecode + 28), 100003u);
        EXPECT_EQ(TestU32(b.image, b.bytecode + 36), 7u);
    }
}

TEST(CodeRefs, UnresolvedNamesAreReportedAndPatchingGoesOn)
{
    TestResolvers::Install();
    TestResolvers::Functions()["known"] = 3;
    pkgbuild::PackageBuilder p;
    CodeBody c;
    c.name = "main";
    ops::Call(c, "nope", 0);
    ops::Call(c, "known", 0);
    ops::Exit(c);
    p.AddCode(c);
    Built b = Build(p);
    std::string error;
    // The failure for "nope" makes the result false, yet the later "known" must still get its id.
    // The unresolved operand reads as all ones.
    EXPECT_FALSE(PatchAll(b, &error));
    EXPECT_EQ(error, "Error on load\nUnable to find function nope\n");
    EXPECT_EQ(TestU32(b.image, b.bytecode + 4), 0xFFFFFFFFu);
    EXPECT_EQ(TestU32(b.image, b.bytecode + 12), 3u);

    TestResolvers::Install();
    pkgbuild::PackageBuilder q;
    q.header.version = 14;
    CodeBody d;
    d.name = "main";
    ops::PushVariable(d, -1, "missing");
    ops::Exit(d);
    q.AddCode(d);
    Built e = Build(q);
    // `error` still holds the first package's message, and the next check compares the whole text.
    error.clear();
    EXPECT_FALSE(PatchAll(e, &error));
    EXPECT_EQ(error, "Error on load\nUnable to find variable missing\n");
}

TEST(CodeRefs, VariableCountsAndBuiltInNames)
{
    TestResolvers::Install();
    pkgbuild::PackageBuilder p;
    // A stored count of 0 is the special case under test.
    p.instanceCount = 0;
    CodeBody c;
    c.name = "main";
    ops::PushVariable(c, -6, "x");
    ops::PushVariable(c, -5, "g");
    ops::Exit(c);
    p.AddCode(c);
    Built b = Build(p);
    std::string error;
    ASSERT_TRUE(PatchAll(b, &error)) << error;
    EXPECT_EQ(Code_VariableCounts().instances, 2);  // 0 is read as 2
    EXPECT_EQ(Code_VariableCounts().globals, 1);
    // The built-in entry is resolved by its name whatever its scope kind.
    ASSERT_EQ(TestResolvers::Defined().size(), 2u);
    // The recorded form is the name, "@" and the scope number it was pushed with.
    EXPECT_EQ(TestResolvers::Defined()[0], "x@-6");
    EXPECT_EQ(TestU32(b.image, b.bytecode + 4) & 0x0FFFFFFFu, 0u);
}

TEST(CodeRefs, EmptyFunctionListStillHandsOverTheLocals)
{
    TestResolvers::Install();
    // Being static, it can be set by the lambda without a capture, and it outlives the test should
    // the resolver stay installed.
    static const uint8_t* seen = nullptr;
    Code_Resolvers().loadLocalNames = [](const uint8_t* locals) { seen = locals; };
    pkgbuild::PackageBuilder p;
    CodeBody c;
    c.name = "main";
    ops::PushVariable(c, -7, "i");
    ops::Exit(c);
    p.AddCode(c);
    Built b = Build(p);
    std::string error;
    ASSERT_TRUE(PatchAll(b, &error)) << error;
    uint32_t func = TestChunk(b.image, "FUNC");
    EXPECT_EQ(TestU32(b.image, func), 0u);
    // With no functions, the locals start right after the 4-byte count of 0. The resolver gets a
    // pointer into the image itself, not into a copy.
    EXPECT_EQ(seen, b.image.data() + func + 4);
    EXPECT_EQ(TestU32(b.image, func + 4), 1u);  // one code entry with locals
}

TEST(CodeRefs, OldComparisonOpcodesBecomeSetWithTheirKind)
{
    // Words as an older compiler wrote them: opcode bytes 0x11..0x16 (17 to 22).
    for (uint32_t kind = 1; kind <= 6; ++kind) {
        // For kind 3 the old word is 0x13550000: the comparison is in the opcode byte. Its current
        // form is 0x15550300, with opcode 0x15 (21) for all six and the kind moved to bits 8 and
        // up.
        uint32_t word = (16 + kind) << 24 | 0x00550000u;
        EXPECT_EQ(Code_RenumberOpcode(static_cast<uint8_t>(16 + kind)), 21);
        pkgbuild::PackageBuilder p;
        p.header.version = 14;
        CodeBody c;
        c.name = "main";
        ops::Word(c, 0x15000000u | kind << 8 | 0x00550000u);  // set, written in the current numbering
        p.AddCode(c);
        Built b = Build(p);
        EXPECT_EQ(TestU32(b.image, b.bytecode), word) << "builder wrote the old form";
        uint32_t length = 0;
        uint32_t code = TestChunk(b.image, "CODE", &length);
        // Only opcodes are renumbered here, so VARI and FUNC need no loading. The last argument
        // selects the old layout, as version 14 has it.
        Code_PatchOpcodes(b.image.data(), b.image.size(), code, length, false);
        EXPECT_EQ(TestU32(b.image, b.bytecode), 0x15000000u | kind << 8 | 0x00550000u);
    }
}

TEST(CodeRefs, RenumberingRoundTripsEveryOldOpcode)
{
    // Words in the current numbering. The set opcode 0x15 is left out; the test above covers it
    // for each kind.
    const uint32_t words[] = {0xC0060000u, 0x45050000u, 0x86000000u, 0x07560000u, 0x08220000u, 0x09220000u,
                              0x0A220000u, 0x0B220000u, 0x0C220000u, 0x0D220000u, 0x0E220000u, 0x0F220000u,
                              0x10220000u, 0x11020000u, 0x12020000u, 0x13220000u, 0x14220000u, 0xB6000003u,
                              0xB7000002u, 0xB8000001u, 0xBA000001u, 0xBB000001u, 0x9C050000u, 0x9D020000u,
                              0x9C0F0000u};
    pkgbuild::PackageBuilder p;
    p.header.version = 13;
    CodeBody c;
    c.name = "main";
    for (uint32_t w : words) {
        ops::Word(c, w);
        // These two carry an operand word. Without it the next instruction would be taken as their
        // operand and escape renumbering.
        if (w >> 24 == 0xC0 || w >> 24 == 0x45)
            ops::Word(c, 0);
    }
    p.AddCode(c);
    Built b = Build(p);
    uint32_t length = 0;
    uint32_t code = TestChunk(b.image, "CODE", &length);
    Code_PatchOpcodes(b.image.data(), b.image.size(), code, length, false);
    // `c` keeps the words as given, 25 instructions and 2 operands, 108 bytes in all; the patched
    // image must match them byte for byte.
    EXPECT_EQ(std::vector<uint8_t>(b.image.begin() + b.bytecode, b.image.begin() + b.bytecode + c.bytecode.size()), c.bytecode);
}

TEST(CodeRefs, InstructionSizes)
{
    // Sizes are in bytes and include the instruction word: 12 means 8 bytes of operand, 4 means
    // none. For 0xC0 the low half of the second byte decides, so types 0 and 3 give 12, and 2, 5
    // and 7 give 8.
    struct Case {
        uint32_t word;
        uint32_t size;
    } cases[] = {{0xC0000000u, 12}, {0xC0030000u, 12}, {0xC0020000u, 8}, {0xC0050000u, 8},
                 {0xC0070000u, 8},  {0xC0080000u, 4},  {0xC00F0000u, 4}, {0x840F0000u, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(Code_InstructionSize(c.word), c.size) << std::hex << c.word;
}

}  // namespace
