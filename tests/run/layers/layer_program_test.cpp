// Layer built-ins in a running game: layers, background, sprite, tilemap and
// instance elements made and changed by room code, tile words checked
// against the Python bit model, and the refusals that must leave the game
// running (missing layers, negative tilemap sizes, an instance re-added to
// the managed layer it alone occupies).
#include <gtest/gtest.h>
#include "test_dirs.h"
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/stream_python_oracle.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// Arguments: numbers, "texts", or @name for the global variable name.
std::string Arg(const std::string& a)
{
    if (!a.empty() && a.front() == '@')
        return "    push.v global." + a.substr(1) + "\n";
    return Push(a);
}

std::string CallWith(const std::string& fn, const std::vector<std::string>& args)
{
    std::string lines;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        lines += Arg(*it);
    return lines + "    call.i " + fn + " " + std::to_string(args.size()) + "\n";
}

// name = fn(args)
std::string Let(const std::string& name, const std::string& fn, const std::vector<std::string>& args)
{
    return CallWith(fn, args) + "    pop.v.v global." + name + "\n";
}

std::string Show(const std::string& fn, const std::vector<std::string>& args) { return CallWith(fn, args) + script_lines::Show(); }
std::string Drop(const std::string& fn, const std::vector<std::string>& args) { return CallWith(fn, args) + "    popz.v\n"; }

// The tile word model of tests/world/layers/builtins over "op tile arg" lines.
std::string Oracle(const std::string& lines)
{
    std::string file = ::testing::TempDir() + "layer_program_oracle_" + std::to_string(getpid()) + ".in";
    std::ofstream(file) << lines;
    return RunPythonOracle("import runpy,sys; runpy.run_path(sys.argv[1], run_name=\"__main__\")",
                           std::string("'") + TestSourceDir() + "/tests/world/layers/builtins/tile_word_oracle.py' < '" +
                               file + "'");
}

