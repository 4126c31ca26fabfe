/*
 * Checks the String methods on text held as UTF-8 bytes but indexed in UTF-16 units, as scripts
 * expect. Node gives the expected answers for ordinary text, damaged bytes, halves of surrogate
 * pairs and very long texts, so every index has to agree with its count of units. Fixed rows cover
 * the runtime's own departures, and the last tests cover splitting into units, trimming and the
 * limit on result length.
 */
#include <gtest/gtest.h>

#include "js_eval_util.h"

namespace {

using Strings = jseval::Library;

TEST_F(Strings, MethodsMatchNode)
{
    // Indexes count UTF-16 units, so 'a😀b' has length 4 and its b is at 3. In replacement text $&
    // is the match, $` what precedes it and $' what follows, so 'x-y' becomes x[x|y]y; $1 stays as
    // written because a text pattern has no groups. The fromCharCode rows with 0 make sure that a
    // zero unit does not end the text, and 65601 wraps to 65.
    ExpectNode({
        "'abc'.charAt(1)", "'abc'.charAt(-1)", "'héllo'.charAt(1)", "'a😀b'.charAt(3)", "'a😀b'.length",
        "'abc'.charCodeAt(0)", "'é'.charCodeAt(0)", "'abc'.charCodeAt(5)", "'abc'.charCodeAt(-1)", "'abc'.charAt(5)", "'abcabc'.indexOf('c')", "'abcabc'.indexOf('c',3)",
        "'abcabc'.indexOf('c',-5)", "'abcabc'.indexOf('',10)", "'abcabc'.indexOf('x')", "'😀a'.indexOf('a')",
        "'abcabc'.lastIndexOf('bc')", "'abcabc'.lastIndexOf('bc',3)", "'aaa'.lastIndexOf('ab')",
        "'hello'.slice(1,-1)", "'hello'.slice(-3)", "'hello'.slice(3,1)",
        "'héllo'.slice(1,3)", "'hello'.substring(3,1)", "'hello'.substring(-2,2)", "'hello'.substring(2)",
        "'a-b-c'.split('-')", "'a-b-c'.split('-',2)", "'a,b'.split(',',undefined)", "'xundefinedy'.split(undefined)",
        "''.split(undefined)", "'a,b'.split(undefined,0)", "''.split('')", "''.split('-')", "'a-b'.split()",
        "'ab'.split('')", "'é'.split('')", "'a😀b'.split('').length", "'😀'.split('\\ud83d').length",
        "'abcabc'.lastIndexOf('a',-1)", "'abcabc'.lastIndexOf('a',NaN)", "'abcabc'.lastIndexOf('b',undefined)",
        "'a--b'.split('-')", "'-a-'.split('-')", "'abc'.split('abc')", "'a-b-c'.split('-',0)",
        "'x-y'.replace('-','$&$&')", "'x-y'.replace('-','$$')", "'x-y'.replace('-','$1')", "'x-y'.replace('-','[$`|$\\']')",
        "'x-y'.replace('-','z$')", "'x-y'.replace('q','z')", "'aXbX'.replace('X','_')", "'x-y'.replace('-',isOdd)",
        "'  \\t hi \\n '.trim()", "'\\u00a0x\\u2028'.trim()", "'\\vx\\v'.trim()", "'\\ufeffx\\u3000'.trim()",
        "'\\u200bx\\u00ad'.trim()", "'\\u2000\\u200ax\\u2029\\u1680'.trim()", "'\\ue000x'.trim()",
        "'ABC def'.toLowerCase()", "'àéî ωμέγα жё'.toUpperCase()",
        "'ÀÉÎ ΩΜΈΓΑ ЖЁ'.toLowerCase()", "'ab'.concat('cd',1,null)", "String.fromCharCode(72,105)",
        "String.fromCharCode(0x20ac)", "String.fromCharCode(65,0,66)", "String.fromCharCode(65,0,66).length",
        "String.fromCharCode(65,0,66).charCodeAt(1)", "String.fromCharCode(65,0,66).slice(1)", "String.fromCharCode(0,66).indexOf('B')",
        "String.fromCharCode(NaN).length", "String.fromCharCode(65,0).concat('B').length", "String.fromCharCode(0).split('')",
        "String.fromCharCode(0,65).toLowerCase()", "String.fromCharCode(65,0,66).charAt(1).length", "String.fromCharCode(0xd83d,0xde00)", "String.fromCharCode(65.9,65601)",
        "String()", "String(12.5)", "new String('ab').length", "'abc'.localeCompare('abd')",
        "Object.keys(new String('ab'))", "new String('a😀').hasOwnProperty('2')", "Object.keys(new String(''))",
        "new String('ab').hasOwnProperty('1')", "new String('ab').hasOwnProperty('01')",
        "new String('ab').hasOwnProperty('5')",
        "new String('ab').hasOwnProperty('-1')", "Object.getOwnPropertyNames(new String('ab'))",
        "Object.getOwnPropertyDescriptor(new String('ab'),'1').value",
        "Object.getOwnPropertyDescriptor(new String('ab'),'1').writable",
        "Object.getOwnPropertyDescriptor(new String('ab'),'1').enumerable",
        "String.prototype.toString()", "String.prototype.length",
    });
}

// Text with bad bytes or a sequence cut at its end: each bad part reads as
// one U+FFFD and the text's end bounds the last sequence.
TEST_F(Strings, BadAndCutSequencesReadAsReplacementCharacters)
{
    // E2 82 begins a three-byte sequence that never finishes, so both bytes together count as one
    // unit and 'A' plus them has length 2. FF and FE can start nothing and count one each, as do
    // C0 and 80. The literals are broken before b because a C++ hex escape would otherwise take
    // that letter as another digit.
    ExpectNode({
        "'A\xE2\x82'.length", "'A\xE2\x82'.charCodeAt(1)", "'\xE2\x82Z'.length", "'\xE2\x82Z'.charCodeAt(1)",
        "'\xF0\x9F\x98'.length", "'\xF0\x9F\x98'.charCodeAt(0)", "'\xFF\xFEx'.length", "'\xFF\xFEx'.indexOf('x')",
        "'\xC0\x80'.length", "'\x80'.charCodeAt(0)", "'a\xF0\x9F\x98\x80" "b'.indexOf('b')",
        "'a\xF0\x9F\x98\x80" "b'.charCodeAt(2)", "'\xE2\x82\xE2\x82\xAC'.length", "'\xE2\x82\xE2\x82\xAC'.charCodeAt(1)",
    });
}

// A surrogate pair cut by one method and joined by another gives the same
// units as in the language: a half is written as its own three-byte
// sequence, and a high half followed by a low one reads as one pair again.
TEST_F(Strings, SurrogatePairsCutAndJoinedAcrossMethods)
{
    // A search works on units and may match inside a pair: in '😀😀' the low half is first found at
    // 1, and low followed by high also matches at 1, across the two characters. The String object
    // rows repeat the same indexing through new String, whose result must not differ from that of
    // the plain text.
    ExpectNode({
        "'a😀b'.slice(0,2).length", "'a😀b'.slice(0,2).charCodeAt(1)", "'a😀b'.slice(2).charCodeAt(0)",
        "'a😀b'.slice(2).length", "'a😀b'.substring(2,1).charCodeAt(0)", "'a😀b'.charAt(1).charCodeAt(0)",
        "'a😀b'.slice(0,2).concat('a😀b'.slice(2)).length", "'a😀b'.slice(0,2).concat('a😀b'.slice(2)).indexOf('😀')",
        "'a😀b'.slice(0,2).concat('a😀b'.slice(2)).charCodeAt(2)", "'😀'.charAt(0).concat('😀'.charAt(1)).lastIndexOf('😀')",
        "'😀😀'.indexOf('\\ude00')", "'😀😀'.lastIndexOf('\\ud83d')", "'😀😀'.indexOf('\\ude00\\ud83d')",
        "'😀😀'.lastIndexOf('\\ude00',2)", "String.fromCharCode(0xd83d).concat(String.fromCharCode(0xde00)).length",
        "'\\ud83d\\ude00'.length", "'\\ud83d\\ude00'.indexOf('😀')", "new String('😀').hasOwnProperty('1')",
        "Object.keys(new String('a😀'))", "'😀x'.slice(-2,-1).charCodeAt(0)", "'😀x'.substring(1).length",
        "'A\xE2\x82'.slice(1).length", "'A\xE2\x82'.slice(1)", "'\xE2\x82Z'.substring(1)",
        "'\xFF\xFEx'.lastIndexOf('\xEF\xBF\xBD')", "'\xF0\x9F\x98'.charAt(0)",
        "new String('a😀b').slice(0,2).charCodeAt(1)", "new String('a😀b').charCodeAt(2)", "new String('a😀b').indexOf('b')",
        "new String('😀😀').lastIndexOf('\\ud83d')", "new String('a😀b').substring(3,1).length", "new String('a😀b').charAt(3)",
        "new String('a😀b').concat('c')", "new String('\xE2\x82Z').indexOf('Z')", "new String('x')['0']", "'a😀b'['3']",
        "Object('a😀b').indexOf('b')",
        "'\xF0\x9F\x98'.concat('\x80').length", "'a\xC0\x80" "b'.slice(1,3).length", "'a\xC0\x80" "b'.indexOf('b')",
    });
}

// Long texts: the String methods index the whole text the same way (rows
// are named by their method part only, the text is 140 KB).
TEST_F(Strings, LongTextsIndexLikeShortOnes)
{
    // This test asks the oracle directly instead of using ExpectNode, so it has to handle a
    // missing node itself.
    if (!jstest::NodeAvailable())
        GTEST_SKIP() << "node is not installed";
    std::string text;
    // Each round adds 7 bytes but 4 units: a, the two halves of the emoji, and é. After 20000
    // rounds that is 140000 bytes and 80000 units, which puts the closing Z at index 80000.
    for (int i = 0; i < 20000; ++i)
        text += "a\xF0\x9F\x98\x80\xC3\xA9";
    text += "Z";
    // Many positions fall inside a pair on purpose. The last round starts at 79996, so 79998 is
    // the low half of its emoji and 79999 is é. The search from 79990 also begins on a low half
    // and must go on to the next emoji, at 79993.
    const std::vector<std::string> kCalls = {
        ".length", ".indexOf('Z')", ".lastIndexOf('😀')", ".lastIndexOf('a', 40000)", ".charCodeAt(79998)",
        ".charCodeAt(79999)", ".slice(-2)", ".slice(-3).charCodeAt(0)", ".substring(59998, 60003).length", ".substring(59998, 60003).charCodeAt(0)",
        ".substring(59999, 60003)", ".indexOf('\xC3\xA9Z')", ".indexOf('😀', 79990)", ".slice(1,2).charCodeAt(0)",
        ".split('Z').length", ".slice(40000).length", ".charAt(40001).charCodeAt(0)",
    };
    std::vector<std::string> lines;
    for (const std::string& call : kCalls)
        lines.push_back("'" + text + "'" + call);
    std::vector<std::string> answers = jstest::Oracle("eval", lines);
    // Stops here if the oracle returned too few answers, because the loop below indexes both lists
    // together.
    ASSERT_EQ(answers.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Eval(lines[i]), answers[i]) << kCalls[i];
}

// The Part's own answers where they differ from the language.
TEST_F(Strings, DeviationsFromTheLanguage)
{
    ExpectRows({
        {"'straße'.toUpperCase()", "\"STRA\xe1\xba\x9e" "E\""},  // simple mappings only
        {"'ΣΑΣ'.toLowerCase()", "\"\xcf\x83\xce\xb1\xcf\x83\""},
        {"'a'.localeCompare('B')", "1"},              // bytes, not the locale
        {"'😀'.localeCompare('\\uffff')", "1"},       // UTF-8 order: astral after BMP
        {"'x'.match('x')", "throw:ReferenceError:unimplemented function"},
        {"'x'.search('x')", "throw:ReferenceError:unimplemented function"},
        {"'x'.toLocaleUpperCase()", "throw:ReferenceError:unimplemented function"},
        {"'x'.toLocaleLowerCase()", "throw:ReferenceError:unimplemented function"},
        {"String(opaque)", "throw:TypeError:NoMessage"},
        {"new String(opaque)", "throw:TypeError:Could not convert argument to a string in new String"},
        {"String.fromCharCode(0xd83d,65)", "\"\xed\xa0\xbd" "A\""},
        {"'\\u007f\\u07ff\\uffff'.toUpperCase()", "\"\x7f\xdf\xbf\xef\xbf\xbf\""},
        {"new String('ab')['[[PrimitiveValue_UTF16]]']", "undefined"},  // internal names reach nothing
        {"decodeURI('x')", "throw:ReferenceError:unimplemented function"},
        {"encodeURIComponent('x')", "throw:ReferenceError:unimplemented function"},
    });
}

TEST_F(Strings, SplitByTheEmptyTextCutsUnitsAndTrimRemovesTheByteOrderMark)
{
    EXPECT_EQ(Eval("'é'.split('').length"), "1");
    // 55357 is 0xD83D, the high half: splitting by the empty text cuts between units, even inside
    // a pair.
    EXPECT_EQ(Eval("'😀'.split('')[0].charCodeAt(0)"), "55357");
    EXPECT_EQ(Eval("'\\ufeffx'.trim().length"), "1");
}

// Results past the maximum text length raise RangeError instead of building
// gigabytes; replace grows past 32 KB as needed.
TEST_F(Strings, LongResultsGrowUpToTheMaximumLength)
{
    std::string big(40000, 'a');
    // The 40000 letters before the dash stay and $` inserts them once more in its place, which
    // makes 80000.
    EXPECT_EQ(Eval("'" + big + "-'.replace('-','$`').length"), "80000");
    EXPECT_EQ(Eval("'" + big + "'.replace('a', 'b').length"), "40000");
    // 32 KB of text, the match replaced by 8,200 copies of the text after
    // it: past 2^28 bytes, refused before anything is built.
    std::string text(1 << 15, 'x');
    std::string rep;
    // Each $' stands for the 32767 characters after the first x, so 8200 of them ask for
    // 268689400, just over the 268435456 of 2^28.
    for (int i = 0; i < 8200; ++i)
        rep += "$'";
    // The replacement sits in double quotes because it is full of apostrophes.
    EXPECT_EQ(Eval("'" + text + "'.replace('x',\"" + rep + "\")"), "throw:RangeError:Invalid string length");
    // The first 8000 characters hold 4000 whole $' pairs. The result is 4000 copies of the tail
    // plus the tail itself, about 131 million characters and under the limit, so this one must be
    // built.
    EXPECT_EQ(Eval("'" + text + "'.replace('x',\"" + rep.substr(0, 8000) + "\").length"), std::to_string(32767 * 4000 + 32767));
}

}  // namespace
