// Builds a package image holding one SHDR chunk, for the shader table tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct ShdrSpec {
    std::string name;
    uint32_t kind = 2;
    std::string vertex, fragment;
    bool newer = false;   // bit 31 of the type word: a blob block follows
    uint32_t version = 0;
    std::vector<std::string> attributes;
};

inline ShdrSpec Spec(std::string name, uint32_t kind, std::string vertex, std::string fragment, bool newer = false,
                     uint32_t version = 0, std::vector<std::string> attributes = {})
{
    ShdrSpec s;
    s.name = std::move(name);
    s.kind = kind;
    s.vertex = std::move(vertex);
    s.fragment = std::move(fragment);
    s.newer = newer;
    s.version = version;
    s.attributes = std::move(attributes);
    return s;
}

struct ShdrImage {
    std::vector<uint8_t> bytes;
    // The four-byte tag and the four-byte size word come before the body.
    uint32_t payload = 8;  // file offset of the chunk body
    uint32_t length = 0;
    const uint8_t* Body() const { return bytes.data() + payload; }

    // Writes in the machine's byte order and does not grow the image, so all four bytes at the
    // offset must exist already.
    void Put(uint32_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    uint32_t Get(uint32_t at) const
    {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    // Returns an offset, not a pointer, because appending can move the buffer.
    uint32_t AddText(const std::string& text)
    {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return at;
    }
};

/// One entry offset per spec; `zeroFirst` puts an empty (0) offset in front.
inline ShdrImage BuildShdr(const std::vector<ShdrSpec>& specs, bool zeroFirst = false)
{
    ShdrImage img;
    const uint32_t count = static_cast<uint32_t>(specs.size()) + (zeroFirst ? 1 : 0);
    // Tag, size, count and one offset per entry, all zero. With zeroFirst, slot 0 is never written
    // and stays 0.
    img.bytes.assign(8 + 4 + 4 * count, 0);
    std::memcpy(img.bytes.data(), "SHDR", 4);
    std::vector<uint32_t> entries;
    // Space for the entries is reserved before any text is added, so texts cannot land between
    // them. A newer entry with 2 attributes takes 11 + 2 + 13 = 26 words, or 104 bytes.
    for (const ShdrSpec& s : specs) {
        uint32_t at = static_cast<uint32_t>(img.bytes.size());
        size_t words = 11 + s.attributes.size() + (s.newer ? 1 + 12 : 0);
        img.bytes.resize(img.bytes.size() + 4 * words, 0);
        entries.push_back(at);
    }
    // Taken before the texts are appended, so it leaves them out, while the size word written at
    // the end counts them. One plain entry without attributes gives 60 - 8 = 52.
    img.length = static_cast<uint32_t>(img.bytes.size()) - img.payload;
    img.Put(img.payload, count);
    for (size_t i = 0; i < specs.size(); ++i) {
        const ShdrSpec& s = specs[i];
        const uint32_t at = entries[i];
        // Entry offsets count from the start of the image, not from the body.
        img.Put(img.payload + 4 + 4 * static_cast<uint32_t>(i + (zeroFirst ? 1 : 0)), at);
        img.Put(at, img.AddText(s.name));
        img.Put(at + 4, s.kind | (s.newer ? 0x80000000u : 0));
        // With both sources empty their offsets stay 0. If just one is empty, it still gets an
        // offset, to a lone terminator.
        if (!s.vertex.empty() || !s.fragment.empty()) {
            img.Put(at + 8 + 4 * 4, img.AddText(s.vertex));
            img.Put(at + 8 + 5 * 4, img.AddText(s.fragment));
        }
        img.Put(at + 40, static_cast<uint32_t>(s.attributes.size()));
        for (size_t k = 0; k < s.attributes.size(); ++k)
            img.Put(at + 44 + 4 * static_cast<uint32_t>(k), img.AddText(s.attributes[k]));
        // The version follows the last attribute offset, so its place moves with their number. The
        // 12 words after it stay zero.
        if (s.newer)
            img.Put(at + 44 + 4 * static_cast<uint32_t>(s.attributes.size()), s.version);
    }
    uint32_t total = static_cast<uint32_t>(img.bytes.size());
    img.Put(4, total - 8);
    return img;
}