class LayerProgram : public ProgramTest {
protected:
    // Runs a one-room game whose creation code is `body`, with the debug log;
    // `layers` (when given) makes the room a layer room with those layers.
    int RunGame(const std::string& body, const std::string& extra = "", const std::vector<pkgbuild::Layer>& layers = {})
    {
        pkgbuild::PackageBuilder package;
        std::string error;
        EXPECT_TRUE(pkgbuild::Source_Parse(RoomCodeGame("Layers", body) + extra, package, &error)) << error;
        if (!layers.empty()) {
            package.rooms[0].layerRoom = true;
            package.rooms[0].layers = layers;
        }
        std::vector<uint8_t> bytes = package.Build();
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::string cmd = "cd '" + dir + "' && TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir + "/save' timeout 60 '" +
                          KinetProgramPath() +
                          "' -headless -game game.win -output out.txt -debugoutput dbg.txt >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        out = ReadWholeFile(dir + "/out.txt");
        debug = ReadWholeFile(dir + "/dbg.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The lines of the output that are neither errors nor blank.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.rfind("ERROR!!!", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    std::string debug;
};

TEST_F(LayerProgram, LayersAndElementsMadeByRoomCode)
{
    std::string body = Let("L", "layer_create", {"50"}) +
                       Show("layer_get_depth", {"@L"}) +
                       Drop("layer_x", {"@L", "7"}) +
                       Show("layer_get_x", {"@L"}) +
                       Let("B", "layer_background_create", {"@L", "0"}) +
                       Show("layer_background_get_blend", {"@B"}) +
                       Show("layer_background_exists", {"@L", "@B"}) +
                       Let("S", "layer_sprite_create", {"@L", "10", "20", "0"}) +
                       Show("layer_sprite_get_blend", {"@S"}) +
                       Drop("layer_sprite_y", {"@S", "-3"}) +
                       Show("layer_sprite_get_y", {"@S"}) +
                       Drop("layer_sprite_destroy", {"@B"}) +
                       Show("layer_background_exists", {"@L", "@B"}) +
                       Show("layer_sprite_exists", {"@L", "@S"}) +
                       Let("T", "layer_tilemap_create", {"@L", "0", "0", "0", "4", "3"}) +
                       Show("tilemap_get_width", {"@T"}) +
                       Show("layer_tilemap_exists", {"@L", "@T"}) +
                       Drop("layer_destroy", {"@L"}) +
                       Show("layer_exists", {"@L"}) +
                       Show("layer_sprite_get_sprite", {"@S"}) +
                       Show("layer_get_depth", {"@L"}) +
                       Show("layer_create", {"\"deep\""});
    ASSERT_EQ(RunGame(body), 0) << out;
    std::vector<std::string> want = {"50", "7", "-1", "1", "4294967295", "-3", "0", "1", "4", "1", "0", "-1", "-1", "-1"};
    EXPECT_EQ(Shown(), want) << out;
    EXPECT_NE(out.find("ERROR!!! :: layer_create() - parameter wrong type"), std::string::npos) << out;
    EXPECT_NE(debug.find("layer_get_depth() - layer not found in current room\n"), std::string::npos) << debug;
}

TEST_F(LayerProgram, TileWordsAndCellsMatchThePythonModel)
{
    // tile words from the built-ins, stored in a tilemap and read back
    const char* words[][3] = {
        {"set_mirror", "0", "1"}, {"set_index", "268435456", "5"}, {"set_flip", "268435461", "1"},
        {"set_rotate", "-1", "0"}, {"set_empty", "-1", "0"}, {"set_index", "0", "524293"},
    };
    std::string body = Let("T", "layer_tilemap_create", {"@L", "0", "0", "0", "3", "2"});
    body = Let("L", "layer_create", {"0"}) + body;
    std::ostringstream oracle;
    for (int i = 0; i < 6; ++i) {
        std::string fn = std::string("tile_") + words[i][0];
        std::vector<std::string> args = {words[i][1]};
        if (std::string(words[i][0]) != "set_empty")
            args.push_back(words[i][2]);
        body += Let("W", fn, args) + Show("tile_get_index", {"@W"}) + Show("tile_get_mirror", {"@W"}) +
                Show("tile_get_flip", {"@W"}) + Show("tile_get_rotate", {"@W"}) +
                Drop("tilemap_set", {"@T", "@W", std::to_string(i % 3), std::to_string(i / 3)}) +
                Show("tilemap_get", {"@T", std::to_string(i % 3), std::to_string(i / 3)});
        oracle << words[i][0] << " " << words[i][1] << " " << words[i][2] << "\n";
    }
    // the refusals and a negative size leave the game running
    body += Drop("tilemap_set", {"@T", "1", "3", "0"}) + Drop("layer_tilemap_create", {"@L", "0", "0", "0", "-2", "5"}) +
            Show("tilemap_get", {"@T", "0", "0"});
    ASSERT_EQ(RunGame(body), 0) << out;
    // the model: each word, then its index and flags; the cell holds it unsigned
    std::vector<long long> made;
    std::istringstream madeText(Oracle(oracle.str()));
    for (long long w; madeText >> w;)
        made.push_back(w);
    ASSERT_EQ(made.size(), 6u);
    std::ostringstream reads;
    for (long long w : made)
        for (const char* op : {"get_index", "get_mirror", "get_flip", "get_rotate"})
            reads << op << " " << w << " 0\n";
    std::istringstream readText(Oracle(reads.str()));
    std::vector<std::string> want;
    for (long long w : made) {
        for (int k = 0; k < 4; ++k) {
            std::string v;
            readText >> v;
            want.push_back(v);
        }
        want.push_back(std::to_string(w & 0xFFFFFFFFLL));
    }
    want.push_back(want[4]);  // cell (0, 0) after the refusals
    EXPECT_EQ(Shown(), want) << out;
    EXPECT_NE(debug.find("tilemap_set() - x coordinate larger than tilemap width\n"), std::string::npos) << debug;
    EXPECT_NE(out.find("ERROR!!! :: layer_tilemap_create() - tilemap size is negative or too large"), std::string::npos)
        << out;
}

// The room's instance sits alone on the managed layer of its depth, made at
// room start before any script layer, so its id is one below the first
// layer the room code makes.
TEST_F(LayerProgram, InstanceReAddedToItsOwnManagedLayerStaysOnALiveLayer)
{
    std::string body = Let("L", "layer_create", {"3"}) +
                       "    push.v global.L\n    push.i 1\n    conv.i.v\n    sub.v.v\n    pop.v.v global.M\n" +
                       Show("layer_has_instance", {"@M", "100001"}) +
                       Drop("layer_add_instance", {"@M", "100001"}) +
                       Show("layer_has_instance", {"@M", "100001"}) +
                       Show("layer_exists", {"@M"}) +
                       Drop("layer_add_instance", {"@L", "100001"}) +
                       Show("layer_has_instance", {"@L", "100001"}) +
                       Show("layer_exists", {"@M"}) +
                       Drop("layer_remove_instance", {"@L", "100001"}) +
                       Show("layer_has_instance", {"@L", "100001"}) +
                       Show("layer_exists", {"@L"});
    ASSERT_EQ(RunGame(body, "object obj_a\ninstance rm_a obj_a 0 0 id=100001\n"), 0) << out;
    // re-added to its own managed layer it stays there; moved to the script
    // layer it leaves the managed layer, which goes; the script layer stays
    // when the instance leaves it
    std::vector<std::string> want = {"1", "1", "1", "1", "0", "-1", "1"};
    EXPECT_EQ(Shown(), want) << out << debug;
    EXPECT_EQ(out.find("ERROR!!!"), std::string::npos) << out;
}

// Layers and elements read from the package, found by name (case ignored)
// and by the ids the name lookups give.
TEST_F(LayerProgram, PackageLayersAndElementsByName)
{
    const struct {
        const char* name;
        int32_t id, type, depth;
    } kLayers[] = {{"Instances", 3, pkgbuild::Layer::Instances, 100},
                   {"Tiles", 7, pkgbuild::Layer::Tilemap, 200},
                   {"Assets", 9, pkgbuild::Layer::Assets, 250},
                   {"Background", 1, pkgbuild::Layer::Background, 300}};
    std::vector<pkgbuild::Layer> layers(4);
    for (size_t i = 0; i < layers.size(); ++i) {
        layers[i].name = kLayers[i].name;
        layers[i].id = kLayers[i].id;
        layers[i].type = kLayers[i].type;
        layers[i].depth = kLayers[i].depth;
    }
    layers[0].instances = {100001};
    layers[1].width = 3;
    layers[1].height = 2;
    layers[1].cells = {1, 2, 3, 0x90000002u, 0x10000005u, 0};
    pkgbuild::LayerSprite tree;
    tree.name = "Tree";
    tree.sprite = 0;
    tree.x = 40;
    tree.y = 24;
    tree.colour = 0x80FF0000u;
    layers[2].sprites.push_back(tree);
    layers[3].sprite = 0;
    layers[3].colour = 0xFF00FF00u;
    layers[3].htiled = true;
    std::string body = Show("layer_get_id", {"\"background\""}) +
                       Show("layer_get_depth", {"\"TILES\""}) +
                       Show("layer_has_instance", {"\"instances\"", "100001"}) +
                       Let("B", "layer_background_get_id", {"\"Background\""}) +
                       Show("layer_background_exists", {"\"background\"", "@B"}) +
                       Show("layer_background_get_blend", {"@B"}) +
                       Show("layer_background_get_htiled", {"@B"}) +
                       Show("layer_background_get_alpha", {"@B"}) +
                       Let("S", "layer_sprite_get_id", {"\"Assets\"", "\"TREE\""}) +
                       Show("layer_sprite_get_x", {"@S"}) +
                       Show("layer_sprite_get_blend", {"@S"}) +
                       Show("layer_sprite_exists", {"9", "@S"}) +
                       Let("T", "layer_tilemap_get_id", {"\"tiles\""}) +
                       Show("layer_tilemap_exists", {"\"Tiles\"", "@T"}) +
                       Show("tilemap_get_width", {"@T"}) +
                       Let("W", "tilemap_get", {"@T", "0", "1"}) +
                       Show("tilemap_get", {"@T", "0", "1"}) +
                       Show("tile_get_mirror", {"@W"}) +
                       Show("tile_get_index", {"@W"}) +
                       Drop("tilemap_set", {"@T", "9", "2", "1"}) +
                       Show("tilemap_get", {"@T", "2", "1"}) +
                       Show("tilemap_get", {"@T", "1", "1"}) +
                       Show("layer_tilemap_get_id", {"\"Assets\""});
    ASSERT_EQ(RunGame(body, "object obj_a\ninstance rm_a obj_a 0 0 id=100001\n", layers), 0) << out;
    std::vector<std::string> want = {"1", "200", "1", "1", "65280", "1", "1", "40", "16711680", "1", "1",
                                     "3", "2415919106", "1", "2", "9", "268435461", "-1"};
    EXPECT_EQ(Shown(), want) << out << debug;
    EXPECT_EQ(out.find("ERROR!!!"), std::string::npos) << out;
}

// A JavaScript-mode game runs a layer's begin and end scripts on the global
// object: the begin script counts its runs on `this`, which is the global
// `n` the room code set to 0. One frame runs it once for each of its eight
// draw passes.
TEST_F(LayerProgram, JsModeLayerScriptsRunOnTheGlobalObject)
{
    const std::string count = "    call.i @@This@@ 0\n    push.v member.n\n    push.d 1\n    conv.d.v\n    add.v.v js\n"
                              "    call.i @@This@@ 0\n    pop.v.v member.n\n";
    const std::string room = "    push.d 0\n    conv.d.v\n    pop.v.v global.n\n" + Let("L", "layer_create", {"0"}) +
                             Drop("layer_script_begin", {"@L", "0"});
    // the second frame's step, after the first frame's drawing
    const std::string step = OnCall(2, "    push.v global.n\n" + script_lines::Show() + Drop("game_end", {}));
    WriteGame("header project=JsLayerScript window=64x48 version=15 major=2 js=1\n"
              "code cvl_Script_scr_count\n" + count + "    exit.i\nend\nscript scr_count cvl_Script_scr_count\n"
              "code RoomCode\n" + room + "    exit.i\nend\n"
              "code Create\n    push.i 0\n    conv.i.v\n    pop.v.v self.frames\n    exit.i\nend\n"
              "code Step\n" + step + "    exit.i\nend\n"
              "object obj_a\nevent obj_a create 0 Create\nevent obj_a step 0 Step\n"
              "room rm_a code=RoomCode\ninstance rm_a obj_a 0 0\n");
    ASSERT_EQ(RunWindowed(), 0) << out;
    EXPECT_EQ(Shown(), std::vector<std::string>{"8"}) << out;
}

}  // namespace
