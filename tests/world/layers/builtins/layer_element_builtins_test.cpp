// Background and sprite element built-ins: creation with their defaults,
// setters read back by getters, lookup by name, existence per kind,
// destruction whatever the kind, and the answers for missing elements.
#include "layer_builtin_fixture.h"

#include "world/room.h"

namespace {

using layertest::CallCase;

// Gives each test one script-made layer at depth 0 to put its elements on. The tests pass its id
// as a double, as a script would, and use layer + 100 as the id of a layer that does not exist.
class ElementBuiltins : public layertest::LayerWorld {
protected:
    // The base setup has to come first, because layer_create needs the current room. If the
    // assertion here fails, GoogleTest skips the test body, so no test runs with a bad layer id.
    void SetUp() override
    {
        LayerWorld::SetUp();
        layer = Call(F_LayerCreate, {R(0)});
        ASSERT_GE(layer, 0);
    }
    // Starts at -1, the answer of a failed create, until SetUp stores a real id.
    double layer = -1;
};

// Reads every default first, then sets new values, then reads them back. Each new value differs
// from its default, so a setter that did nothing would be noticed.
TEST_F(ElementBuiltins, BackgroundDefaultsSettersAndGetters)
{
    // Arguments are the layer and then the sprite index, so the sprite row expects 3.
    double bg = Call(F_LayerBackgroundCreate, {R(layer), R(3)});
    ASSERT_GE(bg, 0);
    // Flags are given as reals and decided near one half: 0.4 hides the background, while 0.6
    // turns vertical tiling on. Blend is a 32-bit value read back as signed, so writing
    // 4294967295, which has all 32 bits set, reads as -1, the same as the default. The rows that
    // refuse a call come last and leave the element as it was.
    RunTable({
        {"visible", F_LayerBackgroundGetVisible, {R(bg)}, 1},
        {"sprite", F_LayerBackgroundGetSprite, {R(bg)}, 3},
        {"htiled", F_LayerBackgroundGetHtiled, {R(bg)}, 0},
        {"vtiled", F_LayerBackgroundGetVtiled, {R(bg)}, 0},
        {"xscale", F_LayerBackgroundGetXscale, {R(bg)}, 1},
        {"yscale", F_LayerBackgroundGetYscale, {R(bg)}, 1},
        {"blend is signed", F_LayerBackgroundGetBlend, {R(bg)}, -1},
        {"alpha", F_LayerBackgroundGetAlpha, {R(bg)}, 1},
        {"index", F_LayerBackgroundGetIndex, {R(bg)}, 0},
        {"speed", F_LayerBackgroundGetSpeed, {R(bg)}, 1},
        {"exists", F_LayerBackgroundExists, {R(layer), R(bg)}, 1},
        {"not a sprite", F_LayerSpriteExists, {R(layer), R(bg)}, 0},
        {"made by a script: no name", F_LayerBackgroundGetId, {R(layer)}, -1},
        {"hide", F_LayerBackgroundVisible, {R(bg), R(0.4)}, -1},
        {"change", F_LayerBackgroundChange, {R(bg), R(8)}, -1},
        {"htile", F_LayerBackgroundHtiled, {R(bg), R(1)}, -1},
        {"vtile", F_LayerBackgroundVtiled, {R(bg), R(0.6)}, -1},
        {"xscale", F_LayerBackgroundXscale, {R(bg), R(2.5)}, -1},
        {"yscale", F_LayerBackgroundYscale, {R(bg), R(-1)}, -1},
        {"blend", F_LayerBackgroundBlend, {R(bg), R(0x00FF00)}, -1},
        {"alpha", F_LayerBackgroundAlpha, {R(bg), R(0.25)}, -1},
        {"index", F_LayerBackgroundIndex, {R(bg), R(2)}, -1},
        {"speed", F_LayerBackgroundSpeed, {R(bg), R(15)}, -1},
        {"hidden", F_LayerBackgroundGetVisible, {R(bg)}, 0},
        {"changed", F_LayerBackgroundGetSprite, {R(bg)}, 8},
        {"htiled", F_LayerBackgroundGetHtiled, {R(bg)}, 1},
        {"vtiled", F_LayerBackgroundGetVtiled, {R(bg)}, 1},
        {"xscaled", F_LayerBackgroundGetXscale, {R(bg)}, 2.5},
        {"yscaled", F_LayerBackgroundGetYscale, {R(bg)}, -1},
        {"blended", F_LayerBackgroundGetBlend, {R(bg)}, 0x00FF00},
        {"alpha read back", F_LayerBackgroundGetAlpha, {R(bg)}, 0.25},
        {"an unsigned blend keeps its bits", F_LayerBackgroundBlend, {R(bg), R(4294967295.0)}, -1},
        {"read back signed", F_LayerBackgroundGetBlend, {R(bg)}, -1},
        {"index read back", F_LayerBackgroundGetIndex, {R(bg)}, 2},
        {"speed read back", F_LayerBackgroundGetSpeed, {R(bg)}, 15},
        {"setter wants reals", F_LayerBackgroundAlpha, {R(bg), S("1")}, -1,
         "layer_background_alpha() - parameter wrong type"},
        {"getter wants a real", F_LayerBackgroundGetAlpha, {S("1")}, -1,
         "layer_background_get_alpha() - parameter wrong type"},
        {"getter counts", F_LayerBackgroundGetAlpha, {R(bg), R(1)}, -1,
         "layer_background_get_alpha() - wrong number of arguments"},
        {"create on a missing layer", F_LayerBackgroundCreate, {R(layer + 100), R(1)}, -1, "",
         "layer_background_create() - could not find specified layer in current room\n"},
    });
}

// A missing element does not give one common answer. Visible and both scales answer 1, sprite and
// index answer -1, and the rest answer 0, so a script cannot tell from visible alone whether the
// background exists.
TEST_F(ElementBuiltins, MissingBackgroundAnswersItsNotFoundValues)
{
    // Far above the ids these few creations reach, so it names no element in the room.
    double none = 987654;
    // No row expects a message: unlike creation on a missing layer, reading or setting a missing
    // background is silent, and so is the existence check on a missing layer.
    RunTable({
        {"visible", F_LayerBackgroundGetVisible, {R(none)}, 1},
        {"sprite", F_LayerBackgroundGetSprite, {R(none)}, -1},
        {"htiled", F_LayerBackgroundGetHtiled, {R(none)}, 0},
        {"xscale", F_LayerBackgroundGetXscale, {R(none)}, 1},
        {"yscale", F_LayerBackgroundGetYscale, {R(none)}, 1},
        {"blend", F_LayerBackgroundGetBlend, {R(none)}, 0},
        {"alpha", F_LayerBackgroundGetAlpha, {R(none)}, 0},
        {"index", F_LayerBackgroundGetIndex, {R(none)}, -1},
        {"speed", F_LayerBackgroundGetSpeed, {R(none)}, 0},
        {"set is ignored", F_LayerBackgroundAlpha, {R(none), R(1)}, -1},
        {"exists", F_LayerBackgroundExists, {R(layer), R(none)}, 0},
        {"exists on a missing layer", F_LayerBackgroundExists, {R(layer + 100), R(none)}, 0},
    });
}

// Same plan as the background test: defaults, setters, values read back, then refusals. The main
// difference to keep is the blend, which sprites return as unsigned and backgrounds as signed.
TEST_F(ElementBuiltins, SpriteDefaultsSettersAndGetters)
{
    // The order is layer, x, y, sprite. Four different values make a swapped pair show up in the
    // first three rows.
    double sp = Call(F_LayerSpriteCreate, {R(layer), R(10.5), R(-4), R(2)});
    ASSERT_GE(sp, 0);
    // The default blend has all 32 bits set and reads as 4294967295 here, where a background gives
    // -1 for the same bits. Index and speed keep fractions, as 1.5 and 0.25 show. One string among
    // the arguments of create is enough to refuse the whole call, with the wording "argument type
    // invalid" instead of "parameter wrong type".
    RunTable({
        {"sprite", F_LayerSpriteGetSprite, {R(sp)}, 2},
        {"x", F_LayerSpriteGetX, {R(sp)}, 10.5},
        {"y", F_LayerSpriteGetY, {R(sp)}, -4},
        {"index", F_LayerSpriteGetIndex, {R(sp)}, 0},
        {"speed", F_LayerSpriteGetSpeed, {R(sp)}, 1},
        {"xscale", F_LayerSpriteGetXscale, {R(sp)}, 1},
        {"yscale", F_LayerSpriteGetYscale, {R(sp)}, 1},
        {"angle", F_LayerSpriteGetAngle, {R(sp)}, 0},
        {"blend is unsigned", F_LayerSpriteGetBlend, {R(sp)}, 4294967295.0},
        {"alpha", F_LayerSpriteGetAlpha, {R(sp)}, 1},
        {"exists", F_LayerSpriteExists, {R(layer), R(sp)}, 1},
        {"not a background", F_LayerBackgroundExists, {R(layer), R(sp)}, 0},
        {"change", F_LayerSpriteChange, {R(sp), R(5)}, -1},
        {"index", F_LayerSpriteIndex, {R(sp), R(1.5)}, -1},
        {"speed", F_LayerSpriteSpeed, {R(sp), R(0.25)}, -1},
        {"xscale", F_LayerSpriteXscale, {R(sp), R(2)}, -1},
        {"yscale", F_LayerSpriteYscale, {R(sp), R(3)}, -1},
        {"angle", F_LayerSpriteAngle, {R(sp), R(45)}, -1},
        {"blend", F_LayerSpriteBlend, {R(sp), R(0x0000FF)}, -1},
        {"alpha", F_LayerSpriteAlpha, {R(sp), R(0.5)}, -1},
        {"x", F_LayerSpriteX, {R(sp), R(1)}, -1},
        {"y", F_LayerSpriteY, {R(sp), R(2)}, -1},
        {"changed", F_LayerSpriteGetSprite, {R(sp)}, 5},
        {"index read back", F_LayerSpriteGetIndex, {R(sp)}, 1.5},
        {"speed read back", F_LayerSpriteGetSpeed, {R(sp)}, 0.25},
        {"xscale read back", F_LayerSpriteGetXscale, {R(sp)}, 2},
        {"yscale read back", F_LayerSpriteGetYscale, {R(sp)}, 3},
        {"angle read back", F_LayerSpriteGetAngle, {R(sp)}, 45},
        {"blend read back", F_LayerSpriteGetBlend, {R(sp)}, 0x0000FF},
        {"alpha read back", F_LayerSpriteGetAlpha, {R(sp)}, 0.5},
        {"an unsigned blend round-trips", F_LayerSpriteBlend, {R(sp), R(4294967295.0)}, -1},
        {"unsigned blend read back", F_LayerSpriteGetBlend, {R(sp)}, 4294967295.0},
        {"x read back", F_LayerSpriteGetX, {R(sp)}, 1},
        {"y read back", F_LayerSpriteGetY, {R(sp)}, 2},
        {"create wants reals", F_LayerSpriteCreate, {R(layer), R(0), S("0"), R(1)}, -1,
         "layer_sprite_create() - argument type invalid"},
        {"create on a missing layer", F_LayerSpriteCreate, {R(layer + 100), R(0), R(0), R(1)}, -1, "",
         "layer_sprite_create() - could not find specified layer in current room\n"},
        {"create counts", F_LayerSpriteCreate, {R(layer), R(0), R(0)}, -1,
         "layer_sprite_create() - wrong number of arguments"},
    });
}

// Elements of both kinds share the same destroy path, so the sprite built-in also removes a
// background. The second half checks that the id of a destroyed sprite stays dead after new ones
// are made.
TEST_F(ElementBuiltins, SpritesByNameAndDestroyedWhateverTheirKind)
{
    double sp = Call(F_LayerSpriteCreate, {R(layer), R(0), R(0), R(1)});
    double bg = Call(F_LayerBackgroundCreate, {R(layer), R(1)});
    // Fetched by id to reach the record itself, since the create built-in takes no name.
    CLayerElement* element = Layer_FindElement(room, static_cast<int32_t>(sp), nullptr);
    ASSERT_NE(element, nullptr);
    element->name = "Tree_Big";
    // The whole name has to match apart from case: "tree_BIG" finds "Tree_Big", but "tree" does
    // not. Both elements are gone after these rows, which leaves the layer empty for the next
    // step.
    RunTable({
        {"by name, case ignored", F_LayerSpriteGetId, {R(layer), S("tree_BIG")}, sp},
        {"no such name", F_LayerSpriteGetId, {R(layer), S("tree")}, -1},
        {"sprite destroy takes a background", F_LayerSpriteDestroy, {R(bg)}, -1},
        {"background gone", F_LayerBackgroundExists, {R(layer), R(bg)}, 0},
        {"destroy wants a real", F_LayerSpriteDestroy, {S("1")}, -1, "layer_sprite_destroy() - parameter wrong type"},
        {"destroy", F_LayerSpriteDestroy, {R(sp)}, -1},
        {"sprite gone", F_LayerSpriteExists, {R(layer), R(sp)}, 0},
    });
    // new elements never take the id of a destroyed one
    for (int i = 0; i < 3; ++i)
        Call(F_LayerSpriteCreate, {R(layer), R(0), R(0), R(9)});
    // The new sprites all show sprite 9, so if one of them had taken the old id, the first row
    // would answer 9 instead of -1. The other rows check the values for a missing sprite, among
    // them a blend of 0 and a scale of 1.
    RunTable({
        {"sprite", F_LayerSpriteGetSprite, {R(sp)}, -1},
        {"blend", F_LayerSpriteGetBlend, {R(sp)}, 0},
        {"xscale", F_LayerSpriteGetXscale, {R(sp)}, 1},
        {"index", F_LayerSpriteGetIndex, {R(sp)}, -1},
    });
    // Two elements were made and destroyed before the loop added three, so a count above 3 would
    // mean that a destroyed element is still listed.
    EXPECT_EQ(Room_GetLayer(room, static_cast<int32_t>(layer))->elements.count, 3);
}

}  // namespace
