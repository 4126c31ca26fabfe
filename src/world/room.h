// Rooms: the CRoom record with its backgrounds, views and definition lists,
// the ROOM chunk reader and check, and copying one room into another.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_view.h"
#include "world/instance_registry.h"
#include "world/layers/room_layer_fields.h"
#include "world/save_variables.h"

class CInstance;
class CCode;
class CPhysicsWorld;
class IBuffer;
struct PackageChunk;
struct PackageFacts;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0, y = 0;
    bool htiled = true, vtiled = true;
    float hspeed = 0, vspeed = 0;
    float xscale = 1, yscale = 1;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
};

struct RoomView {
    bool visible = false;
    float xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    float angle = 0;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
    int32_t surface = -1;  ///< kept by Clear and Assign
};

/// One instance of a room's definition (a copy of the 36-byte package record);
/// creationCode is an index into the instance-creation-code table, -1 = none.
struct RoomInstanceRecord {
    int32_t x = 0, y = 0;
    int32_t objectIndex = -1;
    int32_t id = 0;
    int32_t creationCode = -1;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0;
};

/// One tile of a room's definition (the 48-byte package record).
struct RoomTileRecord {
    int32_t x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
};

struct RoomTile {
    float x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    float depth = 0;
    int32_t id = 0;
    float xscale = 1, yscale = 1;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    bool visible = true;
};

/// A 48-byte tile record at `at` of a package image (the caller checked it lies inside).
RoomTileRecord RoomTileRecord_Read(const ByteView& image, uint64_t at);
/// A visible tile made from its record (blend and alpha from the colour word).
RoomTile RoomTile_FromRecord(const RoomTileRecord& record);

/// A room's definition: its instance and tile records. Shared between a
/// template and the run-time rooms copied from it.
struct RoomDefinition {
    int32_t speed = 30;
    bool hasInstances = false;  ///< false: records are not created on entry
    std::vector<RoomInstanceRecord> instances;
    std::vector<RoomTileRecord> tiles;
};

class CRoom {
public:
    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    /// Resets the settings to their defaults and deletes every instance and
    /// tile; keeps the name, the creation code, physics values and the
    /// definition ownership.
    void Clear();
    /// Reads a package room record at `offset` of the image. False when the
    /// record or one of its lists lies outside the image.
    bool Load(const uint8_t* image, uint64_t size, uint64_t offset, int32_t headerVersion);
    /// Makes this room a copy of `source` (settings, definition, tiles and
    /// instances); with `createInstances` the definition's instance records
    /// become instances and their ids the first-visit creation list.
    void Assign(const CRoom* source, bool createInstances);
    /// Gives the room its own empty definition (rooms made at run time).
    void New();
    /// Writes the room's save-game record: settings, backgrounds, views,
    /// tiles, then the active and deactivated instances.
    void Save(IBuffer* buffer, SaveVariables form = SaveVariables::BY_NUMBER);
    /// Reads a save-game record into this room. With `registerFlag` the
    /// instances enter the instance map. False when the data is truncated or
    /// malformed; the room is then left as it was.
    bool LoadState(IBuffer* buffer, bool registerFlag, SaveVariables form = SaveVariables::BY_NUMBER);

    RoomBackground* Background(int32_t i) { return i >= 0 && i < 8 ? &backgrounds[i] : nullptr; }
    RoomView* View(int32_t i) { return i >= 0 && i < 8 ? &views[i] : nullptr; }
    int32_t GetSpeed() const { return speed; }

    /// Appends an instance record; returns its id (the last instance id + 1).
    int32_t AddInstanceRecord(double x, double y, int32_t objectIndex);
    /// Appends a tile record; returns its id (the last tile id + 1).
    int32_t AddTileRecord(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, double x, double y,
                          int32_t depth, double xscale, double yscale, uint32_t colour);
    void ClearTileRecords();
    void ClearInstanceRecords();
    /// Definition this room reads (its own or its template's); null when cleared.
    const RoomDefinition* Definition() const { return definition.get(); }

