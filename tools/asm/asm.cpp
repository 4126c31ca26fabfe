// Assembler: text lines to instruction words, labels resolved at the end.
#include "asm.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#include "asm_internal.h"
#include "asm_syntax.h"
#include "script/opcodes.h"

namespace asm_detail {

// Turns assembler text into code bytes, a string table and a map from code offsets to source
// lines. Asm_Assemble walks the text once: Tokenize splits a line, leading labels are recorded at
// the current code size, and Encoder::Line appends the instruction. Operands go through the
// number, mnemonic and variable parsers, with names looked up in the optional resolver. A label
// used before its definition leaves a placeholder and a fixup, which Asm_Assemble patches after
// the last line. Errors travel up as false plus a message, to which Asm_Assemble adds the line
// number.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* error)
{
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Ends the line as a comment; a semicolon inside quotes does not get here, because the
        // string loop below consumes it.
        if (c == ';')
            break;
        // A comma separates just as a blank does, so "a, b" and "a b" give the same tokens.
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            // Marks quoted text so that later steps do not take it for a label, an imm= or t2=
            // override or a #number.
            t.literal = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash that ends the line has nothing to escape and is kept as plain text;
                // the string then fails as unterminated.
                if (d != '\\' || i >= line.size()) {
                    t.text += d;
                    continue;
                }
                char e = line[i++];
                switch (e) {
                case 'n': t.text += '\n'; break;
                case 'r': t.text += '\r'; break;
                case 't': t.text += '\t'; break;
                case 'x':
                    // Takes two hex digits: \x41 gives 'A'.
                    if (i + 2 <= line.size()) {
                        t.text += static_cast<char>(std::strtol(line.substr(i, 2).c_str(), nullptr, 16));
                        i += 2;
                    }
                    break;
                default: t.text += e; break;
                }
            }
            if (!closed) {
                *error = "unterminated string";
                return false;
            }
        } else {
            // The separators were ruled out above, so a bare token holds at least one character. A
            // quote in the middle of a word is ordinary text here.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ','
                   && line[i] != ';')
                t.text += line[i++];
        }
        out->push_back(t);
    }
    return true;
}

// The whole text must be a number. Base 0 lets the prefix choose: 0x1F is hex and a leading 0 is
// octal, so 010 is 8.
bool ParseInt(const std::string& text, int64_t* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 0);
    // Signed parsing fails above INT64_MAX, so such words get a second try as unsigned and keep
    // their bits: 0xFFFFFFFFFFFFFFFF becomes -1.
    if (*end != '\0' || errno != 0) {
        // Large unsigned hex words.
        errno = 0;
        unsigned long long u = std::strtoull(text.c_str(), &end, 0);
        // strtoull accepts a minus sign and wraps the value, so a negative number that was too
        // small for the signed parse has to be refused by hand.
        if (*end != '\0' || errno != 0 || text[0] == '-')
            return false;
        v = static_cast<long long>(u);
    }
    *value = v;
    return true;
}

// A number written for a 32-bit operand; a large unsigned hex word that
// parsed as negative is out of range too.
static bool FitsInt32(const std::string& text, int64_t value)
{
    // 0xFFFFFFFF is 4294967295 and fails the upper bound. 0xFFFFFFFFFFFFFFFF arrives as -1, which
    // is within the bounds, and fails because its text has no minus sign.
    return value >= INT32_MIN && value <= INT32_MAX && (value >= 0 || text[0] == '-');
}

static bool ParseDouble(const std::string& text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // The empty text needs its own check: strtod stops at its terminator, which looks like a
    // complete parse.
    return !text.empty() && *end == '\0';
}

