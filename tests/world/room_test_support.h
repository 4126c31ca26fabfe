// Builds ROOM chunks for room tests and loads them into the room table.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "world/room.h"
#include "world/room_table.h"

namespace roomtest {

// Turns plain room descriptions into the bytes of a ROOM chunk and loads them. BuildRooms writes
// each room's strings, instance and background records, then the lists that point at them, then
// the room record itself; the payload with the room count and record offsets comes last. Offsets
// count from the start of the image, not of the payload, so each piece must be written before the
// one that refers to it. LoadRooms resets the table and sets the order before handing the payload
// and the whole image to Room_Load.
struct InstanceSpec {
    int32_t x, y, object, id;
};

/// A room background record: background index and stretch word.
struct BackgroundSpec {
    int32_t index;
    bool stretch;
};

struct RoomSpec {
    // When false, nothing is written for the room and its entry in the payload stays 0, but it
    // still takes up an index.
    bool present = true;
    std::string name;
    std::string caption;
    int32_t width = 640, height = 480, speed = 30;
    bool persistent = false;
    uint16_t flags = 0;
    std::vector<InstanceSpec> instances;
    std::vector<BackgroundSpec> backgrounds;
};

/// A whole image holding one ROOM payload; payload/length locate it.
struct RoomImage {
    // Eight bytes of padding keep every real offset at 8 or more, which frees 0 to mean a missing
    // room or an empty caption.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8, 0);  // offset 0 is never used
    uint32_t payload = 0;
    uint32_t length = 0;

    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    // Appends in the host's byte order, the same order in which Patch writes and the tests read
    // words back.
    void U32(uint32_t v)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // Overwrites four bytes in place and never grows the image, so at + 4 must not exceed the
    // size.
    void Patch(uint32_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    uint32_t Text(const std::string& s)
    {
        uint32_t at = Here();
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return at;
    }
};

inline RoomImage BuildRooms(const std::vector<RoomSpec>& rooms)
{
    RoomImage img;
    std::vector<uint32_t> records(rooms.size(), 0);
    for (size_t i = 0; i < rooms.size(); ++i) {
        const RoomSpec& r = rooms[i];
        if (!r.present)
            continue;
        uint32_t name = img.Text(r.name);
        uint32_t caption = r.caption.empty() ? 0 : img.Text(r.caption);
        std::vector<uint32_t> inst;
        for (const InstanceSpec& s : r.instances) {
            // The offset is taken before the first word is appended, so it points at the start of
            // the record.
            inst.push_back(img.Here());
            img.U32(static_cast<uint32_t>(s.x));
            img.U32(static_cast<uint32_t>(s.y));
            img.U32(static_cast<uint32_t>(s.object));
            img.U32(static_cast<uint32_t>(s.id));
            img.U32(0xFFFFFFFF);  // no creation code
            img.F32(1);
            img.F32(1);
            img.U32(0xFFFFFFFF);
            img.F32(0);
        }
        std::vector<uint32_t> bgs;
        for (const BackgroundSpec& b : r.backgrounds) {
            bgs.push_back(img.Here());
            // visible, foreground, index, x, y, htiled, vtiled, hspeed, vspeed, stretch
            for (uint32_t v : {1u, 0u, static_cast<uint32_t>(b.index), 0u, 0u, 1u, 1u, 0u, 0u, b.stretch ? 1u : 0u})
                img.U32(v);
        }
        uint32_t bgList = img.Here();
        img.U32(static_cast<uint32_t>(bgs.size()));
        for (uint32_t p : bgs)
            img.U32(p);
        // A lone zero count serves as an empty list, shared by both slots of the record that have
        // nothing to list.
        uint32_t empty = img.Here();
        img.U32(0);
        uint32_t instList = img.Here();
        img.U32(static_cast<uint32_t>(inst.size()));
        for (uint32_t p : inst)
            img.U32(p);
        records[i] = img.Here();
        img.U32(name);
        img.U32(caption);
        img.U32(static_cast<uint32_t>(r.width));
        img.U32(static_cast<uint32_t>(r.height));
        img.U32(static_cast<uint32_t>(r.speed));
        img.U32(r.persistent ? 1 : 0);
        img.U32(0xC0C0C0);
        img.U32(1);
        img.U32(0xFFFFFFFF);  // no creation code
        // The spec's flags are 16 bits wide and cannot touch bit 16, which is set for every room:
        // flags 4 is written as 0x10004.
        img.U32(r.flags | (1u << 16));
        img.U32(bgList);
        img.U32(empty);
        img.U32(instList);
        img.U32(empty);
        for (int k = 0; k < 8; ++k)
            img.U32(0);  // physics off, unread words, gravity, scale
    }
    img.payload = img.Here();
    img.U32(static_cast<uint32_t>(rooms.size()));
    for (uint32_t r : records)
        img.U32(r);
    // The length covers only the count and the offsets, 16 bytes for three rooms; the records lie
    // before the payload, so a reader needs the whole image too.
    img.length = img.Here() - img.payload;
    return img;
}

/// Loads the chunk into a fresh table with the given order.
inline bool LoadRooms(const RoomImage& img, const std::vector<int32_t>& order)
{
    Room_Init();
    Room_SetOrder(order);
    return Room_Load(img.bytes.data() + img.payload, img.length, img.bytes.data(), static_cast<uint32_t>(img.bytes.size()), 15);
}

}  // namespace roomtest
