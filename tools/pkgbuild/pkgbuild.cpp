// Package writer. Chunks are laid out in one pass; texts live in the STRG
// chunk at the end and every text reference is fixed up once its offset is
// known. Reference chains link each use of a name to the next one.
#include "pkgbuild.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/game_header.h"
#include "room_background_layers.h"
#include "script/opcodes.h"

namespace pkgbuild {

// Overwrites four bytes already in the buffer, in the machine's own byte order. Writer::U32 writes
// the low byte first, so the two agree on a little-endian machine. Nothing is checked here: `at +
// 4` must not go past the end of `bytes`.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// Gives the bytes from one instruction to the next: 4 for the word alone, or 4 plus the operand
// size the VM table lists for the word's first type. ToOldNumbering steps through bytecode with
// it, so a wrong size would make it renumber operand bytes as if they were opcodes.
uint32_t InstructionSize(uint32_t word)
{
    return 4 + (VM_HasExtraOperand(word) ? static_cast<uint32_t>(g_VMOperandSize[VM_Type1(word)]) : 0);
}

namespace {

// Byte buffer of the whole file. Since `out` starts with the first byte of the file, a position in
// it is also a file offset and can be written as a pointer without adjustment. Positions are kept
// as numbers, not addresses, because `out` may reallocate whenever it grows.
class Writer {
public:
    // Written at the end, or patched in place through PutU32. Apart from the cut in WriteHeader it
    // never shrinks, so positions noted earlier stay valid.
    std::vector<uint8_t> out;
    // (position of a u32, text) pairs patched with the text's file offset.
    std::vector<std::pair<size_t, std::string>> textRefs;

    size_t Pos() const { return out.size(); }
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v)); U8(static_cast<uint8_t>(v >> 8)); }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i))); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // Low half first, so that all eight bytes are in little-endian order like the smaller fields.
    void U64(uint64_t v) { U32(static_cast<uint32_t>(v)); U32(static_cast<uint32_t>(v >> 32)); }
    void F32(float f) { uint32_t v; std::memcpy(&v, &f, 4); U32(v); }
    void Bytes(const std::vector<uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }
    // The text's offset is unknown until STRG is written, so a zero holds the place and Build
    // patches it. An empty text is still given an entry in STRG and a real offset.
    void Text(const std::string& t) { textRefs.emplace_back(Pos(), t); U32(0); }
    // An empty text becomes offset 0 with no reference recorded, so the patching step leaves the
    // zero alone.
    void OptText(const std::string& t) { if (t.empty()) U32(0); else Text(t); }
    // Pads to a multiple of four counted from the start of the file, not of the current chunk.
    void Align4() { while (out.size() % 4 != 0) U8(0); }

    // Returns the position of the length field, which must be handed to EndChunk once the payload
    // is written. `tag` must have at least four characters.
    size_t BeginChunk(const char* tag)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(tag[i]));
        size_t at = Pos();
        U32(0);
        return at;
    }
    // The length covers the payload only, not the tag or the length word. With the length word at
    // 12 and the buffer ending at 26, it is 26 - 12 - 4 = 10.
    void EndChunk(size_t lengthAt) { PutU32(out, lengthAt, static_cast<uint32_t>(Pos() - lengthAt - 4)); }
};

// A pointer list: count, a slot per entry, then each entry written by `entry`.
template <typename T, typename F>
void WritePointerList(Writer& w, const std::vector<T>& items, F entry)
{
    w.U32(static_cast<uint32_t>(items.size()));
    // The slots are reserved as zeros before any entry is written, because an entry's offset is
    // known only when its turn comes. An empty list is the count 0 and nothing more.
    size_t table = w.Pos();
    for (size_t i = 0; i < items.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < items.size(); ++i) {
        // Must run before `entry`, while the write position is still the start of the entry.
        // `entry` may write a list of its own, since `table` is a position and survives growth of
        // the buffer.
        PutU32(w.out, table + 4 * i, static_cast<uint32_t>(w.Pos()));
        entry(items[i]);
    }
}

// The layer list of a format-2 room record.
void WriteLayers(Writer& w, const std::vector<Layer>& layers)
{
    // Each record has the same leading fields, then a part that depends on the type. A type
    // without a case below gets the leading fields only.
    WritePointerList(w, layers, [&](const Layer& l) {
        w.OptText(l.name);
        w.I32(l.id);
        w.I32(l.type);
        w.I32(l.depth);
        w.F32(l.xoffset);
        w.F32(l.yoffset);
        w.F32(l.hspeed);
        w.F32(l.vspeed);
        w.I32(l.visible ? 1 : 0);
        switch (l.type) {
        case Layer::Background:
            w.I32(l.backgroundVisible ? 1 : 0);
            w.I32(l.foreground ? 1 : 0);
            w.I32(l.sprite);
            w.I32(l.htiled ? 1 : 0);
            w.I32(l.vtiled ? 1 : 0);
            w.I32(l.stretch ? 1 : 0);
            w.U32(l.colour);
            w.F32(l.imageIndex);
            w.F32(l.imageSpeed);
            break;
        case Layer::Instances:
            w.I32(static_cast<int32_t>(l.instances.size()));
            for (int32_t id : l.instances)
                w.I32(id);
            break;
        case Layer::Assets: {
            // Two offsets come first, tiles then sprites. Each is patched only when its list has
            // entries, so an empty list stays offset 0 instead of pointing at a zero count.
            size_t lists = w.Pos();
            w.U32(0);
            w.U32(0);
            if (!l.tiles.empty()) {
                PutU32(w.out, lists, static_cast<uint32_t>(w.Pos()));
                WritePointerList(w, l.tiles, [&](const LayerTile& t) {
                    for (int32_t v : {t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.depth, t.id})
                        w.I32(v);
                    w.F32(t.xscale);
                    w.F32(t.yscale);
                    w.U32(t.colour);
                });
            }
            if (!l.sprites.empty()) {
                PutU32(w.out, lists + 4, static_cast<uint32_t>(w.Pos()));
                WritePointerList(w, l.sprites, [&](const LayerSprite& sp) {
                    w.OptText(sp.name);
                    w.I32(sp.sprite);
                    w.I32(sp.x);
                    w.I32(sp.y);
                    w.F32(sp.xscale);
                    w.F32(sp.yscale);
                    w.U32(sp.colour);
                    w.F32(sp.imageSpeed);
                    w.F32(sp.imageIndex);
                    w.F32(sp.angle);
                });
            }
            break;
        }
        case Layer::Tilemap:
            w.I32(l.tileset);
            w.I32(l.width);
            w.I32(l.height);
            // Exactly width times height cells are written whatever `cells` holds: missing ones
            // become 0 and surplus ones are left out. The product is taken in 64 bits so that it
            // can't overflow an int32.
            for (int64_t i = 0; i < static_cast<int64_t>(l.width) * l.height; ++i)
                w.U32(i < static_cast<int64_t>(l.cells.size()) ? l.cells[static_cast<size_t>(i)] : 0);
            break;
        default:
            break;
        }
    });
}

