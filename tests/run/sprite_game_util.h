// Whole games with one sprite: the package builder makes no sprites, so the
// game gets raw TPAG, TXTR and SPRT chunks (one texture page, one sprite of
// two frames) whose file offsets are fixed up once a first build shows
// where the payloads land. Every background of such a game shows the
// sprite's page entry.
#pragma once

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/images/image_write.h"
#include "program_test_util.h"

/// The sprite's record: frame size, bounding box, origin, the page entry
/// (source x, y, w, h, target x, y, w, h, frame w, h, page) and, when not
/// negative, a playback speed written in the typed record of major-2
/// packages (frame count -1, version, kind, speed).
struct SpriteSpec {
    int32_t width = 16, height = 12;
    int32_t left = 2, right = 11, bottom = 7, top = 1;
    int32_t xorigin = 4, yorigin = 3;
    int16_t entry[11] = {3, 5, 10, 7, 2, 1, 10, 7, 16, 12, 0};
    float playbackSpeed = -1;
};

/// A spec of a sprite that fills a `side` x `side` frame with its origin at
/// the top left (the page is 32 x 32).
inline SpriteSpec SpriteSpec_Square(int16_t side)
{
    SpriteSpec s;
    s.width = s.height = side;
    s.left = s.top = 0;
    s.right = s.bottom = side - 1;
    s.xorigin = s.yorigin = 0;
    const int16_t entry[11] = {0, 0, side, side, 0, 0, side, side, side, side, 0};
    std::memcpy(s.entry, entry, sizeof entry);
    return s;
}

class SpritePackageTest : public ProgramTest {
protected:
    // The game of `source` with the sprite's TPAG, TXTR and SPRT chunks.
    void WriteSpriteGame(const std::string& source, const std::vector<uint8_t>& png, const SpriteSpec& spec = SpriteSpec())
    {
        auto build = [&](const Chunks& c) {
            pkgbuild::PackageBuilder p;
            std::string error;
            EXPECT_TRUE(pkgbuild::Source_Parse(source, p, &error)) << error;
            for (pkgbuild::BackgroundDef& b : p.backgrounds)
                b.pageEntry = c.entryAt;
            p.AddRawChunk("TPAG", c.tpag);
            p.AddRawChunk("TXTR", c.txtr);
            p.AddRawChunk("SPRT", c.sprt);
            return p.Build();
        };
        Chunks c;
        c.Fill(0, 0, 0, png, spec);
        std::vector<uint8_t> first = build(c);
        c.Fill(PayloadOf(first, "TPAG"), PayloadOf(first, "TXTR"), PayloadOf(first, "SPRT"), png, spec);
        std::vector<uint8_t> bytes = build(c);
        ASSERT_EQ(bytes.size(), first.size());
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The same with a 32 x 32 page of one colour.
    void WriteSpriteGame(const std::string& source, const SpriteSpec& spec = SpriteSpec())
    {
        std::vector<uint32_t> page(32 * 32, 0xFF336699u);
        std::vector<uint8_t> png;
        ASSERT_TRUE(Image_EncodePNG(page.data(), 32, 32, &png));
        WriteSpriteGame(source, png, spec);
    }

private:
    static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

    static size_t PayloadOf(const std::vector<uint8_t>& image, const char* tag)
    {
        for (size_t i = 8; i + 8 <= image.size(); ++i)
            if (std::memcmp(image.data() + i, tag, 4) == 0)
                return i + 8;
        return 0;
    }

    // TPAG, TXTR and SPRT payloads whose file offsets assume the payloads
    // start at the given positions (0 on the first pass).
    struct Chunks {
        std::vector<uint8_t> tpag = std::vector<uint8_t>(32, 0), txtr, sprt;
        uint32_t entryAt = 0;  ///< file offset of the page entry
        void Fill(size_t tpagAt, size_t txtrAt, size_t sprtAt, const std::vector<uint8_t>& png, const SpriteSpec& spec)
        {
            entryAt = static_cast<uint32_t>(tpagAt + 8);
            Put32(tpag, 0, 1);
            Put32(tpag, 4, static_cast<uint32_t>(tpagAt + 8));
            std::memcpy(tpag.data() + 8, spec.entry, sizeof spec.entry);
            txtr.assign(16 + png.size(), 0);
            Put32(txtr, 0, 1);
            Put32(txtr, 4, static_cast<uint32_t>(txtrAt + 8));
            Put32(txtr, 8, 0);
            Put32(txtr, 12, static_cast<uint32_t>(txtrAt + 16));
            std::memcpy(txtr.data() + 16, png.data(), png.size());
            // The typed record puts version, kind and speed before the count.
            const bool typed = spec.playbackSpeed >= 0;
            const size_t frames = typed ? 80 : 68;
            sprt.assign(frames + 28, 0);
            Put32(sprt, 0, 1);
            Put32(sprt, 4, static_cast<uint32_t>(sprtAt + 8));
            // name, w, h, left, right, bottom, top, transparent, smooth, preload,
            // bbox mode, precise, origin x, origin y, frames (0: the count follows)
            const int32_t head[15] = {0, spec.width, spec.height, spec.left, spec.right, spec.bottom, spec.top, 1, 0, 1,
                                      0, 0, spec.xorigin, spec.yorigin, typed ? -1 : 0};
            std::memcpy(sprt.data() + 8, head, sizeof head);
            if (typed) {
                Put32(sprt, 68, 1);  // version
                Put32(sprt, 72, 0);  // bitmap
                std::memcpy(sprt.data() + 76, &spec.playbackSpeed, 4);
            }
            Put32(sprt, frames, 2);  // two frames, both the same entry
            Put32(sprt, frames + 4, static_cast<uint32_t>(tpagAt + 8));
            Put32(sprt, frames + 8, static_cast<uint32_t>(tpagAt + 8));
            Put32(sprt, frames + 12, 0);  // no packed masks
            Put32(sprt, 8, static_cast<uint32_t>(sprtAt + frames + 16));
            std::memcpy(sprt.data() + frames + 16, "spr_box", 8);
        }
    };
};
