// The "-memlog" allocation log. Records are assembled in a 16 KB record
// buffer and written through a 1 MB write buffer, all under the memory
// manager's lock; names travel as ids handed out by a robin-hood name table.
#include "core/alloc_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/checksum.h"
#include "core/memory_manager.h"
#include "core/vm_state.h"

namespace {

constexpr int kContextSlots = 32;
constexpr int32_t kRecordCapacity = 16384;
constexpr int32_t kWriteCapacity = 1048576;
// An ALLC record's bytes before its call stack (a REAL record has a pointer
// more), and each frame's: the record holds as many frames as fit.
constexpr int32_t kAllocFixedBytes = 24;
constexpr int32_t kPointerBytes = 8;
constexpr int32_t kFrameBytes = 8;
constexpr int32_t kMaxFrames = (kRecordCapacity - kAllocFixedBytes) / kFrameBytes;

thread_local bool t_mainThread = false;

const char* s_contextNames[kContextSlots] = {};
int32_t s_contextDepth = 0;

// ---- Name table --------------------------------------------------------------

struct NameEntry {
    const char* name;
    int32_t id;
    int32_t hash;  // 0 marks an empty entry
};

class MemLogNameTable {
public:
    MemLogNameTable() { Reset(8); }
    ~MemLogNameTable() { std::free(m_entries); }

    /// Empties the table; ids start again from 0 (a new log file).
    void Clear()
    {
        std::free(m_entries);
        Reset(8);
        m_nextId = 0;
    }

    int32_t Find(int32_t hash) const
    {
        int32_t index = hash & m_mask;
        for (int32_t distance = 0; distance <= m_mask; distance++) {
            const NameEntry& e = m_entries[index];
            if (e.hash == 0 || Displacement(e.hash, index) < distance)
                return -1;
            if (e.hash == hash)
                return e.id;
            index = (index + 1) & m_mask;
        }
        return -1;
    }

    void Insert(const char* name, int32_t hash, int32_t id)
    {
        if (m_count > m_threshold)
            Grow();
        Place(NameEntry{name, id, hash});
    }

    int32_t NextId() const { return m_nextId; }
    void TakeId() { m_nextId++; }

private:
    void Reset(int32_t capacity)
    {
        m_capacity = capacity;
        m_mask = capacity - 1;
        m_threshold = static_cast<int32_t>(capacity * 0.8);
        m_count = 0;
        // From the system allocator, never the memory manager: the table is
        // used while the manager's lock is held inside a record.
        m_entries = static_cast<NameEntry*>(std::calloc(static_cast<size_t>(capacity), sizeof(NameEntry)));
        if (m_entries == nullptr)
            MemoryManager_OutOfMemory(static_cast<long long>(capacity) * static_cast<long long>(sizeof(NameEntry)));
    }

    int32_t Displacement(int32_t hash, int32_t index) const { return (index - (hash & m_mask)) & m_mask; }

    void Grow()
    {
        NameEntry* old = m_entries;
        int32_t oldCapacity = m_capacity;
        Reset(oldCapacity * 2);
        for (int32_t i = 0; i < oldCapacity; i++) {
            if (old[i].hash != 0)
                Place(old[i]);
        }
        std::free(old);
    }

    void Place(NameEntry entry)
    {
        int32_t index = entry.hash & m_mask;
        int32_t distance = 0;
        for (;;) {
            NameEntry& e = m_entries[index];
            if (e.hash == 0) {
                e = entry;
                m_count++;
                return;
            }
            if (e.hash == entry.hash && e.name == entry.name) {
                e.id = entry.id;
                return;
            }
            int32_t theirs = Displacement(e.hash, index);
            if (theirs < distance) {
                NameEntry displaced = e;
                e = entry;
                entry = displaced;
                distance = theirs;
            }
            index = (index + 1) & m_mask;
            distance++;
        }
    }