// Bytecode before format 15 numbers its opcodes differently; the loader
// renumbers them back, comparisons taking their kind from the opcode.
std::vector<uint8_t> ToOldNumbering(std::vector<uint8_t> code)
{
    // Indexed by the low five bits of the new opcode. -1 marks an opcode with no old form, -2 the
    // comparison, whose old number depends on its kind. For example 0x45 has low bits 5, which map
    // to 1, and with its top bits kept it becomes 0x41; 0xC0 maps to itself.
    static const int8_t oldOf[32] = {0, -1, -1, -1, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                     12, 13, 14, 15, 16, -2, 23, 24, 25, 26, 27, 28, 29, 30, 31, 31};
    // Works on a copy, so the package's own bodies keep the new numbering. Only instruction words
    // change and no length does, so the offsets recorded in NameUse still hold afterwards.
    for (size_t pc = 0; pc + 4 <= code.size();) {
        uint32_t word;
        std::memcpy(&word, code.data() + pc, 4);
        uint32_t opcode = word >> 24;
        int8_t old = oldOf[opcode & 0x1F];
        // Failing here ends Build with an exception; an instruction is not dropped or replaced
        // silently.
        if (old == -1)
            throw std::invalid_argument("instruction has no form before format 15");
        if (old == -2) {
            // The kind in bits 8 to 15 moves into the opcode: kind 3 gives 16 + 3 = 19. Kinds 1 to
            // 6 fill 17 to 22, the numbers the table leaves free. The kind byte is then cleared,
            // as the opcode now carries it.
            old = static_cast<int8_t>(16 + ((word >> 8) & 0xFF));
            word &= 0xFFFF00FFu;
        }
        // The top three bits of the opcode byte are kept; only the low five are replaced.
        word = (word & 0x00FFFFFFu) | (((opcode & 0xE0u) | static_cast<uint32_t>(old)) << 24);
        std::memcpy(code.data() + pc, &word, 4);
        // The operand is skipped untouched. `word` is already renumbered here, but its type bits
        // and the top three opcode bits are as before.
        pc += InstructionSize(word);
    }
    return code;
}

// TPAG and TXTR for the backgrounds with an image of their own: one texture
// page per image, one entry covering the whole page. Answers each
// background's entry offset (0 for those without an image).
std::vector<uint32_t> WriteBackgroundPages(Writer& w, const std::vector<BackgroundDef>& backgrounds)
{
    // Has one slot per background, while `imaged` holds just those with a PNG. The two are matched
    // up again at the end by walking both in order.
    std::vector<uint32_t> entries(backgrounds.size(), 0);
    std::vector<const BackgroundDef*> imaged;
    for (const BackgroundDef& b : backgrounds)
        if (!b.png.empty())
            imaged.push_back(&b);
    // Without an image neither TPAG nor TXTR is written, and the answer is all zeros.
    if (imaged.empty())
        return entries;
    size_t len = w.BeginChunk("TPAG");
    int16_t page = 0;
    std::vector<uint32_t> placed;
    WritePointerList(w, imaged, [&](const BackgroundDef* b) {
        // Noted at the start of the entry, as this offset is what sprites and backgrounds refer
        // to.
        placed.push_back(static_cast<uint32_t>(w.Pos()));
        const int16_t width = static_cast<int16_t>(b->pngWidth), height = static_cast<int16_t>(b->pngHeight);
        // source x, y, w, h; target x, y, w, h; frame w, h; page
        for (int16_t v : {int16_t(0), int16_t(0), width, height, int16_t(0), int16_t(0), width, height, width, height, page})
            w.U16(static_cast<uint16_t>(v));
        // Brings the entry from 22 bytes (eleven 16-bit values) to 24, so the next one stays
        // aligned to four.
        w.U16(0);
        // Pages are numbered in the order of `imaged`. TXTR below goes through the same list, so
        // page k is the k-th image; changing one order without the other would show wrong
        // pictures.
        ++page;
    });
    w.EndChunk(len);
    len = w.BeginChunk("TXTR");
    // The image data lies behind all the entries, so each entry leaves a zero that is patched when
    // its PNG is placed.
    std::vector<size_t> imageAt;
    WritePointerList(w, imaged, [&](const BackgroundDef*) {
        w.U32(0);  // flags
        imageAt.push_back(w.Pos());
        w.U32(0);
    });
    for (size_t i = 0; i < imaged.size(); ++i) {
        w.Align4();
        PutU32(w.out, imageAt[i], static_cast<uint32_t>(w.Pos()));
        w.Bytes(imaged[i]->png);
    }
    w.EndChunk(len);
    // `k` moves on only for backgrounds with an image. With images on backgrounds 0 and 2, entry 0
    // takes placed[0], entry 1 stays 0 and entry 2 takes placed[1].
    for (size_t i = 0, k = 0; i < backgrounds.size(); ++i)
        if (!backgrounds[i].png.empty())
            entries[i] = placed[k++];
    return entries;
}

