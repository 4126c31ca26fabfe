// Package builder for tests and tools: writes a game package chunk by chunk
// (FORM, GEN8, OPTN, STRG, CODE, VARI, FUNC, SCPT, OBJT, ROOM, EXTN) with the
// variable and function reference chains that loading patches.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pkgbuild {

/// A use of a variable or function name inside a code body: the byte offset
/// of the instruction word whose 4-byte operand the loader patches.
struct NameUse {
    uint32_t offset = 0;
    std::string name;
    int32_t scope = -1;     // variables: -5 global, -1 instance, -7 local, -6 built-in
    int line = 0;           // the source line (0 unknown)
    int32_t arguments = 0;  // calls: the number of arguments passed
};

struct CodeBody {
    std::string name;
    std::vector<uint8_t> bytecode;
    std::vector<NameUse> variables;
    std::vector<NameUse> functions;
    uint16_t locals = 0;
    uint16_t arguments = 0;
    uint32_t entry = 0;     // byte offset where calls start (new layout only)
    /// (byte offset, source line) of the first instruction of each source
    /// line that emits code, in bytecode order; empty when not known.
    std::vector<std::pair<uint32_t, int>> lines;
};

struct Constant {
    std::string name;
    std::string value;
};

/// An instance placed in a room's definition.
struct RoomInstance {
    int32_t x = 0, y = 0;
    int32_t object = -1;
    int32_t id = 0;             // 0: the next id after the header's last instance id
    int32_t creationCode = -1;  // code index
};

/// One room view as the package stores it (whole numbers).
struct RoomView {
    bool visible = true;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32, hspeed = -1, vspeed = -1;
    int32_t object = -1;
};

/// One room background slot (the 40-byte package record).
struct RoomBackground {
    bool visible = true;
    bool foreground = false;
    int32_t index = -1;  ///< background index
    int32_t x = 0, y = 0;
    bool htiled = false, vtiled = false;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;  ///< scaled to the room's size
};

/// A background resource: its name and the file offset of its texture page
/// entry (0: no image), or a PNG image of its own that Build packs onto a
/// texture page of its own and points the background at.
struct BackgroundDef {
    std::string name;
    uint32_t pageEntry = 0;
    std::vector<uint8_t> png;
    int32_t pngWidth = 0, pngHeight = 0;
    /// Above 0 (major-2 packages): a tile set of tiles this many pixels
    /// square without borders or frames: as many to a row and rows as the
    /// image holds, else two to a row, four in all.
    int32_t tileSize = 0;
};

/// A tile of an asset layer (the 48-byte room tile record).
struct LayerTile {
    int32_t x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;  ///< low 24 bits blend, top byte alpha
};

/// A sprite of an asset layer.
struct LayerSprite {
    std::string name;
    int32_t sprite = -1;
    int32_t x = 0, y = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1, imageIndex = 0, angle = 0;
};

/// One layer of a layer room (room format 2). The fields of its type are
/// written; the others are ignored.
struct Layer {
    enum Type : int32_t { Background = 1, Instances = 2, Assets = 3, Tilemap = 4 };
    std::string name;
    int32_t id = 0;
    int32_t type = Instances;
    int32_t depth = 0;
    float xoffset = 0, yoffset = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    // Background
    bool backgroundVisible = true, foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0, imageSpeed = 0;
    // Instances: the ids of the room's instances on this layer
    std::vector<int32_t> instances;
    // Assets
    std::vector<LayerTile> tiles;
    std::vector<LayerSprite> sprites;
    // Tilemap: width x height tile words, row after row
    int32_t tileset = -1;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> cells;
};

struct Room {
    std::string name;
    std::string caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    int32_t creationCode = -1;   // code index
    bool persistent = false;
    int32_t colour = 0xC0C0C0;
    /// Bit 0 views enabled, 1 clear the view background, 2 keep the display
    /// (no clear before drawing).
    uint16_t flags = 0;
    std::vector<RoomBackground> backgrounds;  ///< at most 8
    std::vector<RoomView> views;  ///< at most 8
    std::vector<RoomInstance> instances;
    /// With `layerRoom` the room is written in format 2 with this layer list.
    bool layerRoom = false;
    std::vector<Layer> layers;
    /// A physics world made with the room: whole-number gravity and the
    /// pixel-to-metre scale.
    bool physics = false;
    float gravityX = 0.0f;
    float gravityY = 10.0f;
    float pixelsToMetres = 0.1f;
};

/// An event handler of an object: event type, sub-type and code index.
struct ObjectEvent {
    int32_t type = 0;
    int32_t sub = 0;
    int32_t code = -1;
};

struct Object {
    std::string name;
    int32_t sprite = -1;
    bool visible = true;
    int32_t depth = 0;
    int32_t parent = -1;
    bool solid = false;
    bool persistent = false;
    /// Physics on with a circle of this radius about the origin (density
    /// 0.5); 0 = physics off.
    int32_t physicsCircle = 0;
    std::vector<ObjectEvent> events;
};

struct Script {
    std::string name;
    int32_t code = -1;
};

/// A path: control points (x, y, speed) with the kind, closed flag and precision.
struct PathDef {
    std::string name;
    int32_t kind = 0;
    bool closed = false;
    int32_t precision = 4;
    std::vector<float> points;  // x, y, speed per point
};

