// Seed packages built through the builder API (no assembler needed).
#include "seeds.h"

namespace pkgbuild {

// Builds small packages in memory through the PackageBuilder API, as plain data and hand-placed
// instruction words. Seed_HelloPackage makes the base: one room, one object, one script and two
// code bodies. Seed_LayerRoomPackage takes that base and turns its room into a layer room.
// Seed_All varies the base by version, option layout and languages, adds the layer room and the
// asset packages, and returns the built images with their names. The variants rely on the base
// having its room at index 0 and its object at index 0.
PackageBuilder Seed_HelloPackage(uint8_t version)
{
    PackageBuilder p;
    p.header.version = version;
    p.header.projectName = "Seed";
    p.header.displayName = "Seed Game";
    CodeBody code;
    code.name = "cvl_Room_rm_start_Create";
    ops::PushString(code, p.AddString("hello from the seed"));
    ops::Convert(code, ops::TYPE_STRING, ops::TYPE_VAR);
    ops::Call(code, "show_debug_message", 1);
    ops::PopDiscard(code, ops::TYPE_VAR);
    ops::PushShort(code, 3);
    ops::PopVariable(code, -5, "counter", ops::TYPE_INT);
    ops::PushVariable(code, -5, "counter");
    ops::PopVariable(code, -5, "copy", ops::TYPE_VAR);
    ops::Exit(code);
    // AddCode gives the index that the room needs as its creation code, so the body must be
    // finished and added before the room is made.
    int32_t index = p.AddCode(code);
    CodeBody script;
    script.name = "cvl_Script_scr_noop";
    ops::Exit(script);
    p.AddScript("scr_noop", p.AddCode(script));
    Object thing;
    thing.name = "obj_thing";
    p.objects.push_back(thing);
    Room room;
    room.name = "rm_start";
    room.creationCode = index;
    p.AddRoom(room);
    p.options.constants.push_back({"VersionMajor", "1"});
    p.options.constants.push_back({"VersionMinor", "2"});
    return p;
}

PackageBuilder Seed_LayerRoomPackage()
{
    PackageBuilder p = Seed_HelloPackage(15);
    Room& room = p.rooms[0];
    room.layerRoom = true;
    RoomInstance thing;
    thing.object = 0;
    // The id is set by hand because the Instances layer below refers to the instance by this same
    // number; change both together.
    thing.id = 100001;
    thing.x = 8;
    room.instances.push_back(thing);
    Layer instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.instances = {100001};
    Layer assets;
    assets.name = "Assets";
    assets.id = 2;
    assets.type = Layer::Assets;
    assets.depth = 100;
    assets.tiles.push_back(LayerTile{});
    assets.sprites.push_back(LayerSprite{});
    Layer tiles;
    tiles.name = "Tiles";
    tiles.id = 3;
    tiles.type = Layer::Tilemap;
    tiles.depth = 200;
    tiles.width = 3;
    tiles.height = 2;
    // Six words for 3 x 2 cells, row after row: the first row is 0, 1, 2, and the second row has
    // high bits set besides the low values 3, 4 and 5.
    tiles.cells = {0, 1, 2, 0x10000003u, 0x20000004u, 0x40000005u};
    Layer back;
    back.name = "Background";
    back.id = 4;
    back.type = Layer::Background;
    back.depth = 300;
    back.htiled = true;
    room.layers = {instances, assets, tiles, back};
    return p;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> Seed_All(const std::vector<uint8_t>& oggSample)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    for (uint8_t v : {15, 14, 13, 10, 9}) {
        PackageBuilder p = Seed_HelloPackage(v);
        seeds.emplace_back("hello_v" + std::to_string(v), p.Build());
    }
    PackageBuilder old = Seed_HelloPackage(15);
    old.options.oldLayout = true;
    old.options.oldWords.assign(35, 0);
    old.options.oldWords[4] = 1;
    seeds.emplace_back("old_options", old.Build());
    PackageBuilder lang = Seed_HelloPackage(15);
    // Two entries, so each language below gives two strings in the same order: "greeting" is
    // "Hello" for en/US and "Salut" for fr.
    lang.languageEntries = {"greeting", "farewell"};
    lang.languages = {{"en", "US", {"Hello", "Bye"}}, {"en", "", {"Hi", "Bye"}}, {"fr", "", {"Salut", "Adieu"}}};
    seeds.emplace_back("languages", lang.Build());
    seeds.emplace_back("layer_room", Seed_LayerRoomPackage().Build());
    // The asset readers in both audio systems and both header layouts.
    const struct {
        const char* name;
        int32_t headerMajor;
        bool newAudio;
    } assets[] = {{"assets", 2, true}, {"assets_legacy_audio", 2, false}, {"assets_header_v1", 1, true}};
    for (const auto& a : assets)
        seeds.emplace_back(a.name, Seed_AssetPackage(AssetSeedOptions{a.headerMajor, a.newAudio, oggSample}));
    return seeds;
}

}  // namespace pkgbuild
