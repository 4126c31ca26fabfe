// Whole games with layer rooms (room format 2): instances listed on package
// layers report that layer, instance_create_layer places by layer id or
// name, instances made by depth go to managed layers (reported as -1), and
// malformed layer lists are refused by name before anything runs.
#include <gtest/gtest.h>

#include "package_test_util.h"
#include "program_test_util.h"
#include "run/package_check.h"
#include "seeds.h"

namespace {

// Builds packages with layer rooms in memory and tests them in two ways. The game test writes one
// to disk, runs the real program on it and compares the printed layer ids. The malformed tests
// never start the program: they pass the bytes to Package_Check and look for the expected words in
// its message. Damage is done either to the layer description before Build or to the built bytes
// afterwards.
const char* const kShowLayer = "    push.v builtin.layer\n    call.i show_debug_message 1\n    popz.v\n    exit.i\nend\n";

// instance_create_layer(0, 0, layer, obj_b) with the layer as given.
std::string CreateOnLayer(const std::string& layerPush)
{
    // Arguments are pushed last one first: object index 1 (obj_b, the second object declared), the
    // layer, then y and x. layerPush must leave exactly one converted value. The call's result
    // stays on the stack, so the caller has to pop it or use it.
    return "    push.i 1\n    conv.i.v\n" + layerPush + "    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n"
           "    call.i instance_create_layer 4\n";
}

// Sets only the fields shared by the layer types; the caller adds the instance list or the tile
// size and cells.
pkgbuild::Layer LayerOf(const char* name, int32_t id, int32_t type, int32_t depth)
{
    pkgbuild::Layer l;
    l.name = name;
    l.id = id;
    l.type = type;
    l.depth = depth;
    return l;
}

class LayerRoomGame : public ProgramTest {
protected:
    void Write(pkgbuild::PackageBuilder& p)
    {
        std::vector<uint8_t> bytes = p.Build();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the program is started.
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(LayerRoomGame, InstancesReachTheirLayersByPackageIdNameAndDepth)
{
    pkgbuild::PackageBuilder p;
    std::string error;
    // "INSTANCES" differs in case from the layer's name "Instances", so the second 3 in the output
    // also shows that names match regardless of case. The result of the "nope" call is not popped
    // but printed, so the first -1 is that return value, while the second is what ShowB reports
    // for the instance made at depth 50.
    std::string source = std::string("header project=Layers major=2\n"
                                     "object obj_a\nobject obj_b\n"
                                     "code ShowA\n") + kShowLayer +
                         "code ShowB\n" + kShowLayer +
                         "code RoomCode\n" + CreateOnLayer("    push.s \"INSTANCES\"\n    conv.s.v\n") + "    popz.v\n" +
                         CreateOnLayer("    push.s \"nope\"\n    conv.s.v\n") +
                         "    call.i show_debug_message 1\n    popz.v\n"
                         "    push.i 1\n    conv.i.v\n    push.i 50\n    conv.i.v\n    push.i 0\n    conv.i.v\n"
                         "    push.i 0\n    conv.i.v\n    call.i instance_create_depth 4\n    popz.v\n" +
                         CreateOnLayer("    push.i 7\n    conv.i.v\n") + "    popz.v\n    exit.i\nend\n"
                         "event obj_a create 0 ShowA\nevent obj_b create 0 ShowB\n"
                         "room rm_start code=RoomCode\n"
                         "instance rm_start obj_a 10 10 id=100001\n";
    ASSERT_TRUE(pkgbuild::Source_Parse(source, p, &error)) << error;
    pkgbuild::Room& room = p.rooms[0];
    // The layers are added to the parsed room here, and this has to happen before Write, which
    // turns the builder into bytes.
    room.layerRoom = true;
    pkgbuild::Layer instances = LayerOf("Instances", 3, pkgbuild::Layer::Instances, 100);
    // The same id as in the source's instance line; this is what ties obj_a to layer 3.
    instances.instances = {100001};
    room.layers.push_back(instances);
    pkgbuild::Layer tiles = LayerOf("Tiles", 7, pkgbuild::Layer::Tilemap, 200);
    tiles.width = 2;
    tiles.height = 1;
    // One cell for each tile, 2 x 1 = 2.
    tiles.cells = {1, 2};
    room.layers.push_back(tiles);
    pkgbuild::Layer back = LayerOf("Background", 1, pkgbuild::Layer::Background, 300);
    room.layers.push_back(back);
    Write(p);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    // obj_a on its package layer; obj_b by name; a missing name creates
    // nothing; by depth a managed layer (-1); by id on the tilemap's layer
    EXPECT_EQ(out, "3\n3\n-1\n-1\n7\n");
}

// One way to spoil a layer: name becomes the test's suffix, and expected is a part of the message,
// not the whole of it.
struct BadLayerCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*damage)(pkgbuild::Layer& layer);
    const char* expected;
};

class MalformedLayerRoom : public ::testing::TestWithParam<BadLayerCase> {};

TEST_P(MalformedLayerRoom, IsRefusedWithAMessage)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    p.rooms[0].layerRoom = true;
    pkgbuild::Layer l = LayerOf("L", 4, pkgbuild::Layer::Tilemap, 0);
    l.width = 2;
    l.height = 2;
    // Must come before push_back, which stores a copy of the layer.
    GetParam().damage(l);
    p.rooms[0].layers.push_back(l);
    std::vector<uint8_t> image = p.Build();
    std::string message;
    EXPECT_FALSE(Package_Check(image.data(), image.size(), &message));
    // Checking the text as well as the refusal makes sure the package was turned down for this
    // damage and not for something else.
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
}

