// Models: script-built lists of 3D drawing records, drawn through one
// recorder per texture value, saved to and loaded from text files.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d/graphics_recorder.h"

struct D3DModelRecord {
    int32_t type = 0;
    /// Slots 1..10 at [0..9]: floats, or integers where IsIntegerSlot says.
    union Slot {
        float f;
        int32_t i;
    } slots[10] = {};
};

/// True when slot 1..10 of a record type holds an integer.
bool D3DModel_IsIntegerSlot(int type, int slot);

class CD3DModel {
public:
    /// Recorders kept per model; the oldest is dropped past this.
    static constexpr size_t kMaxRecorders = 64;
    /// Zeroed records a file's count may add past its last record line.
    static constexpr long kMaxMissingRecords = 1 << 20;

    void AddRecord(const D3DModelRecord& record);
    void Clear();
    bool Load(const char* path);
    bool Save(const char* path) const;
    void Draw(float x, float y, float z, intptr_t texture);
    /// The file text Save writes.
    std::string Text() const;
    /// Replaces the records with those of a file's text, zeroed records
    /// making up a count above the lines present; false when the text is not
    /// a model file or its count exceeds its lines by more than
    /// kMaxMissingRecords (the model is then empty).
    bool Parse(const char* data, size_t size);

    size_t RecordCount() const { return m_slotCounts.size(); }
    /// Every record in order, unpacked (a copy).
    std::vector<D3DModelRecord> Records() const;
    const std::list<std::unique_ptr<GraphicsRecorder>>& Cache() const { return m_cache; }

private:
    void Replay(intptr_t texture, bool* usedDrawColour) const;
    /// Calls visit(record) for every record in order.
    template <typename F>
    void ForEachRecord(F&& visit) const;
    // The records packed: each one's type word, then its slot words up to
    // the last that is not 0 (the rest read as 0), with that slot count in
    // m_slotCounts. A model of a large file costs a fraction of 44 bytes a
    // record.
    std::vector<uint32_t> m_words;
    std::vector<uint8_t> m_slotCounts;
    std::list<std::unique_ptr<GraphicsRecorder>> m_cache;
};

int GR_Model_Create();
void GR_Model_Destroy(int id);
void GR_Model_Clear(int id);
bool GR_Model_Load(int id, const char* path);
bool GR_Model_Save(int id, const char* path);
void GR_Model_Draw(int id, float x, float y, float z, intptr_t texture);
/// Appends a record of `type` with the given slot values (integers for the
/// integer slots, the rest as floats); nothing for an absent model.
void GR_Model_Add(int id, int type, std::initializer_list<double> values);
CD3DModel* GR_Model_Get(int id);
/// Deletes every model (game end, tests).
void GR_Model_FreeAll();