    NameEntry* m_entries = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_mask = 0;
    int32_t m_threshold = 0;
    int32_t m_nextId = 0;
};

// Constructed before the memory manager's static initialiser opens the log.
__attribute__((init_priority(101))) MemLogNameTable s_names;

int32_t NameHash(const char* name)
{
    int32_t hash = static_cast<int32_t>(MurmurHash3_String(name) & 0x7FFFFFFFu);
    // A hash of 0 marks an empty entry; such a name takes 1 instead.
    return hash != 0 ? hash : 1;
}

// ---- Writer ------------------------------------------------------------------

struct MemLogWriter {
    std::string fileName;
    char* buffer = nullptr;
    int32_t fill = 0;
    int32_t capacity = 0;
    bool open = false;
};
__attribute__((init_priority(101))) MemLogWriter s_log;

char* s_record = nullptr;
int32_t s_recordFill = 0;
bool s_building = false;

void AppendFile(const void* bytes, size_t length)
{
    if (length == 0)
        return;
    if (FILE* f = std::fopen(s_log.fileName.c_str(), "ab")) {
        std::fwrite(bytes, 1, length, f);
        std::fclose(f);
    }
}

void Write(const void* bytes, int32_t length)
{
    if (s_log.capacity <= 0 || s_log.buffer == nullptr) {
        AppendFile(bytes, static_cast<size_t>(length));
        return;
    }
    if (s_log.fill + length >= s_log.capacity)
        MemLog_Flush();
    if (length >= s_log.capacity) {
        AppendFile(bytes, static_cast<size_t>(length));
        return;
    }
    std::memcpy(s_log.buffer + s_log.fill, bytes, static_cast<size_t>(length));
    s_log.fill += length;
}

void DebugMessage(const char* text)
{
    MemoryManager_DebugPrint(text);
}

void Record_Begin()
{
    if (s_record == nullptr) {
        s_record = static_cast<char*>(std::malloc(kRecordCapacity));
        if (s_record == nullptr)
            MemoryManager_OutOfMemory(kRecordCapacity);
    }
    s_recordFill = 0;
}

void Record_Put(const void* bytes, int32_t length)
{
    if (s_recordFill + length > kRecordCapacity) {
        DebugMessage("block too big (> 16384 bytes)\n");
        return;
    }
    std::memcpy(s_record + s_recordFill, bytes, static_cast<size_t>(length));
    s_recordFill += length;
}

void Record_PutInt32(int32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    Record_Put(b, 4);
}

void Record_PutInt64(int64_t v)
{
    Record_PutInt32(static_cast<int32_t>(v));
    Record_PutInt32(static_cast<int32_t>(v >> 32));
}

/// A pointer field: the upper 32 bits of the address, then the lower 32 (on
/// a 32-bit address space: 4 zero bytes, then the address).
void Record_PutPointer(const void* p)
{
    auto addr = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    Record_PutInt32(static_cast<int32_t>(addr >> 32));
    Record_PutInt32(static_cast<int32_t>(addr));
}

/// Writes the assembled record as tag, length and payload.
void Record_End(const char* tag)
{
    Write(tag, 4);
    uint8_t length[4] = {static_cast<uint8_t>(s_recordFill), static_cast<uint8_t>(s_recordFill >> 8),
                         static_cast<uint8_t>(s_recordFill >> 16), static_cast<uint8_t>(s_recordFill >> 24)};
    Write(length, 4);
    Write(s_record, s_recordFill);
}

/// Writes a NAME record straight away (it is not built in the record buffer,
/// which may be holding the record that needs the name).
void WriteNameRecord(const char* name)
{
    auto length = static_cast<uint32_t>(std::strlen(name));
    if (length > static_cast<uint32_t>(kRecordCapacity)) {
        DebugMessage("block too big (> 16384 bytes)\n");
        length = 0;
    }
    uint8_t header[8] = {'N', 'A', 'M', 'E', static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                         static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    Write(header, 8);
    Write(name, static_cast<int32_t>(length));
}

const char* CurrentContextName()
{
    const char* builtin = g_VMState.builtinName;
    if (builtin != nullptr && builtin[0] != '\0')
        return builtin;
    if (s_contextDepth > 0 && s_contextDepth < kContextSlots)
        return s_contextNames[s_contextDepth];
    return nullptr;
}

}  // namespace

// ---- Context stack -----------------------------------------------------------

int32_t MemoryManager_PushContext(const char* name)
{
    if (!t_mainThread)
        return 0;
    s_contextDepth++;
    if (s_contextDepth >= 1 && s_contextDepth < kContextSlots)
        s_contextNames[s_contextDepth] = name;
    return s_contextDepth;
}

void MemoryManager_PopContext()
{
    if (t_mainThread && s_contextDepth > 0)
        s_contextDepth--;
}

void MemLog_SetMainThreadMark(bool isMain) { t_mainThread = isMain; }
bool MemLog_IsMainThread() { return t_mainThread; }
MemLogHooks g_MemLogHooks;

// ---- Names ---------------------------------------------------------------------

int32_t MemLog_NameId(const char* name)
{
    if (name == nullptr)
        return -1;
    MemoryManager_Lock();
    int32_t id = s_names.Find(NameHash(name));
    MemoryManager_Unlock();
    return id;
}

int32_t MemLog_Name(const char* name)
{
    if (name == nullptr)
        return -1;
    MemoryManager_Lock();
    // Ids are the order of NAME records in the file: only an open log hands
    // them out.
    if (!s_log.open) {
        MemoryManager_Unlock();
        return -1;
    }
    int32_t hash = NameHash(name);
    int32_t id = s_names.Find(hash);
    if (id < 0) {
        id = s_names.NextId();
        s_names.TakeId();
        s_names.Insert(name, hash, id);
        WriteNameRecord(name);
    }
    MemoryManager_Unlock();
    return id;
}

// ---- Records -------------------------------------------------------------------

void MemLog_Alloc(int32_t kind, const void* oldBlock, const void* newBlock, int64_t size)
{
    if (!s_log.open || s_building)
        return;
    MemoryManager_Lock();
    s_building = true;
    int32_t contextId = -1;
    // Used only here, under the lock, with the record being built.
    static MemLogFrame frames[kMaxFrames + 1];
    static int32_t frameIds[kMaxFrames];
    int32_t frameCount = 0;
    if (t_mainThread) {
        if (const char* context = CurrentContextName())
            contextId = MemLog_Name(context);
        // One frame more than fits tells a stack too deep for the record:
        // its outer frames are left out, said on the debug console, and the
        // count written is that of the frames the record holds.
        int32_t fits = kind == MEMLOG_REAL ? (kRecordCapacity - kAllocFixedBytes - kPointerBytes) / kFrameBytes : kMaxFrames;
        frameCount = g_MemLogHooks.callStack(frames, fits + 1);
        if (frameCount < 0) frameCount = 0;
        if (frameCount > fits) {
            DebugMessage("block too big (> 16384 bytes)\n");
            frameCount = fits;
        }
        for (int32_t i = 0; i < frameCount; i++)
            frameIds[i] = MemLog_Name(frames[i].codeName != nullptr ? frames[i].codeName : "");
    }
    Record_Begin();
    Record_PutPointer(newBlock);
    if (kind == MEMLOG_REAL)
        Record_PutPointer(oldBlock);
    Record_PutInt64(size);
    Record_PutInt32(contextId);
    Record_PutInt32(frameCount);
    for (int32_t i = 0; i < frameCount; i++) {
        Record_PutInt32(frameIds[i]);
        Record_PutInt32(frames[i].line);
    }
    Record_End(kind == MEMLOG_REAL ? "REAL" : "ALLC");
    s_building = false;
    MemoryManager_Unlock();
}

void MemLog_Free(const void* block)
{
    if (!s_log.open || s_building)
        return;
    MemoryManager_Lock();
    s_building = true;
    Record_Begin();
    Record_PutPointer(block);
    Record_End("FREE");
    s_building = false;
    MemoryManager_Unlock();
}

void MemLog_Event(const char* format, ...)
{
    if (!s_log.open)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) n = 0;
    if (n > 511) n = 511;
    MemoryManager_Lock();
    if (!s_building) {
        s_building = true;
        Record_Begin();
        Record_Put(text, n);
        Record_End("EVNT");
        s_building = false;
    }
    MemoryManager_Unlock();
}

