// The tile word built-ins against an independent bit model in Python, and
// their refusals of wrong argument counts and kinds.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "layer_builtin_fixture.h"

namespace {

// Ties a built-in to the word that names it in the input of the Python model, so one table drives
// both sides.
struct Op {
    const char* name;
    TBuiltinFunction f;
    // Either 1 or 2, the exact number of arguments, because the built-ins refuse any other count.
    int argc;
};

// The names have to match what tile_word_oracle.py reads; renaming one here means changing the
// script too.
const Op kOps[] = {
    {"set_empty", F_TileSetEmpty, 1},   {"set_index", F_TileSetIndex, 2},   {"set_flip", F_TileSetFlip, 2},
    {"set_mirror", F_TileSetMirror, 2}, {"set_rotate", F_TileSetRotate, 2}, {"get_empty", F_TileGetEmpty, 1},
    {"get_index", F_TileGetIndex, 1},   {"get_flip", F_TileGetFlip, 1},     {"get_mirror", F_TileGetMirror, 1},
    {"get_rotate", F_TileGetRotate, 1},
};

// Tile words are plain numbers, so the tests use the base fixture for its Call helper and add no
// layers of their own.
class TileWordBuiltins : public layertest::LayerWorld {};

// Runs every operation on every word, and the two-argument ones with every argument, then compares
// all answers with the model. That makes 4 x 15 x 8 + 6 x 15 = 570 calls.
TEST_F(TileWordBuiltins, MatchTheBitModel)
{
    // Words in both their signed and unsigned forms, with spare bits set.
    const double tiles[] = {0,          5,           268435461 /* mirror + 5 */, 2147483647,  4294967295,
                            -1,         -2147483648, 2147483648,                 267911169,   524287,
                            524288,     1879572479,  -268435451,                 1610612741,  3758096389};
    // 0.5 and 0.6 test where a real begins to count as true, and 524287 and 524288 lie on either
    // side of 2 to the 19th.
    const double args[] = {0, 1, 0.5, 0.6, 5, 524287, 524288, 7340032};
    std::ostringstream cases;
    // Runs parallel to got, entry for entry, so that a failure can name the call behind it.
    std::vector<std::string> calls;
    std::vector<double> got;
    for (const Op& op : kOps)
        for (double tile : tiles)
            for (double arg : (op.argc == 2 ? std::vector<double>(std::begin(args), std::end(args)) : std::vector<double>{0})) {
                char line[128];
                // %.0f writes the word in full without an exponent, and %.17g has enough digits
                // for the model to read back the same double, which matters for 0.6. One-argument
                // operations still write a 0, so each line has three fields.
                std::snprintf(line, sizeof line, "%s %.0f %.17g", op.name, tile, arg);
                cases << line << "\n";
                calls.push_back(line);
                // The filler 0 is left out of the real call, which would otherwise be refused for
                // its argument count.
                std::vector<RValue> a{RValue_Real(tile)};
                if (op.argc == 2)
                    a.push_back(RValue_Real(arg));
                got.push_back(Call(op.f, a));
            }
    // All lines go to the model in one run, and its answers come back in the same order.
    std::istringstream expected(layertest::RunOracle("tile_word_oracle.py", cases.str()));
    for (size_t i = 0; i < calls.size(); ++i) {
        long long want = 0;
        // Stops at once if the model gives fewer answers than there were calls, since later
        // comparisons would mean nothing.
        ASSERT_TRUE(expected >> want) << "oracle ended at " << calls[i];
        EXPECT_EQ(static_cast<long long>(got[i]), want) << calls[i];
        // The cast in the check above drops fractions, so 5.5 would pass for 5; this one demands a
        // whole number.
        EXPECT_EQ(got[i], static_cast<double>(static_cast<long long>(got[i]))) << calls[i];
    }
}

// Fixed words worked out by hand, which hold even if the model and the built-ins were to share a
// mistake.
TEST_F(TileWordBuiltins, KnownWords)
{
    double mirrored = Call(F_TileSetMirror, {RValue_Real(0), RValue_Real(1)});
    // Setting the index must leave the mirror bit alone: 0x10000000 with index 5 gives 0x10000005.
    double word = Call(F_TileSetIndex, {RValue_Real(mirrored), RValue_Real(5)});
    EXPECT_EQ(word, 0x10000005);
    EXPECT_EQ(Call(F_TileGetIndex, {RValue_Real(word)}), 5);
    EXPECT_EQ(Call(F_TileGetEmpty, {RValue_Real(word)}), 0);
    EXPECT_EQ(Call(F_TileGetMirror, {RValue_Real(word)}), 1);
    // the flag getters also take 64-bit integers
    EXPECT_EQ(Call(F_TileGetMirror, {RValue_Int64(0x10000005)}), 1);
    EXPECT_EQ(Call(F_TileGetRotate, {RValue_Int64(0x10000005)}), 0);
}

// Each refusal has to give both the answer -1 and its exact message. The getters report under
// tilemap_tile_ names and the setters under tile_ names. An Int32 word is refused by the rotate
// setter, although the flag getters accept an Int64.
TEST_F(TileWordBuiltins, RefusalsAnswerMinusOneWithTheirMessage)
{
    RValue text = RValue_Undefined();
    // A string that looks like a number, to show that text is refused and not converted.
    RValue_SetString(&text, "5");
    struct Case {
        TBuiltinFunction f;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {F_TileSetEmpty, {}, "tile_set_empty() - wrong number of arguments"},
        {F_TileSetEmpty, {text}, "tile_set_empty() - parameter wrong type"},
        {F_TileSetIndex, {RValue_Real(0), text}, "tile_set_index() - parameter wrong type"},
        {F_TileSetFlip, {RValue_Real(0)}, "tile_set_flip() - wrong number of arguments"},
        {F_TileSetRotate, {RValue_Int32(1), RValue_Real(1)}, "tile_set_rotate() - parameter wrong type"},
        {F_TileGetEmpty, {RValue_Real(0), RValue_Real(0)}, "tilemap_tile_get_empty() - wrong number of arguments"},
        {F_TileGetIndex, {RValue_Bool(true)}, "tilemap_tile_get_index() - parameter wrong type"},
        {F_TileGetFlip, {text}, "tilemap_tile_get_flip() - parameter wrong type"},
        {F_TileGetMirror, {}, "tilemap_tile_get_mirror() - wrong number of arguments"},
    };
    for (Case& c : cases) {
        // Cleared for each case, so that a message left by the one before cannot satisfy the
        // check.
        g_ErrorState.lastError.clear();
        EXPECT_EQ(Call(c.f, c.args), -1) << c.message;
        EXPECT_EQ(g_ErrorState.lastError, c.message);
    }
    // Freed after the loop, because the cases built from this value are used until then.
    RValue_Free(&text);
}

// The mask is kept as 32 bits and returned as unsigned, whichever sign it was written with.
TEST_F(TileWordBuiltins, GlobalMaskRoundTripsUnsigned)
{
    Call(F_TilemapSetGlobalMask, {RValue_Real(4294967295.0)});
    EXPECT_EQ(Call(F_TilemapGetGlobalMask, {}), 4294967295.0);
    // -2 wraps to 2 to the 32nd minus 2, which is 4294967294.
    Call(F_TilemapSetGlobalMask, {RValue_Real(-2)});
    EXPECT_EQ(Call(F_TilemapGetGlobalMask, {}), 4294967294.0);
    Call(F_TilemapSetGlobalMask, {RValue_Real(0x7FFFFFFF)});
    EXPECT_EQ(Call(F_TilemapGetGlobalMask, {}), 0x7FFFFFFF);
}

}  // namespace
