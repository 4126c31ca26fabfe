// The asset seed package: the hello game with texture pages, sprites,
// backgrounds, a font, sounds with their samples and groups, paths,
// timelines and an extension. The raw chunks hold absolute file offsets, so
// the package is built twice: once to learn where each payload lands, then
// with the offsets filled in (the layout does not depend on them).
#include <cstring>
#include <map>

#include "graphics/images/image_write.h"
#include "seeds.h"

namespace pkgbuild {

namespace {

const char* const kAssetTags[] = {"TPAG", "TXTR", "SPRT", "BGND", "FONT", "SOND", "AGRP", "AUDO"};

// A chunk payload that knows the file offset it starts at.
class AssetChunk {
public:
    explicit AssetChunk(uint32_t base) : m_base(base) {}

    uint32_t Here() const { return m_base + static_cast<uint32_t>(bytes.size()); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void Align4()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    /// A pointer list of `count` slots; returns where the first slot lies.
    size_t List(uint32_t count)
    {
        U32(count);
        size_t at = bytes.size();
        for (uint32_t i = 0; i < count; ++i)
            U32(0);
        return at;
    }
    /// Points slot `i` of a list at the current position.
    void Point(size_t list, uint32_t i)
    {
        Align4();
        uint32_t here = Here();
        std::memcpy(bytes.data() + list + 4 * i, &here, 4);
    }
    /// Starts entry `i` of a list with its name word.
    void Entry(size_t list, uint32_t i, uint32_t name)
    {
        Point(list, i);
        U32(name);
    }
    /// A length-prefixed, NUL-terminated text; its offset (the first character).
    uint32_t Text(const std::string& t)
    {
        Align4();
        U32(static_cast<uint32_t>(t.size()));
        uint32_t at = Here();
        Raw(t.c_str(), t.size() + 1);
        Align4();
        return at;
    }

    std::vector<uint8_t> bytes;

private:
    uint32_t m_base;
};

struct AssetBases {
    std::map<std::string, uint32_t> at;  // payload offset by tag
    uint32_t operator[](const char* tag) const
    {
        auto it = at.find(tag);
        return it == at.end() ? 0 : it->second;
    }
};

constexpr uint32_t kPageEntries = 3;
constexpr uint32_t kPageEntrySize = 24;  // 22 bytes, padded

// Offset of texture page entry `k` (the TPAG list has kPageEntries slots).
uint32_t PageEntry(const AssetBases& b, uint32_t k) { return b["TPAG"] + 4 + 4 * kPageEntries + kPageEntrySize * k; }

std::vector<uint8_t> PageImage(int width, int height, uint32_t seed)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>((i * 37 + seed) ^ (i >> 5));
    std::vector<uint8_t> png;
    Image_EncodePNG(rgba.data(), width, height, &png);
    return png;
}

std::vector<uint8_t> TexturePageEntries(const AssetBases& b)
{
    AssetChunk c(b["TPAG"]);
    size_t list = c.List(kPageEntries);
    // source x, y, w, h; target x, y, w, h; frame w, h; page
    const int16_t entries[kPageEntries][11] = {
        {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0},   // sprite frames
        {16, 0, 16, 16, 1, 2, 14, 12, 16, 16, 0},  // font glyphs, trimmed
        {0, 0, 32, 16, 0, 0, 32, 16, 32, 16, 1},   // background, second page
    };
    for (uint32_t k = 0; k < kPageEntries; ++k) {
        c.Point(list, k);
        c.Raw(entries[k], 22);
        c.U16(0);
    }
    return c.bytes;
}

std::vector<uint8_t> TexturePages(const AssetBases& b)
{
    AssetChunk c(b["TXTR"]);
    size_t list = c.List(2);
    std::vector<uint8_t> pages[2] = {PageImage(32, 32, 1), PageImage(32, 16, 2)};
    size_t records[2];
    for (uint32_t i = 0; i < 2; ++i) {
        c.Point(list, i);
        c.U32(i);  // flags
        records[i] = c.bytes.size();
        c.U32(0);  // image offset
    }
    for (uint32_t i = 0; i < 2; ++i) {
        c.Align4();
        uint32_t here = c.Here();
        std::memcpy(c.bytes.data() + records[i], &here, 4);
        c.Raw(pages[i].data(), pages[i].size());
    }
    return c.bytes;
}

std::vector<uint8_t> Sprites(const AssetBases& b, bool newLayout)
{
    AssetChunk c(b["SPRT"]);
    size_t list = c.List(2);
    uint32_t names[2] = {c.Text("spr_masked"), c.Text("spr_special")};
    // A two-frame sprite with one packed precise mask per frame.
    const int32_t head[14] = {0, 16, 16, 0, 15, 15, 0, 1, 0, 1, 0, 1, 8, 8};
    c.Entry(list, 0, names[0]);
    c.Raw(head + 1, 13 * 4);
    if (newLayout) {
        c.I32(0);
        c.I32(2);
    } else {
        c.I32(2);
    }
    c.U32(PageEntry(b, 0));
    c.U32(PageEntry(b, 0));
    c.I32(2);
    for (int i = 0; i < 2 * 16 * 2; ++i)
        c.Raw("\xF0", 1);
    // The special form: a version word and a kind (bitmap), then the frames.
    c.Entry(list, 1, names[1]);
    c.Raw(head + 1, 13 * 4);
    c.I32(-1);
    c.I32(1);  // version
    c.I32(0);  // bitmap
    if (newLayout) {
        c.F32(15.0f);  // playback speed
        c.I32(1);
        c.U32(PageEntry(b, 0));
    }
    c.I32(0);  // no masks
    return c.bytes;
}

std::vector<uint8_t> Backgrounds(const AssetBases& b, bool newLayout)
{
    AssetChunk c(b["BGND"]);
    size_t list = c.List(2);
    uint32_t names[2] = {c.Text("bg_tiles"), c.Text("bg_plain")};
    // A background with a tile set of 8 tiles, one frame each.
    c.Entry(list, 0, names[0]);
    c.U32(1);
    c.U32(0);
    c.U32(1);
    c.U32(PageEntry(b, 2));
    if (newLayout) {
        c.U32(2);
        for (int32_t v : {8, 8, 0, 0, 4, 1, 8})
            c.I32(v);
        uint64_t frameLength = 1000000;
        c.Raw(&frameLength, 8);
        for (uint32_t t = 0; t < 8; ++t)
            c.U32(t);
    }
    // A background without a page entry.
    c.Entry(list, 1, names[1]);
    for (int k = 0; k < 4; ++k)
        c.U32(0);
    if (newLayout)
        c.U32(0);
    return c.bytes;
}

std::vector<uint8_t> Fonts(const AssetBases& b)
{
    AssetChunk c(b["FONT"]);
    size_t list = c.List(1);
    uint32_t name = c.Text("fnt_main");
    uint32_t face = c.Text("Sans");
    c.Point(list, 0);
    c.U32(name);
    c.U32(face);
    c.I32(12);                                 // size
    c.U32(0);                                  // bold
    c.U32(1);                                  // italic
    c.U32('A' | (1u << 16) | (2u << 24));      // first, charset, antialias
    c.I32('C');                                // last
    c.U32(PageEntry(b, 1));
    c.F32(1.0f);
    c.F32(2.0f);
    // Glyphs out of order, the first with one kerning pair.
    const uint16_t glyphs[3][7] = {{'C', 10, 0, 5, 10, 6, 0}, {'A', 0, 0, 5, 10, 6, 1}, {'B', 5, 0, 5, 11, 6, 0}};
    const uint16_t kerning[3] = {0, 1, 0};
    c.U32(3);
    size_t table = c.bytes.size();
    for (int g = 0; g < 3; ++g)
        c.U32(0);
    for (int g = 0; g < 3; ++g) {
        uint32_t here = c.Here();
        std::memcpy(c.bytes.data() + table + 4 * g, &here, 4);
        c.Raw(glyphs[g], sizeof glyphs[g]);
        c.U16(kerning[g]);
        for (uint16_t k = 0; k < kerning[g]; ++k) {
            c.U16('B');
            c.U16(static_cast<uint16_t>(-1));
        }
    }
    for (uint16_t i = 0; i < 256; ++i)
        c.U16(i < 128 ? i : static_cast<uint16_t>('?'));
    return c.bytes;
}

std::vector<uint8_t> WaveSample()
{
    const uint32_t frames = 64;
    std::vector<uint8_t> out(44 + frames * 2);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    std::memcpy(&out[0], "RIFF", 4);
    put32(4, 36 + frames * 2);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 8000);
    put32(28, 16000);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&out[36], "data", 4);
    put32(40, frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        put16(44 + 2 * i, static_cast<uint16_t>((i % 16) * 2000));
    return out;
}

std::vector<uint8_t> Sounds(const AssetBases& b)
{
    AssetChunk c(b["SOND"]);
    struct Sound {
        const char* name;
        int32_t kind;
        const char* extension;
        int32_t group;
        int32_t sample;
    };
    // Kinds: 101 in memory, 102 compressed, 103 decompressed at load, 100
    // streamed from its own file (absent here).
    const Sound sounds[] = {{"snd_wave", 101, ".wav", 0, 0},
                            {"snd_compressed", 102, ".ogg", 0, 1},
                            {"snd_decompressed", 103, ".ogg", 0, 1},
                            {"snd_streamed", 100, ".ogg", 0, -1},
                            {"snd_grouped", 101, ".wav", 1, 0}};
    const uint32_t count = sizeof sounds / sizeof sounds[0];
    size_t list = c.List(count + 1);  // the last slot stays empty
    std::vector<uint32_t> texts;
    for (const Sound& s : sounds) {
        texts.push_back(c.Text(s.name));
        texts.push_back(c.Text(s.extension));
        texts.push_back(c.Text(std::string(s.name) + s.extension));
    }
    for (uint32_t i = 0; i < count; ++i) {
        const Sound& s = sounds[i];
        c.Point(list, i);
        c.U32(texts[3 * i]);
        c.I32(s.kind);
        c.U32(texts[3 * i + 1]);
        c.U32(texts[3 * i + 2]);
        c.I32(0);        // effects
        c.F32(0.8f);     // volume
        c.F32(0.0f);     // pan
        c.I32(s.group);  // group (new audio) or preload (older)
        c.I32(s.sample);
    }
    return c.bytes;
}

std::vector<uint8_t> AudioGroups(const AssetBases& b)
{
    AssetChunk c(b["AGRP"]);
    size_t list = c.List(2);
    uint32_t names[2] = {c.Text("audiogroup_default"), c.Text("audiogroup_music")};
    for (uint32_t i = 0; i < 2; ++i)
        c.Entry(list, i, names[i]);
    return c.bytes;
}

std::vector<uint8_t> Samples(const AssetBases& b, const std::vector<uint8_t>& ogg)
{
    AssetChunk c(b["AUDO"]);
    std::vector<uint8_t> wave = WaveSample();
    const std::vector<uint8_t>* samples[2] = {&wave, ogg.empty() ? &wave : &ogg};
    size_t list = c.List(2);
    for (uint32_t i = 0; i < 2; ++i) {
        c.Point(list, i);
        c.U32(static_cast<uint32_t>(samples[i]->size()));
        c.Raw(samples[i]->data(), samples[i]->size());
    }
    return c.bytes;
}

// Payload offset of each chunk named in kAssetTags.
AssetBases FindPayloads(const std::vector<uint8_t>& image)
{
    AssetBases b;
    size_t pos = 8;
    while (pos + 8 <= image.size()) {
        std::string tag(reinterpret_cast<const char*>(image.data() + pos), 4);
        uint32_t length;
        std::memcpy(&length, image.data() + pos + 4, 4);
        b.at[tag] = static_cast<uint32_t>(pos + 8);
        pos += 8ull + length;
    }
    return b;
}

}  // namespace