    std::string name;
    std::string caption;
    int32_t speed = 30;
    int32_t width = 640, height = 480;
    bool persistent = false;
    int32_t colour = 0xC0C0C0;
    bool showColour = true;
    RoomBackground backgrounds[8];
    bool viewsEnabled = false;
    bool clearViewBackground = false;
    bool clearDisplay = false;
    RoomView views[8];
    int32_t creationCode = -1;       ///< code-table index of the room creation code, -1 = none
    /// The creation-code text room_set_code gives and save games keep; the
    /// compiled code above is what runs.
    std::string creationCodeName;
    bool physicsEnabled = false;
    int32_t gravityX = 0, gravityY = 0;
    float pixelsToMetres = 0.1f;
    CPhysicsWorld* physicsWorld = nullptr;  ///< owned; null when the room has none
    int16_t roomFormat = 0;
    ActiveInstanceList active;       ///< ascending depth from the head
    ActiveInstanceList deactivated;  ///< appended at the tail
    /// An instance's deactivated flag may disagree with the list it is on;
    /// the deferred-work points move instances between the lists only then.
    bool activationPending = true;
    std::vector<int32_t> firstVisit; ///< ids made by the last Assign with creation
    std::vector<RoomTile> tiles;
    int32_t cachedTile = -1;
    RoomLayerList layers;              ///< ascending depth
    IntHashMap<CLayer> layerMap{128};  ///< layer id -> layer
    IntHashMap<CLayerElement> elementMap{128};  ///< element id -> element

private:
    void ReleaseDefinition();
    // Shared with the template it was copied from unless the room owns a
    // private copy (rooms made at run time).
    std::shared_ptr<RoomDefinition> definition;
    bool ownsDefinition = false;
};

// ---- Instances of a room (room_instances.cpp) -------------------------------
/// A new instance from a definition record: active list, instance map.
CInstance* Room_CreateFromRecord(CRoom* room, const RoomInstanceRecord& record);
/// Copies every active and deactivated instance of `source` into `room`.
void Room_CopyInstances(CRoom* room, const CRoom* source);
/// Deletes every instance of both lists (each leaves the instance map first).
void Room_DeleteAllInstances(CRoom* room);
/// A new instance with the next id at (x, y), registered in the room.
CInstance* Room_CreateInstance(CRoom* room, float x, float y, int32_t objectIndex);
/// The same at a given depth (set before it enters the room's order).
CInstance* Room_CreateInstanceDepth(CRoom* room, float x, float y, float depth, int32_t objectIndex);
/// A new instance with the next id placed on a layer at its depth; null
/// when the layer is null.
CInstance* Room_CreateInstanceLayer(CRoom* room, float x, float y, CLayer* layer, int32_t objectIndex);
/// Deletes the marked instances of the active list.
void Room_RemoveMarkedInstances(CRoom* room);
/// Moves instances between the lists after their deactivated flag changed.
void Room_ApplyActivation(CRoom* room);
/// Instances marked since the last removal pass.
extern int32_t g_RoomDestroyCount;

/// The ROOM chunk reader: fills the room and name tables. False when the
/// chunk is malformed (the tables then hold what was read before).
bool Room_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, int32_t headerVersion);

/// Checks a package room record at `offset` before any reader sees it: the
/// record, its texts and its background, view, instance and tile lists lie
/// in the image, and every creation code is -1 or below `codeCount`. False
/// with `why` naming the fault, e.g. "its instance list runs past the end of
/// the file".
bool Room_CheckRecord(const ByteView& image, uint32_t offset, uint32_t codeCount, std::string* why);
/// ROOM check, after the entry list: every room record passes
/// Room_CheckRecord; false names the room, e.g. "room 2: its view list runs
/// past the end of the file".
bool Room_CheckChunk(const PackageChunk& chunk, const PackageFacts& facts, std::string* error);

/// Instance-creation-code table: one code-table index per loaded instance
/// record (-1 for none).
int32_t Room_InstanceCodeCount();
CCode* Room_InstanceCode(int32_t index);
