// Assembler and disassembler: every instruction form survives assemble ->
// disassemble -> assemble unchanged; errors name their line; the
// interpreter's listing format.
#include "vm_test_util.h"

#include "script/opcodes.h"
#include "script/vm_disasm.h"

using namespace vmtest;

namespace {
// A failed assembly is recorded by EXPECT_TRUE, which doesn't stop the test, so p still comes
// back, possibly with no code. A caller that reads p.code at a fixed place has to check its size
// first.
AsmProgram Assemble(const std::string& text)
{
    AsmProgram p;
    std::string error;
    EXPECT_TRUE(Asm_Assemble(text, &p, &error, Resolver())) << error;
    return p;
}

// The copy through memcpy avoids an unaligned read, since at is a plain byte offset. The caller
// must make sure that at + 4 stays within p.code; nothing is checked here.
uint32_t Word(const AsmProgram& p, size_t at)
{
    uint32_t w;
    std::memcpy(&w, p.code.data() + at, 4);
    return w;
}
}  // namespace

TEST(AsmTest, RoundTripIsStable)
{
    RegisterTestBuiltins();
    const char* text = R"(
    start:
        push.d 1.5
        push.f 0.25
        push.i -7
        push.l -9000000000
        push.b true
        push.s "tab\there \"quoted\""
        push.s "tab\there \"quoted\""
        push.s "second"
        push.ds #3
        push.e -2
        push.i.e 300
        push.v self.#100001
        push.v global.#100002[]
        push.v stack.#100003
        push.v 5.#100004[]
        push.v var(0x50000007) imm=-1
        pushv.v imm=-3
        push.l.v local.#100000
        push.g.v global.#100000
        push.b.v builtin.#5
        pop.v.i self.#100001
        pop.v.v other.#100001[]
        pop.e.v imm=0x0004
        popv.v.v
        dup.v 0
        dup.i 0x8002
        dup.v 0x112
        conv.d.i
        add.d.v
        add.v.v imm=0x100
        sub.i.i
        mul.l.d
        div.d.d
        rem.i.l
        mod.v.v
        and.b.b
        or.i.i
        xor.v.i
        neg.d.d
        not.b.b
        shl.i.i
        shr.i.i imm=0x8000
        set.d.d lt
        set.v.v ge
        set.v.v imm=0xc00
        b start
        bt end
        bf @0
        pushenv end
        pushenv js end
        popenv start
        popenv unwind
        call.i vmtest_sum 2
        call.i 100003 1
        call.v 2
        ret.v
        ret.e
        exit.e
        popz.v
        break.e.e -1
        break.e.i 0
        .word 0x01020304
        push.t 1
    end:
    )";
    // The last instruction is not valid: drop it for this program.
    std::string source = text;
    // The search text includes the indentation and the newline, so it must match the raw string
    // exactly. If the line is reindented or removed, find returns npos and erase throws
    // std::out_of_range.
    source.erase(source.find("        push.t 1\n"), std::string("        push.t 1\n").size());
    AsmProgram first = Assemble(source);
    // The listing has to carry all that the second assembly needs: it gets the string table of the
    // first program, so that push.s can be written out as text again.
    std::string listing = Asm_Disassemble(first.code.data(), first.code.size(), &first.strings, Resolver());
    AsmProgram second = Assemble(listing);
    // Code is compared instead of text, because the listing need not spell labels, spacing or
    // names as the source does.
    EXPECT_EQ(second.code, first.code) << listing;
    EXPECT_EQ(second.strings, first.strings);
    // A second listing must equal the first, so the disassembler's own output is a fixed point and
    // not merely something the assembler accepts.
    std::string again = Asm_Disassemble(second.code.data(), second.code.size(), &second.strings, Resolver());
    EXPECT_EQ(again, listing);
    // A string literal used twice is one table entry.
    EXPECT_EQ(first.strings.size(), 2u);
}

TEST(AsmTest, EncodingOfKeyForms)
{
    struct Case {
        const char* text;
        uint32_t word;
    };
    // The opcode is the top byte and the two types are nibbles of the next one, the first type in
    // the low nibble: in conv.i.d, 0x02 is i = 2 below d = 0, and in add.d.i, 0x20 is the reverse.
    // Small immediates sit in the low 16 bits, so -1 is FFFF. A branch offset is wider: b @-1
    // gives 0x7FFFFF, which is -1 in 23 bits.
    const Case cases[] = {
        {"push.i.e -1", 0x840FFFFFu},
        {"b @3", 0xB6000003u},
        {"b @-1", 0xB67FFFFFu},
        {"conv.i.d", 0x07020000u},
        {"add.d.i", 0x0C200000u},
        {"set.d.d eq", 0x15000300u},
        {"call.i 100001 2", 0xD9020002u},
        {"break.e.e 0", 0xFFFF0000u},
        {"popenv unwind", 0xBBF00000u},
        {"ret.v", 0x9C050000u},
    };
    for (const Case& c : cases) {
        AsmProgram p = Assemble(c.text);
        // Word would read past the end if the assembly had failed. ASSERT_GE leaves the whole
        // test, so the cases after a failing one don't run.
        ASSERT_GE(p.code.size(), 4u) << c.text;
        // Just the first word is compared. In call.i 100001 2 it holds the argument count 2, and
        // the function id is not part of it.
        EXPECT_EQ(Word(p, 0), c.word) << c.text;
    }
    AsmProgram v = Assemble("push.v global.#100002[]");
    // The low half, 0xFFFB, is -5 as a signed 16-bit number: the scope that global stands for. The
    // low digits of the next word, 0x186A2, are the variable id 100002.
    EXPECT_EQ(Word(v, 0), 0xC005FFFBu);
    EXPECT_EQ(Word(v, 4), 0x200186A2u);  // scope in the immediate, index popped
}