/// A timeline: moments of (step, code index), ascending.
struct TimelineDef {
    std::string name;
    std::vector<std::pair<int32_t, int32_t>> moments;
};

/// A shader: its Direct3D 9 vertex and fragment programs (texts 5 and 6).
struct ShaderDef {
    std::string name;
    uint32_t kind = 2;
    std::string vertex, fragment;
};

struct Language {
    std::string language;
    std::string region;
    std::vector<std::string> strings;
};

/// A function of an extension file: argument and result kinds 1 string, 2 real.
struct ExtensionFunction {
    std::string name;
    std::string externalName;
    int32_t id = 0;
    int32_t kind = 0;
    int32_t resultKind = 2;
    std::vector<int32_t> argKinds;
};

struct ExtensionFile {
    std::string fileName;
    int32_t kind = 1;            // 1 library, 4 scripts
    std::string initFunction;
    std::string finalFunction;
    std::vector<ExtensionFunction> functions;
};

struct ExtensionPackage {
    std::string name;
    std::vector<ExtensionFile> files;
};

struct Header {
    uint8_t debugOff = 1;
    uint8_t version = 15;
    std::string displayTitle;
    std::string configName = "Default";
    int32_t lastInstanceId = 100000;
    int32_t lastTileId = 10000000;
    int32_t gameId = 0;
    std::string projectName = "Game";
    int32_t majorVersion = 2;
    int32_t windowWidth = 640;
    int32_t windowHeight = 480;
    uint32_t infoFlags = 2;
    std::string displayName;
    uint64_t platformFlags = 4;
    int32_t steamAppId = 0;
    int32_t debuggerPort = 6502;
    float gameSpeed = 60.0f;
    std::vector<int32_t> roomOrder;   // empty: every room in index order
};

struct Options {
    bool present = true;
    bool oldLayout = false;
    uint64_t flags = 0x10;            // show cursor
    int32_t layoutNumber = 2;
    int32_t windowColour = 0xFFFFFF;
    int32_t scale = 100;
    std::vector<int32_t> oldWords;    // old layout: the 35 option words (missing ones are 0)
    std::vector<Constant> constants;
};

class PackageBuilder {
public:
    Header header;
    Options options;
    std::vector<CodeBody> codes;
    std::vector<Script> scripts;
    std::vector<BackgroundDef> backgrounds;
    std::vector<Object> objects;
    std::vector<Room> rooms;
    std::vector<PathDef> paths;
    std::vector<TimelineDef> timelines;
    std::vector<ShaderDef> shaders;              // SHDR, written when not empty
    std::vector<Language> languages;
    std::vector<std::string> languageEntries;
    std::vector<std::string> strings;            // STRG, in index order
    std::vector<ExtensionPackage> extensions;    // EXTN, written when not empty
    /// Variable ids of the newer layout by (scope, name); assigned on first use.
    int32_t globalCount = -1;                     // -1: counted from the uses
    int32_t instanceCount = -1;
    int32_t localCount = -1;

    /// Adds a string to STRG (once) and returns its index.
    int32_t AddString(const std::string& text);
    int32_t AddCode(CodeBody body);
    int32_t FindCode(const std::string& name) const;
    int32_t AddScript(const std::string& name, int32_t code);
    int32_t AddRoom(Room room);
    int32_t FindRoom(const std::string& name) const;
    /// Places an instance in a room; id 0 takes the next id after the
    /// header's last instance id, which follows the ids placed. Returns the id.
    int32_t AddInstance(int32_t room, RoomInstance instance);
    /// Appends a chunk written as given (after the standard ones).
    void AddRawChunk(const std::string& tag, std::vector<uint8_t> payload);

    /// The whole package image.
    std::vector<uint8_t> Build() const;

private:
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_raw;
};

/// Instruction words for code bodies built without the assembler.
namespace ops {
constexpr uint32_t TYPE_DOUBLE = 0, TYPE_INT = 2, TYPE_VAR = 5, TYPE_STRING = 6, TYPE_NONE = 15;
/// pushi.e-like constant push of a 16-bit integer.
void PushShort(CodeBody& body, int16_t value);
/// push.s of a STRG index.
void PushString(CodeBody& body, int32_t stringIndex);
/// push.v / pop.v of a named variable in a scope (-5 global, -1 self, -7 local).
void PushVariable(CodeBody& body, int32_t scope, const std::string& name);
void PopVariable(CodeBody& body, int32_t scope, const std::string& name, uint32_t valueType);
/// call.i of a named function with `argc` arguments on the stack.
void Call(CodeBody& body, const std::string& function, uint16_t argc);
void PopDiscard(CodeBody& body, uint32_t type);
/// conv from one item type to another (e.g. .s to .v before a call).
void Convert(CodeBody& body, uint32_t from, uint32_t to);
void Exit(CodeBody& body);
void Word(CodeBody& body, uint32_t word);
}  // namespace ops

/// Bytes of the instruction whose word is given (4 plus its extra operand).
uint32_t InstructionSize(uint32_t word);

/// Writes a little-endian u32 at a byte offset.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

}  // namespace pkgbuild
