// The hex text form of containers: value records in a CStream, preceded by a
// stream id (kind x 100 + version), carried as upper-case hex. Readers bound
// every count and length by the bytes actually present.
#pragma once

#include <cstdint>
#include <vector>

#include "core/rvalue.h"

class CStream;

/// Stream ids written by this version, and the older ones still read.
enum DsStreamId : int32_t {
    DS_STREAM_STACK = 102,
    DS_STREAM_QUEUE = 202,
    DS_STREAM_LIST = 302,
    DS_STREAM_MAP = 402,
    DS_STREAM_PRIORITY = 502,
    DS_STREAM_GRID = 602,
};

/// How ReadValue decodes a record: the current form, the legacy form (kind,
/// real, text), or the form of version-1 ids.
enum DsReadMode : int32_t { DS_READ_CURRENT = 0, DS_READ_LEGACY = 1, DS_READ_V1 = 2 };

/// Appends one value record.
void WriteValue(CStream* stream, const RValue* value);
/// Releases `value`, then reads one record into it. False when the text ends
/// early or holds impossible counts or lengths (`value` is then undefined).
bool ReadValue(RValue* value, CStream* stream, DsReadMode mode);

/// A new stream holding the container's id, for the writers.
CStream* DsText_Begin(int32_t streamId);
/// The stream's bytes as hex text (a new block; VM_Free it); frees the stream.
char* DsText_Finish(CStream* stream);

/// Reader over hex text: decodes it and checks the leading id against the
/// kind's current id (`streamId`) and its version-1 id (streamId - 1).
class DsTextReader {
public:
    DsTextReader(const char* text, int32_t streamId, bool legacy);
    ~DsTextReader();
    DsTextReader(const DsTextReader&) = delete;
    DsTextReader& operator=(const DsTextReader&) = delete;

    /// False when the text is missing or of another kind or version.
    bool IdOk() const { return m_idOk; }
    /// An int32 count that `records` value records per unit must fit in the
    /// remaining bytes; false for a negative or impossible count.
    bool ReadCount(int32_t* count, int32_t records);
    int32_t ReadInt();
    /// Bytes left after the position.
    int64_t Remaining() const;
    /// Reads `count` records into a vector (values owned by the vector);
    /// false (vector released) on bad text.
    bool ReadValues(std::vector<RValue>* out, int32_t count);
    /// Smallest record size in the active mode.
    int32_t MinRecordSize() const { return m_mode == DS_READ_LEGACY ? 16 : 4; }
    CStream* Stream() const { return m_stream; }
    DsReadMode Mode() const { return m_mode; }
    /// Maps read every record in the current form, whatever their version.
    void SetMode(DsReadMode mode) { m_mode = mode; }

private:
    CStream* m_stream = nullptr;
    DsReadMode m_mode = DS_READ_CURRENT;
    bool m_idOk = false;
};

/// Releases every value of a vector read by DsTextReader.
void DsText_ReleaseValues(std::vector<RValue>* values);