TEST(AsmTest, GarbageDisassemblesToWordsThatReassemble)
{
    // The second word has the top byte 0xC0, the same as push.v in the test above, but just two
    // bytes follow it, so no whole operand can be read. It has to be listed as a raw word without
    // running past the buffer.
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0xC0, 0xAA, 0xBB};
    std::string listing = Asm_Disassemble(bytes, sizeof bytes, nullptr);
    AsmProgram p = Assemble(listing);
    // This is an ASSERT because the memcmp below reads eight bytes of p.code.
    ASSERT_EQ(p.code.size(), 8u);  // the two-byte tail is not a word
    EXPECT_EQ(std::memcmp(p.code.data(), bytes, 8), 0);
}

TEST(AsmTest, ErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"push.d 1\nfrob.i.i\n", "line 2: unknown instruction frob.i.i"},
        {"b nowhere\n", "line 1: unknown label nowhere"},
        {"x:\nx:\n", "line 2: label x defined twice"},
        {"push.d abc\n", "line 1: bad double abc"},
        {"push.s \"open\n", "line 1: unterminated string"},
        {"call.i no_such_function 0\n", "line 1: unknown function no_such_function"},
        {"push.v self.name\n", "line 1: unknown variable name"},
        {"add.i.i 5\n", "line 1: unexpected 5"},
        // A number its operand cannot hold would run as another number.
        {"push.i 2147483647\npush.i 2147483648\n",
         "line 2: push.i 2147483648 does not fit in 32 bits: write push.l 2147483648 for a 64-bit integer or "
         "push.d 2147483648 for a real"},
        {"push.i -2147483648\npush.i -2147483649\n",
         "line 2: push.i -2147483649 does not fit in 32 bits: write push.l -2147483649 for a 64-bit integer or "
         "push.d -2147483649 for a real"},
        {"push.i 0xFFFFFFFFFFFFFFFF\n",
         "line 1: push.i 0xFFFFFFFFFFFFFFFF does not fit in 32 bits: write push.l 0xFFFFFFFFFFFFFFFF for a 64-bit "
         "integer or push.d 0xFFFFFFFFFFFFFFFF for a real"},
        {"call.i 4294967296 0\n", "line 1: call.i 4294967296 does not fit in 32 bits"},
        {"push.i.e -32768\npush.i.e 32768\n", "line 2: push.i.e 32768 does not fit in 16 bits: write push.i 32768"},
        {"push.e -32769\n", "line 1: push.e -32769 does not fit in 16 bits: write push.i -32769"},
    };
    for (const Case& c : cases) {
        AsmProgram p;
        std::string error;
        EXPECT_FALSE(Asm_Assemble(c.text, &p, &error, Resolver())) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(AsmTest, InterpreterListingFormat)
{
    // b at byte offset 16 with offset 3 targets 28.
    AsmProgram p = Assemble("push.i.e 1\npush.i.e 2\npush.i.e 3\npush.i.e 4\nb @3\n");
    // The buffer only points into p.code, so p must stay alive and unchanged while the buffer is
    // used.
    VMBuffer buffer;
    buffer.data = p.code.data();
    buffer.size = static_cast<int32_t>(p.code.size());
    std::string line;
    // The return value is the offset of the next instruction: 16 plus the four bytes of b.
    EXPECT_EQ(VM_DisassembleInstruction("c", &buffer, 16, &line), 20);
    // The word 0xB6000003 is shown byte by byte in memory order, low byte first, hence 030000b6.
    std::string expected = "00000010 : 030000b6";
    // The mnemonic starts at column 36 and the operand at column 46. The text so far is 19
    // characters, so 17 spaces go in. The subtraction is unsigned, so a prefix longer than 36
    // would wrap round to a huge count.
    expected.append(36 - expected.size(), ' ');
    expected += "b";
    expected.append(46 - expected.size(), ' ');
    // The target is absolute: the offset counts words from the branch itself, so 16 + 3 * 4 = 28 =
    // 0x1c.
    expected += "0x0000001c\n";
    EXPECT_EQ(line, expected);
    std::string listing = VM_Disassemble("c", &buffer);
    EXPECT_NE(listing.find("push.i.e"), std::string::npos);
    EXPECT_STREQ(VM_OpcodeName(0x42), "unknown");
}