// The tile set record of a background: version, tile size, borders,
// columns, frames per tile, count, padding, frame length, then the frame
// table. An image gives as many tiles as it holds, each its own one frame.
void WriteTileSet(Writer& w, const BackgroundDef& b)
{
    // The caller writes a record only when tileSize is above 0, which the divisions below depend
    // on.
    const uint32_t tile = static_cast<uint32_t>(b.tileSize);
    // Without an image the record is fixed at 2 columns and 4 tiles. Its frames per tile are 0, so
    // no frame table follows.
    if (b.png.empty()) {
        for (uint32_t v : {2u, tile, tile, 0u, 0u, 2u, 0u, 4u, 0u, 0u, 0u})
            w.U32(v);
        return;
    }
    // Whole tiles only: a 100 by 64 image with 32-pixel tiles gives 3 columns and 2 rows, so 6
    // tiles, and the last 4 pixels of each row belong to none.
    const uint32_t columns = static_cast<uint32_t>(b.pngWidth) / tile, count = columns * (static_cast<uint32_t>(b.pngHeight) / tile);
    for (uint32_t v : {2u, tile, tile, 0u, 0u, columns, 1u, count, 0u})
        w.U32(v);
    w.U64(0);  // frame length
    // One frame per tile makes the table `count` words long, tile n naming cell n.
    for (uint32_t cell = 0; cell < count; ++cell)
        w.U32(cell);
}

// SPRT with one sprite per background of `shown` (each with a PNG image),
// of its name and size, its one frame the background's page entry, its
// origin at the top left.
void WriteBackgroundSprites(Writer& w, const std::vector<BackgroundDef>& backgrounds, const std::vector<int32_t>& shown,
                            const std::vector<uint32_t>& pageEntries)
{
    // Sprite n is the background shown[n], so the order of `shown` sets the sprite numbers.
    // `pageEntries` holds file offsets, so WriteBackgroundPages has to run first.
    size_t len = w.BeginChunk("SPRT");
    WritePointerList(w, shown, [&](int32_t index) {
        const BackgroundDef& b = backgrounds[static_cast<size_t>(index)];
        const int32_t width = b.pngWidth, height = b.pngHeight;
        w.Text(b.name);
        // width, height, bbox left, right, bottom, top, transparent, smooth,
        // preload, bbox mode (the full image), precise, origin x, y
        for (int32_t v : {width, height, 0, width - 1, height - 1, 0, 0, 0, 1, 1, 0, 0, 0})
            w.I32(v);
        w.U32(1);  // one frame
        w.U32(pageEntries[static_cast<size_t>(index)]);
        w.U32(0);  // no masks
    });
    w.EndChunk(len);
}

// Writes GEN8 with fields that grow with the format version, then places the room order at the
// offset GameHeader_RoomOrderOffset names. Fields are written straight through and the buffer is
// then cut or extended to that offset, instead of each version having its own layout.
void WriteHeader(Writer& w, const Header& h, size_t roomCount)
{
    size_t len = w.BeginChunk("GEN8");
    size_t start = w.Pos();
    w.U8(h.debugOff);
    w.U8(h.version);
    w.U16(0);
    w.OptText(h.displayTitle);
    w.OptText(h.configName);
    w.I32(h.lastInstanceId);
    w.I32(h.lastTileId);
    w.I32(h.gameId);
    for (int i = 0; i < 4; ++i)
        w.U32(0x1000 + i);
    w.OptText(h.projectName);
    w.I32(h.majorVersion);
    // The fields so far end at byte 48; zeros fill up to 60, where the window size starts for
    // version 8 and later.
    while (w.Pos() - start < 60)
        w.U32(0);
    uint32_t r = GameHeader_RoomOrderOffset(h.version);
    if (h.version >= 8) {
        w.I32(h.windowWidth);
        w.I32(h.windowHeight);
        w.U32(h.infoFlags);
        while (w.Pos() - start < 100)
            w.U32(0);
        if (h.version >= 10)
            w.OptText(h.displayName);
        if (h.version >= 11)
            w.U64(0);
        if (h.version >= 12)
            w.U64(h.platformFlags);
        if (h.version >= 13)
            w.I32(h.steamAppId);
        if (h.version >= 14)
            w.I32(h.debuggerPort);
    }
    // Versions below 8 keep the room order at 36, over the fields above.
    w.out.resize(start + r);
    // A cut can remove a text field whose reference is still queued. Below version 8 the project
    // name at byte 40 goes this way, and patching it later would overwrite the first room number.
    // References are queued in rising position, so checking from the back is enough.
    while (!w.textRefs.empty() && w.textRefs.back().first >= w.out.size())
        w.textRefs.pop_back();
    // An empty room order means all rooms in the order they were added: three rooms give 0, 1, 2.
    std::vector<int32_t> order = h.roomOrder;
    if (order.empty())
        for (size_t i = 0; i < roomCount; ++i)
            order.push_back(static_cast<int32_t>(i));
    w.U32(static_cast<uint32_t>(order.size()));
    for (int32_t room : order)
        w.I32(room);
    if (h.version >= 14) {
        for (int i = 0; i < 10; ++i)
            w.U32(0);
        w.F32(h.gameSpeed);
    }
    w.EndChunk(len);
}

// Writes OPTN in one of two layouts, followed in both by the constants. The old one is 35 plain
// words, with 0 for those not given and words beyond the 35th left out. The other starts with -1
// and the layout number.
void WriteOptions(Writer& w, const Options& o)
{
    size_t len = w.BeginChunk("OPTN");
    if (o.oldLayout) {
        for (int i = 0; i < 35; ++i)
            w.I32(i < static_cast<int>(o.oldWords.size()) ? o.oldWords[i] : 0);
    } else {
        w.I32(-1);
        w.I32(o.layoutNumber);
        w.U64(o.flags);
        w.I32(o.scale);
        w.I32(o.windowColour);
        for (int i = 0; i < 5; ++i)
            w.I32(0);  // colour depth, resolution, refresh, numbers A and B
        w.U32(0);
        w.U32(0);
        w.U32(0);      // offset C
        w.I32(255);    // number D
    }
    w.U32(static_cast<uint32_t>(o.constants.size()));
    for (const Constant& c : o.constants) {
        w.Text(c.name);
        // A constant may have an empty value, stored as offset 0, but its name always gets a text.
        w.OptText(c.value);
    }
    w.EndChunk(len);
}