const BadLayerCase kBadLayers[] = {
    {"negative_tilemap_size", [](pkgbuild::Layer& l) { l.width = -3; }, "tilemap layer 0 has a negative size"},
    {"negative_layer_id", [](pkgbuild::Layer& l) { l.id = -1; }, "layer 0 has the invalid id"},
};
// The generator names tests after their case instead of a number, so each name must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layers, MalformedLayerRoom, ::testing::ValuesIn(kBadLayers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MalformedLayerRoomImage, ListsRunningPastTheFileAreRefused)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    p.rooms[0].layerRoom = true;
    pkgbuild::Layer l = LayerOf("L", 4, pkgbuild::Layer::Instances, 0);
    l.instances = {100001, 100002};
    p.rooms[0].layers.push_back(l);
    std::vector<uint8_t> image = p.Build();
    std::string message;
    // The untouched image has to pass first, so that the refusals below can only come from the
    // overwritten counts.
    ASSERT_TRUE(Package_Check(image.data(), image.size(), &message)) << message;
    // Follows file offsets down to the layer: the first room's offset comes after the chunk's
    // count, the room record holds its layer list's offset at 88, and the list is a count followed
    // by layer offsets.
    uint32_t record = TestU32(image, TestChunk(image, "ROOM") + 4);
    uint32_t list = TestU32(image, record + 88);
    uint32_t layer = TestU32(image, list + 4);
    // At four bytes an entry this count comes to 2^32 bytes, which would wrap to 0 in 32-bit
    // arithmetic and look as if it fitted.
    TestPutU32(image, layer + 36, 0x40000000u);  // instance count past the file
    EXPECT_FALSE(Package_Check(image.data(), image.size(), &message));
    EXPECT_NE(message.find("instance layer 0 runs past the end of the file"), std::string::npos) << message;
    // Puts back the true count of two ids, so the next refusal is due to the layer count alone.
    TestPutU32(image, layer + 36, 2);
    TestPutU32(image, list, 0x10000000u);  // layer count past the file
    EXPECT_FALSE(Package_Check(image.data(), image.size(), &message));
    EXPECT_NE(message.find("layer list runs past the end of the file"), std::string::npos) << message;
}

}  // namespace