// Opcode of a mnemonic with its suffixes.
static bool ParseMnemonic(const std::string& text, uint8_t* opcode, int32_t* t1, int32_t* t2)
{
    // the names by opcode, looked up once: a package's code has hundreds of
    // thousands of lines
    static const std::vector<const char*> names = [] {
        std::vector<const char*> list(256);
        for (int b = 0; b < 256; ++b) {
            // The table keeps the returned pointers for the life of the program, so VM_OpcodeName
            // has to return strings that last. Opcodes without a name become null and are skipped
            // below.
            const char* name = VM_OpcodeName(static_cast<uint8_t>(b));
            list[static_cast<size_t>(b)] = std::strcmp(name, "unknown") == 0 ? nullptr : name;
        }
        return list;
    }();
    // The first opcode whose name, suffixes and suffix count all fit wins. A mismatch moves on to
    // the next opcode instead of failing, so opcodes that share a name can be told apart by their
    // suffix count.
    for (int b = 0; b < 256; ++b) {
        const char* name = names[static_cast<size_t>(b)];
        if (name == nullptr)
            continue;
        size_t n = std::strlen(name);
        // The name has to end at the text's end or at a dot, so a short mnemonic does not match
        // the beginning of a longer one.
        if (text.compare(0, n, name) != 0 || (text.size() > n && text[n] != '.'))
            continue;
        std::vector<int32_t> types;
        size_t i = n;
        bool ok = true;
        while (i < text.size()) {
            int32_t t = -1;
            // Reads one suffix at i, dot included. It must be followed by the end or another dot,
            // and types sharing a suffix resolve to the highest number. Empty suffixes are
            // skipped, since matching one would leave i in place and the outer loop would not end.
            for (int32_t k = 15; k >= 0 && t < 0; --k) {
                const char* sfx = VM_TypeSuffix(k);
                size_t m = std::strlen(sfx);
                if (m > 0 && text.compare(i, m, sfx) == 0 && (i + m == text.size() || text[i + m] == '.')) {
                    t = k;
                    i += m;
                }
            }
            if (t < 0) {
                ok = false;
                break;
            }
            types.push_back(t);
        }
        auto op = static_cast<uint8_t>(b);
        int32_t want = AsmSyntax_SuffixCount(op);
        // OP_BREAK may have up to two suffixes; the other opcodes need exactly their own count.
        bool countOk = op == OP_BREAK ? types.size() <= 2 : static_cast<int32_t>(types.size()) == want;
        if (!ok || !countOk)
            continue;
        // Missing suffixes read as type 0, or as VT_ERROR for OP_BREAK.
        int32_t first = types.size() > 0 ? types[0] : (op == OP_BREAK ? VT_ERROR : 0);
        int32_t second = types.size() > 1 ? types[1] : (op == OP_BREAK ? VT_ERROR : 0);
        // Both call opcodes are written "call"; a variable type suffix selects OP_CALLV.
        if (std::strcmp(name, "call") == 0)
            op = first == VT_VARIABLE ? OP_CALLV : OP_CALL;
        *opcode = op;
        *t1 = first;
        *t2 = second;
        return true;
    }
    return false;
}