std::vector<uint8_t> Seed_WithAssets(PackageBuilder base, const AssetSeedOptions& options)
{
    base.header.majorVersion = options.headerMajor;
    if (options.newAudio)
        base.options.flags |= 4;
    if (!base.objects.empty())
        base.objects[0].sprite = 0;
    int32_t moment = base.codes.empty() ? -1 : 0;
    base.paths.push_back(PathDef{"pth_line", 0, false, 4, {0, 0, 100, 64, 0, 50, 64, 48, 100}});
    base.paths.push_back(PathDef{"pth_loop", 1, true, 8, {0, 0, 100, 32, 0, 100, 32, 32, 100, 0, 32, 100}});
    base.timelines.push_back(TimelineDef{"tl_main", {{0, moment}, {30, moment}}});
    ExtensionFile library;
    library.fileName = "missing_library.so";
    library.functions.push_back(ExtensionFunction{"ext_add", "add", 1, 12, 2, {2, 2}});
    library.functions.push_back(ExtensionFunction{"ext_name", "", 2, 12, 1, {1}});
    ExtensionFile scripts;
    scripts.fileName = "helpers.js";
    scripts.kind = 4;
    scripts.functions.push_back(ExtensionFunction{"ext_js", "jsHelper", 3, 5, 2, {}});
    base.extensions.push_back(ExtensionPackage{"ext_seed", {library, scripts}});

    bool newLayout = options.headerMajor >= 2;
    auto build = [&](const AssetBases& b) {
        PackageBuilder p = base;
        p.AddRawChunk("TPAG", TexturePageEntries(b));
        p.AddRawChunk("TXTR", TexturePages(b));
        p.AddRawChunk("SPRT", Sprites(b, newLayout));
        p.AddRawChunk("BGND", Backgrounds(b, newLayout));
        p.AddRawChunk("FONT", Fonts(b));
        p.AddRawChunk("SOND", Sounds(b));
        p.AddRawChunk("AGRP", AudioGroups(b));
        p.AddRawChunk("AUDO", Samples(b, options.oggSample));
        return p.Build();
    };
    std::vector<uint8_t> first = build(AssetBases{});
    AssetBases b = FindPayloads(first);
    for (const char* tag : kAssetTags)
        if (b[tag] == 0)
            return {};
    std::vector<uint8_t> image = build(b);
    return image.size() == first.size() ? image : std::vector<uint8_t>{};
}

std::vector<uint8_t> Seed_AssetPackage(const AssetSeedOptions& options)
{
    return Seed_WithAssets(Seed_HelloPackage(15), options);
}

}  // namespace pkgbuild