// ---- Opening and closing -------------------------------------------------------

bool MemLog_Open(const char* fileName, int32_t capacity)
{
    if (fileName == nullptr || fileName[0] == '\0')
        return false;
    MemoryManager_Lock();
    MemLog_Close();
    FILE* f = std::fopen(fileName, "wb");
    bool ok = f != nullptr;
    if (ok) {
        std::fclose(f);
        s_log.fileName = fileName;
        s_log.capacity = capacity > 0 ? capacity : 0;
        s_log.fill = 0;
        if (s_log.capacity > 0) {
            s_log.buffer = static_cast<char*>(std::malloc(static_cast<size_t>(s_log.capacity)));
            if (s_log.buffer == nullptr)
                MemoryManager_OutOfMemory(s_log.capacity);
        }
        s_log.open = true;
        s_names.Clear();
    }
    MemoryManager_Unlock();
    return ok;
}

void MemLog_Flush()
{
    MemoryManager_Lock();
    if (s_log.buffer != nullptr && s_log.fill > 0)
        AppendFile(s_log.buffer, static_cast<size_t>(s_log.fill));
    s_log.fill = 0;
    MemoryManager_Unlock();
}

void MemLog_Close()
{
    MemoryManager_Lock();
    if (s_log.open)
        MemLog_Flush();
    std::free(s_log.buffer);
    s_log.buffer = nullptr;
    s_log.fill = 0;
    s_log.capacity = 0;
    s_log.open = false;
    MemoryManager_Unlock();
}

bool MemLog_IsOpen() { return s_log.open; }

std::string MemLog_FileNameFromCommandLine(const std::string& commandLine)
{
    size_t at = commandLine.find("-memlog ");
    if (at == std::string::npos)
        return std::string();
    size_t start = at + 8;
    size_t end = commandLine.find(' ', start);
    std::string name = commandLine.substr(start, (end == std::string::npos ? commandLine.size() : end) - start);
    if (name.size() > 2047)
        name.resize(2047);
    return name;
}

void MemLog_OpenFromCommandLine()
{
    if (s_log.open)
        return;
    // The process command line, arguments joined by blanks.
    FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (f == nullptr)
        return;
    std::string line;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        line.append(chunk, n);
    std::fclose(f);
    while (!line.empty() && line.back() == '\0')
        line.pop_back();
    for (char& c : line) {
        if (c == '\0') c = ' ';
    }
    std::string name = MemLog_FileNameFromCommandLine(line);
    if (!name.empty())
        MemLog_Open(name.c_str(), kWriteCapacity);
}

/// Bytes still buffered at process exit are written out.
static struct MemLogExitFlush {
    ~MemLogExitFlush() { MemLog_Close(); }
} s_exitFlush;