// Encodes <scope>.<name>, <scope>.#<id> or var(<raw word>), where a trailing [] marks an indexed
// access. The low 28 bits hold the id, 0x20000000 says that the scope is in the instruction's
// immediate, and 0x80000000 is set when there is no []. Id 5 with a named scope gives 0xA0000005,
// the same with [] gives 0x20000005, and stack.#5[] gives plain 5. The raw form stores its number
// unchanged and leaves the immediate alone.
bool Encoder::Variable(const std::string& text, uint32_t* operand, int32_t* imm, bool* immSet, std::string* error)
{
    if (text.compare(0, 4, "var(") == 0 && text.back() == ')') {
        int64_t raw;
        if (!ParseInt(text.substr(4, text.size() - 5), &raw)) {
            *error = "bad raw variable operand " + text;
            return false;
        }
        *operand = static_cast<uint32_t>(raw);
        return true;
    }
    size_t dot = text.find('.');
    // The first dot divides the two parts, and a dot at the very start means that the scope is
    // absent.
    if (dot == std::string::npos || dot == 0) {
        *error = "variable operand needs <scope>.<name>: " + text;
        return false;
    }
    std::string scopeText = text.substr(0, dot);
    std::string name = text.substr(dot + 1);
    // A name of just "[]" is not shortened, because nothing would be left of it.
    bool indexed = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
    if (indexed)
        name.resize(name.size() - 2);
    int32_t scope = 0;
    bool inImmediate = true;
    int64_t number;
    if (scopeText == "stack") {
        inImmediate = false;
    } else if (!AsmSyntax_ScopeCode(scopeText, &scope)) {
        // A scope that has no name can be given as its number.
        if (!ParseInt(scopeText, &number)) {
            *error = "unknown scope " + scopeText;
            return false;
        }
        scope = static_cast<int32_t>(number);
    }
    int64_t id = -1;
    if (!name.empty() && name[0] == '#') {
        if (!ParseInt(name.substr(1), &id)) {
            *error = "bad variable id " + name;
            return false;
        }
    } else if (resolver != nullptr && resolver->variableId) {
        id = resolver->variableId(scope, name);
    }
    // Covers a name the resolver does not know, a missing resolver, and a negative number after #.
    if (id < 0) {
        *error = "unknown variable " + name;
        return false;
    }
    *operand = (static_cast<uint32_t>(id) & 0x0FFFFFFFu) | (inImmediate ? 0x20000000u : 0u) | (indexed ? 0u : 0x80000000u);
    if (inImmediate) {
        *imm = scope;
        *immSet = true;
    }
    return true;
}