// Identifies a variable by scope and name, so the same name in two scopes has two chains. The
// ordering serves the map only; the order in the file comes from a separate list.
struct ChainKey {
    int32_t scope;
    std::string name;
    bool operator<(const ChainKey& o) const { return scope != o.scope ? scope < o.scope : name < o.name; }
};

}  // namespace

// Answers the index of an equal string if there is one, so repeated texts share an entry. The
// index is the position in the STRG table and the operand PushString expects, so `strings` must
// not be reordered once code uses it.
int32_t PackageBuilder::AddString(const std::string& text)
{
    for (size_t i = 0; i < strings.size(); ++i)
        if (strings[i] == text)
            return static_cast<int32_t>(i);
    strings.push_back(text);
    return static_cast<int32_t>(strings.size() - 1);
}

// Takes over the body and answers its index, which scripts, events, rooms and timelines use to
// refer to it. Names are not compared: adding a second body of the same name makes a second entry,
// and FindCode finds the first.
int32_t PackageBuilder::AddCode(CodeBody body)
{
    codes.push_back(std::move(body));
    return static_cast<int32_t>(codes.size() - 1);
}

// Answers the first match, or -1 when no body has the name.
int32_t PackageBuilder::FindCode(const std::string& name) const
{
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

// `code` is stored as given and written to SCPT unchecked; it should be an index from AddCode.
int32_t PackageBuilder::AddScript(const std::string& name, int32_t code)
{
    scripts.push_back({name, code});
    return static_cast<int32_t>(scripts.size() - 1);
}

int32_t PackageBuilder::AddRoom(Room room)
{
    rooms.push_back(std::move(room));
    return static_cast<int32_t>(rooms.size() - 1);
}

// Id 0 asks for the next free number, and a given id above the counter moves the counter up to it.
// With the counter at 100000, id 0 becomes 100001; then a given 100050 makes the next automatic
// one 100051. A given id at or below the counter is not compared with those in use.
int32_t PackageBuilder::AddInstance(int32_t room, RoomInstance instance)
{
    if (instance.id == 0)
        instance.id = ++header.lastInstanceId;
    else if (instance.id > header.lastInstanceId)
        header.lastInstanceId = instance.id;
    // A room index out of range, negative ones included, throws std::out_of_range. The id counter
    // has already moved by then.
    rooms.at(static_cast<size_t>(room)).instances.push_back(instance);
    return instance.id;
}

// Answers the first room of the name, or -1 when there is none.
int32_t PackageBuilder::FindRoom(const std::string& name) const
{
    for (size_t i = 0; i < rooms.size(); ++i)
        if (rooms[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

// The payload is written as it is, with no padding or text references, in the order of these calls
// and just before STRG. The tag must be four characters because BeginChunk copies exactly that
// many.
void PackageBuilder::AddRawChunk(const std::string& tag, std::vector<uint8_t> payload)
{
    if (tag.size() != 4)
        throw std::invalid_argument("chunk tags have four characters");
    m_raw.emplace_back(tag, std::move(payload));
}

// Lays out the file front to back, noting positions and patching them once their targets are
// placed. CODE comes before VARI and FUNC, whose chains are written into its operands; the texture
// pages come before the sprites and backgrounds that hold their offsets; STRG comes last because
// it resolves the texts of all the others. The package is not changed, so Build can be called
// again.
std::vector<uint8_t> PackageBuilder::Build() const
{
    // From version 15 on, code entries, variables and functions have richer records and the
    // bytecode keeps its numbering. Below that the records are shorter and the code goes through
    // ToOldNumbering.
    bool newLayout = header.version >= 15;
    Writer w;
    w.U32(0x4D524F46);  // "FORM"
    w.U32(0);
    WriteHeader(w, header, rooms.size());
    if (options.present)
        WriteOptions(w, options);

    // CODE: entry table, then each body's bytecode right behind its entry.
    size_t len = w.BeginChunk("CODE");
    w.U32(static_cast<uint32_t>(codes.size()));
    size_t table = w.Pos();
    for (size_t i = 0; i < codes.size(); ++i)
        w.U32(0);
    // Remembers where each body starts in the file. NameUse offsets count from the start of the
    // body, so the chains need this to turn them into file offsets.
    std::vector<size_t> bytecodeAt(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        const CodeBody& c = codes[i];
        w.Align4();
        PutU32(w.out, table + 4 * i, static_cast<uint32_t>(w.Pos()));
        w.Text(c.name);
        w.U32(static_cast<uint32_t>(c.bytecode.size()));
        if (newLayout) {
            w.U16(c.locals);
            w.U16(c.arguments);
            // Counted from this field itself: its own 4 bytes and the 4 of the entry offset make
            // 8.
            w.I32(8);   // bytecode follows this field and the entry offset
            w.U32(c.entry);
        }
        bytecodeAt[i] = w.Pos();
        w.Bytes(newLayout ? c.bytecode : ToOldNumbering(c.bytecode));
    }
    w.EndChunk(len);

    // Chains: uses of a name in code order, each operand holding the distance
    // to the next use.
    std::map<ChainKey, std::vector<size_t>> variableUses;
    // The map sorts its keys, so the order of first use is kept here. It sets the order of the
    // records and the numbers given to the variables.
    std::vector<ChainKey> variableOrder;
    std::map<std::string, std::vector<size_t>> functionUses;
    std::vector<std::string> functionOrder;
    for (size_t i = 0; i < codes.size(); ++i) {
        for (const NameUse& u : codes[i].variables) {
            // Before version 15 the scope is left out of the key, so uses of one name in different
            // scopes join a single chain.
            ChainKey key{newLayout ? u.scope : 0, u.name};
            // Has to be asked before the use is added, as indexing the map creates the key.
            if (!variableUses.count(key))
                variableOrder.push_back(key);
            variableUses[key].push_back(bytecodeAt[i] + u.offset);
        }
        for (const NameUse& u : codes[i].functions) {
            if (!functionUses.count(u.name))
                functionOrder.push_back(u.name);
            functionUses[u.name].push_back(bytecodeAt[i] + u.offset);
        }
    }
    // Links uses through the operand word behind each instruction. Uses at 200, 240 and 300 get
    // distances 40, 60 and 0, where 0 ends the chain. A variable's operand keeps its top four
    // bits, set by ops::VariableWord, so 0xA0000000 becomes 0xA0000028 for the first; a function's
    // operand is replaced whole.
    auto link = [&](const std::vector<size_t>& uses, bool variable) {
        for (size_t k = 0; k < uses.size(); ++k) {
            int64_t distance = k + 1 < uses.size() ? static_cast<int64_t>(uses[k + 1]) - static_cast<int64_t>(uses[k]) : 0;
            uint32_t operand;
            std::memcpy(&operand, w.out.data() + uses[k] + 4, 4);
            if (variable)
                operand = (operand & 0xF0000000u) | (static_cast<uint32_t>(distance) & 0x0FFFFFFFu);
            else
                operand = static_cast<uint32_t>(distance);
            PutU32(w.out, uses[k] + 4, operand);
        }
    };

    len = w.BeginChunk("VARI");
    int32_t counts[3] = {0, 0, 0};  // globals, instances, locals
    std::vector<int32_t> ids;
    // Numbers each kind of variable separately from 0, in order of first use. Scope -6 takes no
    // number from the three counters and keeps the id -6.
    for (const ChainKey& key : variableOrder) {
        int32_t id = -6;
        if (key.scope == -5) id = counts[0]++;
        else if (key.scope == -7) id = counts[2]++;
        else if (key.scope != -6) id = counts[1]++;
        ids.push_back(id);
    }
    if (newLayout) {
        // A count of 0 or more set on the package overrides the counted one; a negative one means
        // count them here.
        w.I32(globalCount >= 0 ? globalCount : counts[0]);
        w.I32(instanceCount >= 0 ? instanceCount : counts[1]);
        w.I32(localCount >= 0 ? localCount : counts[2]);
    }
    for (size_t i = 0; i < variableOrder.size(); ++i) {
        const std::vector<size_t>& uses = variableUses[variableOrder[i]];
        link(uses, true);
        w.Text(variableOrder[i].name);
        if (newLayout) {
            w.I32(variableOrder[i].scope == -6 ? -1 : variableOrder[i].scope);
            w.I32(ids[i]);
        }
        w.U32(static_cast<uint32_t>(uses.size()));
        // The head of the chain: the file offset of the first using instruction, not of its
        // operand.
        w.U32(static_cast<uint32_t>(uses.empty() ? 0 : uses[0]));
    }
    w.EndChunk(len);

    len = w.BeginChunk("FUNC");
    // The older form has no count, so the records simply run to the end of the chunk.
    if (newLayout)
        w.U32(static_cast<uint32_t>(functionOrder.size()));
    for (const std::string& name : functionOrder) {
        const std::vector<size_t>& uses = functionUses[name];
        link(uses, false);
        w.Text(name);
        w.U32(static_cast<uint32_t>(uses.size()));
        w.U32(static_cast<uint32_t>(uses[0]));
    }
    if (newLayout) {
        // Locals of each code entry: the local variable names it uses.
        w.U32(static_cast<uint32_t>(codes.size()));
        for (const CodeBody& c : codes) {
            std::vector<std::string> locals;
            // Scope -7 marks a local. Each name is listed once, numbered from 0 within its body in
            // order of first use, and a body without locals still gets a record with count 0.
            for (const NameUse& u : c.variables)
                if (u.scope == -7 && std::find(locals.begin(), locals.end(), u.name) == locals.end())
                    locals.push_back(u.name);
            w.U32(static_cast<uint32_t>(locals.size()));
            w.Text(c.name);
            for (size_t k = 0; k < locals.size(); ++k) {
                w.U32(static_cast<uint32_t>(k));
                w.Text(locals[k]);
            }
        }
    }
    w.EndChunk(len);

    len = w.BeginChunk("SCPT");
    w.U32(static_cast<uint32_t>(scripts.size()));
    size_t scriptTable = w.Pos();
    for (size_t i = 0; i < scripts.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < scripts.size(); ++i) {
        PutU32(w.out, scriptTable + 4 * i, static_cast<uint32_t>(w.Pos()));
        w.Text(scripts[i].name);
        w.I32(scripts[i].code);
    }
    w.EndChunk(len);

    if (!paths.empty()) {
        len = w.BeginChunk("PATH");
        WritePointerList(w, paths, [&](const PathDef& p) {
            w.Text(p.name);
            w.I32(p.kind);
            w.U32(p.closed ? 1 : 0);
            w.I32(p.precision);
            // Points are stored as three floats each. The count and the loop below both ignore an
            // incomplete last point: 7 values give 2 points.
            w.U32(static_cast<uint32_t>(p.points.size() / 3));
            for (size_t k = 0; k + 2 < p.points.size(); k += 3) {
                w.F32(p.points[k]);
                w.F32(p.points[k + 1]);
                w.F32(p.points[k + 2]);
            }
        });
        w.EndChunk(len);
    }

    if (!timelines.empty()) {
        len = w.BeginChunk("TMLN");
        WritePointerList(w, timelines, [&](const TimelineDef& t) {
            w.Text(t.name);
            w.U32(static_cast<uint32_t>(t.moments.size()));
            // Each moment takes 8 bytes in this table: its number, then the offset of its event.
            size_t momentTable = w.Pos();
            for (size_t m = 0; m < t.moments.size(); ++m) {
                w.I32(t.moments[m].first);
                w.U32(0);
            }
            for (size_t m = 0; m < t.moments.size(); ++m) {
                // The added 4 skips the moment's number and reaches the offset beside it. For
                // moment 2 that is momentTable + 20.
                PutU32(w.out, momentTable + 8 * m + 4, static_cast<uint32_t>(w.Pos()));
                w.U32(1);  // one action
                // A pointer to the action record directly behind this word. Pos() is read before
                // the word is written, hence the 4.
                w.U32(static_cast<uint32_t>(w.Pos() + 4));
                // action record: the code index is the word at byte 32
                for (int a = 0; a < 8; ++a)
                    w.U32(0);
                w.I32(t.moments[m].second);
                for (int a = 0; a < 6; ++a)
                    w.U32(0);
            }
        });
        w.EndChunk(len);
    }

    // Runs before the sprites and backgrounds, which store these file offsets.
    std::vector<uint32_t> pageEntries = WriteBackgroundPages(w, backgrounds);
    const std::vector<int32_t> backgroundSprites = RoomBackgrounds_Sprites(*this);
    if (!backgroundSprites.empty())
        WriteBackgroundSprites(w, backgrounds, backgroundSprites, pageEntries);
    if (!backgrounds.empty()) {
        len = w.BeginChunk("BGND");
        // The list writer hands over only the item, so this counter keeps track of which entry of
        // `pageEntries` belongs to it.
        size_t index = 0;
        WritePointerList(w, backgrounds, [&](const BackgroundDef& b) {
            w.Text(b.name);
            for (int k = 0; k < 3; ++k)
                w.U32(0);  // transparent, smooth, preload
            // A background without an image of its own uses the page entry offset it was given.
            w.U32(b.png.empty() ? b.pageEntry : pageEntries[index]);
            ++index;
            const bool layers = GameHeader_MajorOf(header.version, header.majorVersion) >= 2;
            if (layers && b.tileSize > 0)
                WriteTileSet(w, b);
            else if (layers)
                w.U32(0);  // no tile set
        });
        w.EndChunk(len);
    }

    len = w.BeginChunk("OBJT");
    w.U32(static_cast<uint32_t>(objects.size()));
    size_t objectTable = w.Pos();
    for (size_t i = 0; i < objects.size(); ++i)
        w.U32(0);
    for (size_t i = 0; i < objects.size(); ++i) {
        const Object& o = objects[i];
        PutU32(w.out, objectTable + 4 * i, static_cast<uint32_t>(w.Pos()));
        w.Text(o.name);
        w.I32(o.sprite);
        w.I32(o.visible ? 1 : 0);
        w.I32(o.solid ? 1 : 0);
        w.I32(o.depth);
        w.I32(o.persistent ? 1 : 0);
        w.I32(o.parent);
        w.I32(-1); // mask
        // The shape needs the physics fields that start at version 6. Below that the radius is
        // ignored, so no points are written without a count to announce them.
        const bool physics = o.physicsCircle > 0 && header.version >= 6;
        if (header.version >= 6) {
            w.U32(physics ? 1 : 0);
            w.U32(0);                          // not a sensor
            w.U32(0);                          // circle
            w.F32(physics ? 0.5f : 0.0f);      // density
            for (int k = 0; k < 4; ++k)
                w.U32(0);  // restitution, group, linear and angular damping
            w.U32(physics ? 2 : 0);            // points: centre, then the radius
        }
        if (header.version >= 9) {
            w.F32(0.2f);   // friction
            w.U32(1);      // awake
            w.U32(0);      // kinematic
        }
        if (physics) {
            // The two points the count above promises: the centre at 0, 0, then the radius in both
            // coordinates.
            w.F32(0.0f);
            w.F32(0.0f);
            w.F32(static_cast<float>(o.physicsCircle));
            w.F32(static_cast<float>(o.physicsCircle));
        }
        w.U32(12);  // event lists, one per event type
        size_t lists = w.Pos();
        for (int k = 0; k < 12; ++k)
            w.U32(0);
        // Each of the 12 types gets a list even when it has no events, so each slot points at a
        // count. Events of one type keep the order in which they were added; a type outside 0 to
        // 11 matches no list and is not written.
        for (int k = 0; k < 12; ++k) {
            PutU32(w.out, lists + 4 * k, static_cast<uint32_t>(w.Pos()));
            std::vector<const ObjectEvent*> ofType;
            for (const ObjectEvent& e : o.events)
                if (e.type == k)
                    ofType.push_back(&e);
            w.U32(static_cast<uint32_t>(ofType.size()));
            size_t entries = w.Pos();
            for (size_t e = 0; e < ofType.size(); ++e)
                w.U32(0);
            for (size_t e = 0; e < ofType.size(); ++e) {
                PutU32(w.out, entries + 4 * e, static_cast<uint32_t>(w.Pos()));
                w.U32(static_cast<uint32_t>(ofType[e]->sub));
                w.U32(1);  // one action
                // Points just past itself, to the action record that follows.
                w.U32(static_cast<uint32_t>(w.Pos() + 4));
                // action record: the code index is the word at byte 32
                for (int a = 0; a < 8; ++a)
                    w.U32(0);
                w.I32(ofType[e]->code);
                for (int a = 0; a < 6; ++a)
                    w.U32(0);
            }
        }
    }
    w.EndChunk(len);

    len = w.BeginChunk("ROOM");
    // Numbers instances put into a room with id 0 without passing through AddInstance. It is a
    // local copy because Build leaves the header unchanged.
    int32_t nextInstanceId = header.lastInstanceId;
    w.U32(static_cast<uint32_t>(rooms.size()));
    size_t roomTable = w.Pos();
    for (size_t i = 0; i < rooms.size(); ++i)
        w.U32(0);
    int32_t nextLayerId = 1;
    // Starts above the highest layer id given in any room, so that layers derived from backgrounds
    // get ids no given layer has. With given ids 3 and 7 the first derived one can be 8.
    for (const Room& r : rooms)
        for (const Layer& l : r.layers)
            nextLayerId = std::max(nextLayerId, l.id + 1);
    for (size_t i = 0; i < rooms.size(); ++i) {
        const Room& r = rooms[i];
        PutU32(w.out, roomTable + 4 * i, static_cast<uint32_t>(w.Pos()));
        // A room's backgrounds become layers where the room draws by layers.
        std::vector<Layer> layers;
        // A room with layers of its own uses those, even if the list is empty. Otherwise layers
        // are derived only when some background has a sprite to show it.
        if (r.layerRoom)
            layers = r.layers;
        else if (!backgroundSprites.empty())
            layers = RoomBackgrounds_Layers(r, backgroundSprites, objects, &nextLayerId);
        const bool layered = r.layerRoom || !layers.empty();
        w.Text(r.name);
        w.OptText(r.caption);
        w.I32(r.width);
        w.I32(r.height);
        w.I32(r.speed);
        w.I32(r.persistent ? 1 : 0);
        w.I32(r.colour);
        w.I32(1);          // show colour
        w.I32(r.creationCode);
        w.U16(r.flags);
        w.U16(layered ? 2 : 1);  // room format
        // Four offsets in fixed order: backgrounds, views, instances, tiles.
        size_t lists = w.Pos();
        for (int k = 0; k < 4; ++k)
            w.U32(0);
        w.U32(r.physics ? 1 : 0);
        size_t layerList = 0;
        // A layered room needs these fields even without physics, because the layer list offset
        // lies behind them. It then gets zero gravity and a scale of 0.1.
        if (layered || r.physics) {
            for (int k = 0; k < 4; ++k)
                w.U32(0);  // unread
            w.F32(r.physics ? r.gravityX : 0.0f);
            w.F32(r.physics ? r.gravityY : 0.0f);
            w.F32(r.physics ? r.pixelsToMetres : 0.1f);
        }
        if (layered) {
            // The layer list itself follows the four other lists, so its offset is patched after
            // them.
            layerList = w.Pos();
            w.U32(0);
        }
        for (int k = 0; k < 4; ++k) {
            PutU32(w.out, lists + 4 * k, static_cast<uint32_t>(w.Pos()));
            if (k == 0 && !r.backgrounds.empty()) {
                WritePointerList(w, r.backgrounds, [&](const RoomBackground& b) {
                    const int32_t fields[] = {b.visible ? 1 : 0, b.foreground ? 1 : 0, b.index, b.x, b.y, b.htiled ? 1 : 0,
                                              b.vtiled ? 1 : 0, b.hspeed, b.vspeed, b.stretch ? 1 : 0};
                    for (int32_t f : fields)
                        w.I32(f);
                });
                continue;
            }
            if (k == 1 && !r.views.empty()) {
                WritePointerList(w, r.views, [&](const RoomView& v) {
                    const int32_t fields[] = {v.visible ? 1 : 0, v.xview, v.yview, v.wview, v.hview, v.xport, v.yport,
                                              v.wport, v.hport, v.hborder, v.vborder, v.hspeed, v.vspeed, v.object};
                    for (int32_t f : fields)
                        w.I32(f);
                });
                continue;
            }
            // Catches the tile list and any list without entries. Each is written as a count of 0,
            // so its offset still leads to a valid list.
            if (k != 2 || r.instances.empty()) {
                w.U32(0);  // empty background, view and tile lists
                continue;
            }
            w.U32(static_cast<uint32_t>(r.instances.size()));
            size_t table = w.Pos();
            for (size_t n = 0; n < r.instances.size(); ++n)
                w.U32(0);
            for (size_t n = 0; n < r.instances.size(); ++n) {
                const RoomInstance& ri = r.instances[n];
                PutU32(w.out, table + 4 * n, static_cast<uint32_t>(w.Pos()));
                w.I32(ri.x);
                w.I32(ri.y);
                w.I32(ri.object);
                // Id 0 takes the next number here, in room order and then in instance order.
                w.I32(ri.id != 0 ? ri.id : ++nextInstanceId);
                w.I32(ri.creationCode);
                w.F32(1.0f);
                w.F32(1.0f);
                w.U32(0xFFFFFFFF);
                w.F32(0.0f);
            }
        }
        if (layered) {
            // The layers are written in addition to the lists above: instances keep their full
            // records there and an instance layer holds just their ids.
            PutU32(w.out, layerList, static_cast<uint32_t>(w.Pos()));
            WriteLayers(w, layers);
        }
    }
    w.EndChunk(len);

    if (!languages.empty()) {
        len = w.BeginChunk("LANG");
        w.U32(1);
        w.U32(static_cast<uint32_t>(languages.size()));
        w.U32(static_cast<uint32_t>(languageEntries.size()));
        for (const std::string& e : languageEntries)
            w.Text(e);
        for (const Language& l : languages) {
            w.OptText(l.language);
            w.OptText(l.region);
            // Each language gets one field per entry name, so fields line up by position. A
            // missing or empty string is offset 0, and strings beyond the last entry name are left
            // out.
            for (size_t k = 0; k < languageEntries.size(); ++k)
                w.OptText(k < l.strings.size() ? l.strings[k] : std::string());
        }
        w.EndChunk(len);
    }

    if (!extensions.empty()) {
        len = w.BeginChunk("EXTN");
        // Three pointer lists nested in one another: packages, their files, and the functions of
        // each file. Each inner list is written in full before the next outer entry starts.
        WritePointerList(w, extensions, [&](const ExtensionPackage& p) {
            w.Text(p.name);
            w.U32(0);
            w.U32(0);
            WritePointerList(w, p.files, [&](const ExtensionFile& file) {
                w.Text(file.fileName);
                w.OptText(file.finalFunction);
                w.OptText(file.initFunction);
                w.I32(file.kind);
                WritePointerList(w, file.functions, [&](const ExtensionFunction& fn) {
                    w.Text(fn.name);
                    w.I32(fn.id);
                    w.I32(fn.kind);
                    w.I32(fn.resultKind);
                    // Without a separate external name the function is looked up under its own.
                    w.Text(fn.externalName.empty() ? fn.name : fn.externalName);
                    w.U32(static_cast<uint32_t>(fn.argKinds.size()));
                    for (int32_t a : fn.argKinds)
                        w.I32(a);
                });
            });
        });
        w.EndChunk(len);
    }

    if (!shaders.empty()) {
        len = w.BeginChunk("SHDR");
        WritePointerList(w, shaders, [&](const ShaderDef& s) {
            w.Text(s.name);
            // The top bit is cleared, leaving the kind in the lower 31.
            w.U32(s.kind & 0x7FFFFFFFu);
            // Eight text fields, of which only the fifth and sixth are filled; the others are
            // offset 0.
            for (int k = 0; k < 8; ++k) {
                const std::string& text = k == 4 ? s.vertex : k == 5 ? s.fragment : std::string();
                w.OptText(text);
            }
            w.U32(0);  // no attributes
        });
        w.EndChunk(len);
    }

    for (const auto& raw : m_raw) {
        len = w.BeginChunk(raw.first.c_str());
        w.Bytes(raw.second);
        w.EndChunk(len);
    }

    // STRG last: the script strings, then every other text referenced above.
    len = w.BeginChunk("STRG");
    std::vector<std::string> texts = strings;
    std::map<std::string, uint32_t> textAt;
    w.U32(static_cast<uint32_t>(strings.size()));
    size_t stringTable = w.Pos();
    for (size_t i = 0; i < strings.size(); ++i)
        w.U32(0);
    // Stores a text once and answers the offset of its first character. The form is length word,
    // characters, zero byte, with the length word aligned to four. "abc" placed at 1000 has its
    // length at 1000, its characters from 1004 and its zero at 1007, and the answer is 1004.
    auto place = [&](const std::string& t) {
        auto it = textAt.find(t);
        if (it != textAt.end())
            return it->second;
        w.Align4();
        w.U32(static_cast<uint32_t>(t.size()));
        uint32_t at = static_cast<uint32_t>(w.Pos());
        w.out.insert(w.out.end(), t.begin(), t.end());
        w.U8(0);
        textAt[t] = at;
        return at;
    };
    // The table points at the length word, 4 before the characters. `place` grows the buffer while
    // the arguments are worked out, which does no harm as PutU32 takes the address of the data
    // only afterwards.
    for (size_t i = 0; i < strings.size(); ++i)
        PutU32(w.out, stringTable + 4 * i, place(strings[i]) - 4);
    // References point at the characters themselves, unlike the table. Texts first met here are
    // stored in the chunk but have no table slot, so they don't shift the string indices used by
    // code. All text fields must have been written by now, or they would keep their zero.
    for (const auto& ref : w.textRefs)
        PutU32(w.out, ref.first, place(ref.second));
    w.EndChunk(len);

    // The FORM length leaves out its own 8 bytes of tag and length.
    PutU32(w.out, 4, static_cast<uint32_t>(w.out.size() - 8));
    return w.out;
}

namespace ops {

// Appends the word low byte first, whatever the machine's byte order. The other helpers here build
// on it, so each adds whole words and the body stays a multiple of four long.
void Word(CodeBody& body, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        body.bytecode.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

void PushShort(CodeBody& body, int16_t value)
{
    // The long push form exists in every bytecode numbering.
    Word(body, 0xC0000000u | TYPE_INT << 16);
    // Widened with its sign before being stored: -1 becomes 0xFFFFFFFF, not 0x0000FFFF.
    Word(body, static_cast<uint32_t>(static_cast<int32_t>(value)));
}

// `stringIndex` is the answer of PackageBuilder::AddString, not a file offset, so it needs no
// patching in Build.
void PushString(CodeBody& body, int32_t stringIndex)
{
    Word(body, 0xC0060000u);
    Word(body, static_cast<uint32_t>(stringIndex));
}

static void VariableWord(CodeBody& body, uint32_t opcode, uint32_t types, int32_t scope, const std::string& name)
{
    // Taken before the words are added, so it names the instruction and not its operand. Build
    // finds the operand 4 bytes further on.
    uint32_t offset = static_cast<uint32_t>(body.bytecode.size());
    // The scope goes into the low 16 bits, the cast keeping its sign bits out of the types and
    // opcode: -5 is stored as 0xFFFB.
    Word(body, opcode << 24 | types << 16 | static_cast<uint16_t>(scope));
    Word(body, 0xA0000000u);  // instance from the word, no element index
    body.variables.push_back({offset, name, scope});
}

void PushVariable(CodeBody& body, int32_t scope, const std::string& name) { VariableWord(body, 0xC0, TYPE_VAR, scope, name); }

// The destination type goes into bits 16 to 19 and the type of the value being stored into bits 20
// to 23.
void PopVariable(CodeBody& body, int32_t scope, const std::string& name, uint32_t valueType)
{
    VariableWord(body, 0x45, TYPE_VAR | valueType << 4, scope, name);
}

// The argument count sits in the low 16 bits of the word. The operand is a placeholder that Build
// replaces with the distance to the next call of the same name, so the use must be recorded or the
// call stays unlinked.
void Call(CodeBody& body, const std::string& function, uint16_t argc)
{
    uint32_t offset = static_cast<uint32_t>(body.bytecode.size());
    Word(body, 0xD9000000u | TYPE_INT << 16 | argc);
    Word(body, 0);
    body.functions.push_back({offset, function, 0});
}

void PopDiscard(CodeBody& body, uint32_t type) { Word(body, 0x9E000000u | type << 16); }

// The type converted from goes into bits 16 to 19, the one converted to into bits 20 to 23.
void Convert(CodeBody& body, uint32_t from, uint32_t to) { Word(body, 0x07000000u | (to << 4 | from) << 16); }

void Exit(CodeBody& body) { Word(body, 0x9D000000u | TYPE_INT << 16); }

}  // namespace ops

}  // namespace pkgbuild
