// Layer lists written into a test image the way a package stores them, for
// the room-layer tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/room_test_support.h"

namespace layertest {

// Fields stand in the order WriteLayerList writes them, which then adds two floats of 1 and a word
// of 0xFFFFFFFF.
struct TestTile {
    int32_t x, y, background, left, top, width, height, depth, id;
};

// The type decides which fields end up in the layer's record: 1 the background fields, 2 the
// instances, 3 the tiles and sprites, 4 the tileset, size and cells. Any other type gets the
// common head only.
struct TestLayer {
    std::string name;
    int32_t id = 0, type = 2, depth = 0;
    float xoffset = 0, yoffset = 0;
    // background: sprite, colour, htiled, vtiled
    int32_t sprite = -1;
    uint32_t colour = 0xFFFFFFFF;
    bool htiled = false, vtiled = false;
    std::vector<int32_t> instances;
    std::vector<TestTile> tiles;
    std::vector<int32_t> sprites;  // one sprite record per index, at (10 * n, 0)
    int32_t tileset = -1, width = 0, height = 0;
    // Row by row, without a count in the image, so there must be exactly width * height of them.
    std::vector<uint32_t> cells;
};

/// Appends the list and its records to the image; returns the list's offset.
inline uint32_t WriteLayerList(roomtest::RoomImage& img, const std::vector<TestLayer>& layers)
{
    // Records differ in length, so they are reached through offsets, gathered here and written
    // once all records are in place.
    std::vector<uint32_t> records;
    for (const TestLayer& l : layers) {
        uint32_t name = l.name.empty() ? 0 : img.Text(l.name);
        // Text can end at any byte. After this padding only four-byte words follow, which keeps
        // the records aligned until the next text.
        while (img.bytes.size() % 4 != 0)
            img.bytes.push_back(0);
        // An offset of 0 means no list. The lists are written ahead of the layer's record because
        // the record needs their offsets.
        uint32_t tileList = 0, spriteList = 0;
        if (!l.tiles.empty()) {
            std::vector<uint32_t> at;
            for (const TestTile& t : l.tiles) {
                at.push_back(img.Here());
                for (int32_t v : {t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.depth, t.id})
                    img.U32(static_cast<uint32_t>(v));
                img.F32(1);
                img.F32(1);
                img.U32(0xFFFFFFFF);
            }
            // A list is a count followed by the offset of each entry; sprites and layers use the
            // same form.
            tileList = img.Here();
            img.U32(static_cast<uint32_t>(at.size()));
            for (uint32_t a : at)
                img.U32(a);
        }
        if (!l.sprites.empty()) {
            std::vector<uint32_t> at;
            for (size_t n = 0; n < l.sprites.size(); ++n) {
                // The name goes in, with its padding, before the record's offset is taken;
                // otherwise the text would land inside the record.
                uint32_t spriteName = img.Text("spr" + std::to_string(n));
                while (img.bytes.size() % 4 != 0)
                    img.bytes.push_back(0);
                at.push_back(img.Here());
                img.U32(spriteName);
                img.U32(static_cast<uint32_t>(l.sprites[n]));
                img.U32(static_cast<uint32_t>(10 * n));
                img.U32(0);
                img.F32(1);
                img.F32(1);
                img.U32(0xFFFFFFFF);
                img.F32(1);
                img.F32(0);
                img.F32(0);
            }
            spriteList = img.Here();
            img.U32(static_cast<uint32_t>(at.size()));
            for (uint32_t a : at)
                img.U32(a);
        }
        // Taken only now, after the sublists, so that the offset points at the layer's head.
        records.push_back(img.Here());
        img.U32(name);
        for (int32_t v : {l.id, l.type, l.depth})
            img.U32(static_cast<uint32_t>(v));
        img.F32(l.xoffset);
        img.F32(l.yoffset);
        img.F32(0);
        img.F32(0);
        img.U32(1);
        switch (l.type) {
        case 1:
            for (int32_t v : {1, 0, l.sprite, l.htiled ? 1 : 0, l.vtiled ? 1 : 0, 0})
                img.U32(static_cast<uint32_t>(v));
            img.U32(l.colour);
            img.F32(0);
            img.F32(0);
            break;
        case 2:
            img.U32(static_cast<uint32_t>(l.instances.size()));
            for (int32_t id : l.instances)
                img.U32(static_cast<uint32_t>(id));
            break;
        case 3:
            img.U32(tileList);
            img.U32(spriteList);
            break;
        case 4:
            for (int32_t v : {l.tileset, l.width, l.height})
                img.U32(static_cast<uint32_t>(v));
            for (uint32_t c : l.cells)
                img.U32(c);
            break;
        default:
            break;
        }
    }
    // This position, not the start of the image, is what Room_LoadLayers is given.
    uint32_t list = img.Here();
    img.U32(static_cast<uint32_t>(records.size()));
    for (uint32_t r : records)
        img.U32(r);
    return list;
}

}  // namespace layertest