// Appends one instruction to bytes: the instruction word, then its operand. The caller must have
// set position to the current size of bytes, since branch distances and fixups are reckoned from
// it.
bool Encoder::Line(const std::vector<Token>& all, size_t at, std::vector<uint8_t>* bytes, std::string* error)
{
    std::vector<Token> tokens;
    bool haveImm = false, haveT2 = false;
    int64_t immOverride = 0, t2Override = 0;
    // The overrides are taken out first, so they may stand anywhere after the mnemonic without
    // disturbing the order of the operands.
    for (size_t i = at; i < all.size(); ++i) {
        const Token& t = all[i];
        if (!t.literal && t.text.compare(0, 4, "imm=") == 0) {
            if (!ParseInt(t.text.substr(4), &immOverride)) {
                *error = "bad " + t.text;
                return false;
            }
            haveImm = true;
        } else if (!t.literal && t.text.compare(0, 3, "t2=") == 0) {
            if (!ParseInt(t.text.substr(3), &t2Override)) {
                *error = "bad " + t.text;
                return false;
            }
            haveT2 = true;
        } else {
            tokens.push_back(t);
        }
    }
    // Writes the low byte first: 0x12345678 becomes 78 56 34 12.
    auto emit = [&](uint32_t w) {
        for (int k = 0; k < 4; ++k)
            bytes->push_back(static_cast<uint8_t>(w >> (8 * k)));
    };
    if (tokens[0].text == ".word") {
        for (size_t i = 1; i < tokens.size(); ++i) {
            int64_t v;
            if (!ParseInt(tokens[i].text, &v)) {
                *error = "bad word " + tokens[i].text;
                return false;
            }
            emit(static_cast<uint32_t>(v));
        }
        return true;
    }
    uint8_t op;
    int32_t t1, t2;
    if (!ParseMnemonic(tokens[0].text, &op, &t1, &t2)) {
        *error = "unknown instruction " + tokens[0].text;
        return false;
    }
    if (haveT2)
        t2 = static_cast<int32_t>(t2Override);
    size_t next = 1;
    auto more = [&]() { return next < tokens.size(); };

    // A branch keeps its opcode in the top byte and a signed distance, counted in 4-byte words
    // from the branch itself, in the low 23 bits. Nothing follows the word.
    if (VM_IsBranch(op)) {
        uint32_t word = static_cast<uint32_t>(op) << 24;
        // The unwind form has no target, so its fixed bits take the place of a distance.
        if (op == OP_POPENV && more() && tokens[next].text == "unwind") {
            ++next;
            word |= 0x00F00000u;
        } else {
            // The js flag is bit 23, just above the distance, so the two do not collide.
            if (op == OP_PUSHENV && more() && tokens[next].text == "js") {
                ++next;
                word |= 0x00800000u;
            }
            if (!more()) {
                *error = "branch needs a target";
                return false;
            }
            int64_t target;
            const std::string& label = tokens[next++].text;
            // @N counts words from this instruction: @-2 at offset 16 means offset 8.
            if (label[0] == '@') {
                int64_t rel;
                if (!ParseInt(label.substr(1), &rel)) {
                    *error = "bad branch offset " + label;
                    return false;
                }
                target = static_cast<int64_t>(position) + 4 * rel;
            } else if (!LabelOffset(label, &target)) {
                // The label is not defined so far. The distance stays 0 for now, and the fixup
                // keeps the place and source line for the patch or the error message.
                fixups.push_back({bytes->size(), position, label, line});
                target = static_cast<int64_t>(position);
            }
            int64_t words = (target - static_cast<int64_t>(position)) / 4;
            // Masking keeps the sign bits of a backward jump out of the flag and the opcode: -2 is
            // stored as 0x7FFFFE.
            word |= static_cast<uint32_t>(words) & 0x7FFFFFu;
        }
        if (more()) {
            *error = "unexpected " + tokens[next].text;
            return false;
        }
        emit(word);
        return true;
    }

    int32_t imm = 0;
    bool immSet = false;
    // Operand bytes wait here because they follow the instruction word, and that word cannot be
    // built until the immediate is known.
    std::vector<uint8_t> extra;
    // An operand follows if bit 0x40 of the opcode is set and its first type has a nonzero size.
    bool hasOperand = (op & 0x40) != 0 && g_VMOperandSize[t1] > 0;
    if (hasOperand) {
        if (!more()) {
            *error = "missing operand";
            return false;
        }
        const Token& t = tokens[next++];
        auto put = [&](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            extra.insert(extra.end(), b, b + n);
        };
        int64_t iv;
        double dv;
        switch (t1) {
        case VT_DOUBLE:
            if (!ParseDouble(t.text, &dv)) { *error = "bad double " + t.text; return false; }
            put(&dv, 8);
            break;
        case VT_FLOAT: {
            if (!ParseDouble(t.text, &dv)) { *error = "bad float " + t.text; return false; }
            float f = static_cast<float>(dv);
            put(&f, 4);
            break;
        }
        case VT_INT: {
            // label:NAME stands for the label's byte offset (try targets).
            if (!t.literal && t.text.compare(0, 6, "label:") == 0) {
                std::string name = t.text.substr(6);
                int64_t target = 0;
                if (!LabelOffset(name, &target)) {
                    // The operand starts 4 bytes after the instruction word. The absolute flag
                    // makes the patch store the label's whole offset instead of a distance in
                    // words.
                    Fixup f{position + 4, position, name, line};
                    f.absolute = true;
                    fixups.push_back(f);
                }
                auto v = static_cast<int32_t>(target);
                put(&v, 4);
                break;
            }
            if (!ParseInt(t.text, &iv)) {
                // Text that is not a number can be a function name, though only for OP_CALL and
                // with a resolver; otherwise -1 leads to the error.
                if (op == OP_CALL && resolver != nullptr && resolver->functionIndex)
                    iv = resolver->functionIndex(t.text);
                else
                    iv = -1;
                if (iv < 0) { *error = "unknown function " + t.text; return false; }
            } else if (!FitsInt32(t.text, iv)) {
                // The word would keep the low 32 bits: another number runs.
                *error = tokens[0].text + " " + t.text + " does not fit in 32 bits";
                if (op == OP_PUSH)
                    *error += ": write push.l " + t.text + " for a 64-bit integer or push.d " + t.text + " for a real";
                return false;
            }
            auto v = static_cast<int32_t>(iv);
            put(&v, 4);
            break;
        }
        case VT_LONG:
            if (!ParseInt(t.text, &iv)) { *error = "bad int64 " + t.text; return false; }
            put(&iv, 8);
            break;
        case VT_BOOL: {
            int32_t v;
            if (t.text == "true") v = 1;
            else if (t.text == "false") v = 0;
            else if (ParseInt(t.text, &iv)) v = static_cast<int32_t>(iv);
            else { *error = "bad bool " + t.text; return false; }
            put(&v, 4);
            break;
        }
        case VT_VARIABLE: {
            uint32_t operand;
            // Besides the operand this may set imm to the scope, which then goes into the
            // instruction word.
            if (!Variable(t.text, &operand, &imm, &immSet, error))
                return false;
            put(&operand, 4);
            break;
        }
        case VT_STRING: case VT_DSTRING: {
            int32_t index;
            // A bare #N is a string index taken as written. Quoted text is allowed for VT_STRING
            // alone and is entered in the string table.
            if (!t.literal && !t.text.empty() && t.text[0] == '#' && ParseInt(t.text.substr(1), &iv)) {
                index = static_cast<int32_t>(iv);
            } else if (t.literal && t1 == VT_STRING) {
                index = stringIndex(t.text);
            } else {
                *error = "bad string operand " + t.text;
                return false;
            }
            put(&index, 4);
            break;
        }
        default:
            break;
        }
    }
    // Immediate operands.
    bool takesImmediate = op == OP_PUSHI || (op == OP_PUSH && t1 == VT_ERROR) || op == OP_CALL || op == OP_CALLV
                          || op == OP_DUP || op == OP_BREAK || op == OP_SET;
    // The immediate may be left out, in which case imm stays 0.
    if (takesImmediate && more()) {
        const std::string& text = tokens[next++].text;
        int64_t v;
        // OP_SET keeps its mode from bit 8 upwards, whether given by name or by number: 3 becomes
        // 0x300.
        if (op == OP_SET && AsmSyntax_CompareMode(text) > 0) {
            v = int64_t(AsmSyntax_CompareMode(text)) << 8;
        } else if (!ParseInt(text, &v)) {
            *error = "bad immediate " + text;
            return false;
        } else if (op == OP_SET) {
            v <<= 8;
        } else if ((op == OP_PUSHI || op == OP_PUSH) && (v < INT16_MIN || v > INT16_MAX)) {
            // The short forms keep 16 bits of their number.
            *error = tokens[0].text + " " + text + " does not fit in 16 bits: write push.i " + text;
            return false;
        }
        imm = static_cast<int32_t>(v);
        immSet = true;
    }
    // JavaScript forms of the value handlers.
    while (more() && AsmSyntax_HasJSForm(op)) {
        // js and js2 replace the same four bits, so the later of the two wins, while unsigned adds
        // a separate bit and is accepted only for OP_SHR.
        const std::string& word = tokens[next].text;
        if (word == "js" || word == "js2")
            imm = (imm & ~0x0F00) | (word == "js" ? 0x100 : 0x200);
        else if (word == "unsigned" && op == OP_SHR)
            imm |= 0x8000;
        else
            break;
        ++next;
    }
    if (more()) {
        *error = "unexpected " + tokens[next].text;
        return false;
    }
    // Applied last, so imm= replaces whatever the scope, the immediate operand and the js words
    // have put together.
    if (haveImm)
        imm = static_cast<int32_t>(immOverride);
    (void)immSet;
    emit(VM_MakeWord(op, t1, t2, imm));
    bytes->insert(bytes->end(), extra.begin(), extra.end());
    return true;
}

