// Builds object chunks (and whole package images around them) for tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace worldtest {

// Turns plain object descriptions into the binary object chunk that the loader tests read. For
// each object, BuildObjectChunk puts the name, actions, event entries and event lists into the
// ImageBuilder first, then the record that points at them; the table of record offsets comes last.
// Each offset written therefore refers to bytes already placed. Offsets count from the start of
// the image, not from the returned payload, so a reader needs both.
struct ObjectSpec {
    bool present = true;
    std::string name;
    int32_t sprite = -1;
    bool visible = true, solid = false, persistent = false;
    int32_t depth = 0, parent = -1, mask = -1;
    // physics (version 6 and above)
    bool physics = false;
    float density = 0.5f, friction = 0.7f;
    bool awake = false, kinematic = true;
    std::vector<float> points;  // x, y pairs
    /// (type, sub, code index) handlers; code index < 0 gives an entry without actions.
    struct Handler {
        // A type outside 0 to 11 matches no list in BuildObjectChunk and is dropped without a
        // message.
        int32_t type, sub, code;
    };
    std::vector<Handler> handlers;
};

class ImageBuilder {
public:
    // Since real data starts at 8, offset 0 can stand for "absent": an object gap, an empty name
    // or an event type without handlers.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8, 0);  // offset 0 is never used
    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // Overwrites a word already written, so at + 4 must not pass the end. The copy goes through
    // memcpy because a text of odd length leaves later words unaligned.
    void Patch(uint32_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    uint32_t Text(const std::string& s)
    {
        uint32_t at = Here();
        Raw(s.c_str(), s.size() + 1);
        return at;
    }
};

/// Appends an object chunk payload to the image; returns its offset.
inline uint32_t BuildObjectChunk(ImageBuilder& img, const std::vector<ObjectSpec>& objects, int32_t version)
{
    // A gap keeps its 0 here, so later objects still get their own index.
    std::vector<uint32_t> records(objects.size(), 0);
    for (size_t k = 0; k < objects.size(); ++k) {
        const ObjectSpec& o = objects[k];
        if (!o.present)
            continue;
        uint32_t name = o.name.empty() ? 0 : img.Text(o.name);
        // event entries first, then the record pointing at them
        std::vector<uint32_t> lists(12, 0);
        for (int32_t t = 0; t < 12; ++t) {
            std::vector<uint32_t> entries;
            for (const auto& h : o.handlers) {
                if (h.type != t)
                    continue;
                uint32_t action = img.Here();
                for (int i = 0; i < 8; ++i)
                    img.U32(0);
                img.U32(static_cast<uint32_t>(h.code));  // byte 32: code index
                uint32_t entry = img.Here();
                img.U32(static_cast<uint32_t>(h.sub));
                // With a negative code the count is 0 and no action offset follows; the action
                // block above stays in the image with nothing pointing at it.
                img.U32(h.code < 0 ? 0 : 1);
                if (h.code >= 0)
                    img.U32(action);
                entries.push_back(entry);
            }
            if (entries.empty())
                continue;
            lists[t] = img.Here();
            img.U32(static_cast<uint32_t>(entries.size()));
            for (uint32_t e : entries)
                img.U32(e);
        }
        records[k] = img.Here();
        img.U32(name);
        img.U32(static_cast<uint32_t>(o.sprite));
        img.U32(o.visible);
        img.U32(o.solid);
        img.U32(static_cast<uint32_t>(o.depth));
        img.U32(o.persistent);
        img.U32(static_cast<uint32_t>(o.parent));
        img.U32(static_cast<uint32_t>(o.mask));
        // Below version 6 the event type count follows the mask directly. From version 9 three
        // more words come before the points, which puts that count at byte 80 of a record without
        // points.
        if (version >= 6) {
            img.U32(o.physics);
            img.U32(0);      // sensor
            img.U32(1);      // box
            img.F32(o.density);
            img.F32(0.1f);   // restitution
            img.U32(2);      // group
            img.F32(0.25f);  // linear damping
            img.F32(0.5f);   // angular damping
            // The count is in pairs while the loop below writes single floats, so points needs an
            // even size or the event table lands one word late.
            img.U32(static_cast<uint32_t>(o.points.size() / 2));
            if (version >= 9) {
                img.F32(o.friction);
                img.U32(o.awake);
                img.U32(o.kinematic);
            }
            for (float f : o.points)
                img.F32(f);
        }
        img.U32(12);
        for (uint32_t l : lists)
            img.U32(l);
    }
    uint32_t payload = img.Here();
    img.U32(static_cast<uint32_t>(objects.size()));
    for (uint32_t r : records)
        img.U32(r);
    return payload;
}

}  // namespace worldtest