// False means that the label has not been defined so far: during encoding that calls for a fixup,
// and in the final pass it is an error.
bool Encoder::LabelOffset(const std::string& label, int64_t* offset) const
{
    auto it = labels.find(label);
    if (it == labels.end())
        return false;
    *offset = it->second;
    return true;
}

}  // namespace asm_detail

using namespace asm_detail;

// A label is a letter or underscore, then letters, digits or underscores, then a colon: "a1:"
// counts, while "1a:" and a lone ":" do not.
static bool IsLabel(const Token& t)
{
    if (t.literal || t.text.size() < 2 || t.text.back() != ':')
        return false;
    for (size_t i = 0; i + 1 < t.text.size(); ++i) {
        char c = t.text[i];
        bool ok = c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (i > 0 && c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    return true;
}

// The resolver may be null; names that need it then fail as unknown. After a failure out still
// holds what was assembled up to that point, so callers should use it only when the result is
// true.
bool Asm_Assemble(const std::string& text, AsmProgram* out, std::string* error, const AsmResolver* resolver)
{
    out->code.clear();
    out->strings.clear();
    out->lineStarts.clear();
    std::map<std::string, int32_t> strings;
    Encoder enc;
    enc.resolver = resolver;
    // Equal texts share an index: "a", "b", "a" give 0, 1, 0. The map and out->strings grow
    // together, so an index is the text's position in the table.
    enc.stringIndex = [&](const std::string& s) {
        auto it = strings.find(s);
        if (it != strings.end())
            return it->second;
        auto index = static_cast<int32_t>(out->strings.size());
        strings[s] = index;
        out->strings.push_back(s);
        return index;
    };
    auto fail = [&](int line, const std::string& message) {
        *error = "line " + std::to_string(line) + ": " + message;
        return false;
    };
    int lineNo = 0;
    size_t start = 0;
    // The <= lets empty text and an empty last line through once. After the last line start is one
    // past the size, which ends the loop for lines that skip the break at the bottom.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        std::vector<Token> tokens;
        std::string message;
        if (!Tokenize(line, &tokens, &message))
            return fail(lineNo, message);
        size_t at = 0;
        // Several labels may precede one instruction. On a line of their own they name the next
        // instruction, or the end of the code if none follows.
        while (at < tokens.size() && IsLabel(tokens[at])) {
            std::string name = tokens[at].text.substr(0, tokens[at].text.size() - 1);
            if (enc.labels.count(name) != 0)
                return fail(lineNo, "label " + name + " defined twice");
            enc.labels[name] = static_cast<int64_t>(out->code.size());
            ++at;
        }
        if (at >= tokens.size())
            continue;
        // Set before the call, because Line copies both values into its fixups.
        enc.position = out->code.size();
        enc.line = lineNo;
        // Offsets are added in ascending order, which the binary search in Asm_LineAt depends on.
        out->lineStarts.emplace_back(enc.position, lineNo);
        if (!enc.Line(tokens, at, &out->code, &message))
            return fail(lineNo, message);
        if (end == text.size())
            break;
    }
    // All labels are known by now, so one that is still missing does not exist; the error names
    // the line that used it.
    for (const Fixup& f : enc.fixups) {
        int64_t target;
        if (!enc.LabelOffset(f.label, &target))
            return fail(f.line, "unknown label " + f.label);
        if (f.absolute) {
            auto v = static_cast<int32_t>(target);
            std::memcpy(out->code.data() + f.wordPos, &v, 4);
            continue;
        }
        // A branch at offset 4 to a label at 20 gets (20 - 4) / 4 = 4 words.
        int64_t words = (target - static_cast<int64_t>(f.instruction)) / 4;
        uint32_t word;
        std::memcpy(&word, out->code.data() + f.wordPos, 4);
        // The top 9 bits, the opcode and the js flag, stay as encoded; the distance alone is
        // replaced.
        word = (word & ~0x7FFFFFu) | (static_cast<uint32_t>(words) & 0x7FFFFFu);
        std::memcpy(out->code.data() + f.wordPos, &word, 4);
    }
    return true;
}

int Asm_LineAt(const AsmProgram& program, size_t at)
{
    auto next = std::upper_bound(program.lineStarts.begin(), program.lineStarts.end(), at,
                                 [](size_t offset, const std::pair<size_t, int>& start) { return offset < start.first; });
    return next == program.lineStarts.begin() ? 0 : std::prev(next)->second;
}
