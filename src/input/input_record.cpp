// Record and playback of the frame-side input, one fixed-size record a frame.
#include "input/input_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/console.h"

namespace {

FILE* s_file = nullptr;
bool s_playback = false;
bool s_recording = false;

class Writer {
public:
    explicit Writer(uint8_t* out) : m_out(out) {}
    void U8(uint8_t v) { m_out[m_at++] = v; }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void S32(int32_t v)
    {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(u >> (8 * i)));
    }
    void Bytes(const uint8_t* v, size_t n)
    {
        std::memcpy(m_out + m_at, v, n);
        m_at += n;
    }

private:
    uint8_t* m_out;
    size_t m_at = 0;
};

class Reader {
public:
    Reader(const uint8_t* in, size_t size) : m_in(in), m_size(size) {}
    /// Runs `read` for a field of `n` bytes when the record holds it whole;
    /// from the first field it does not, nothing more is read.
    template <typename Read>
    void Field(size_t n, Read read)
    {
        m_stopped = m_stopped || m_size - m_at < n;
        if (!m_stopped)
            read();
    }
    uint8_t U8() { return m_in[m_at++]; }
    uint16_t U16()
    {
        uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (U8() << 8));
    }
    int32_t S32()
    {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(U8()) << (8 * i);
        return static_cast<int32_t>(u);
    }
    void Bytes(uint8_t* v, size_t n)
    {
        std::memcpy(v, m_in + m_at, n);
        m_at += n;
    }

private:
    const uint8_t* m_in;
    size_t m_size;
    size_t m_at = 0;
    bool m_stopped = false;
};

template <typename Field>
void ForMouse(MouseDeviceState* mouse, Field field)
{
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d)
        field(mouse[d]);
}

bool Flags(const uint8_t* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (v[i] > 1)
            return false;
    return true;
}

// Whether a decoded record could have come from a frame: the string is
// terminated, marks are 0 or 1 and buttons are 0..3. Key codes are not
// checked, since scripts may set them to anything.
bool Plausible(const InputState& s)
{
    bool terminated = false;
    for (uint16_t unit : s.string)
        terminated = terminated || unit == 0;
    if (!terminated)
        return false;
    if (!Flags(s.keyDown, IO_KEY_COUNT) || !Flags(s.keyPressed, IO_KEY_COUNT) || !Flags(s.keyReleased, IO_KEY_COUNT))
        return false;
    for (const MouseDeviceState& m : s.mouse) {
        if (m.button < 0 || m.button > IO_MOUSE_BUTTONS || m.lastButton < 0 || m.lastButton > IO_MOUSE_BUTTONS)
            return false;
        if (!Flags(m.down, IO_MOUSE_BUTTONS) || !Flags(m.pressed, IO_MOUSE_BUTTONS) ||
            !Flags(m.released, IO_MOUSE_BUTTONS) || m.wheelUp > 1 || m.wheelDown > 1)
            return false;
    }
    return true;
}

// A file that cannot be opened leaves the mode on with nothing read or
// written; the first failure for its name says so on stderr, so a run does
// not go on without a word (a restart opens it again).
void ReportUnopened(const char* path, bool playback, int error)
{
    static std::string s_reported;
    const std::string key = (playback ? "p:" : "r:") + std::string(path);
    if (key == s_reported)
        return;
    s_reported = key;
    if (playback)
        std::fprintf(stderr, "Cannot read the -playback file %s (%s): no input is played back.\n", path, std::strerror(error));
    else
        std::fprintf(stderr, "Cannot write the -record file %s (%s): the input is not recorded.\n", path, std::strerror(error));
}

void StopPlayback(const char* why)
{
    DebugConsole->Output("Input playback stopped: %s\n", why);
    std::fclose(s_file);
    s_file = nullptr;
}

}  // namespace

void InputFrame_Write(const InputState& s, uint8_t* out)
{
    Writer w(out);
    w.U16(s.lastChar);
    for (uint16_t unit : s.string)
        w.U16(unit);
    w.S32(s.lastKey);
    w.S32(s.key);
    w.Bytes(s.keyDown, IO_KEY_COUNT);
    w.Bytes(s.keyReleased, IO_KEY_COUNT);
    w.Bytes(s.keyPressed, IO_KEY_COUNT);
    MouseDeviceState* mouse = const_cast<MouseDeviceState*>(s.mouse);
    ForMouse(mouse, [&](MouseDeviceState& m) { w.S32(m.lastButton); });
    ForMouse(mouse, [&](MouseDeviceState& m) { w.S32(m.button); });
    ForMouse(mouse, [&](MouseDeviceState& m) { w.Bytes(m.down, IO_MOUSE_BUTTONS); });
    ForMouse(mouse, [&](MouseDeviceState& m) { w.Bytes(m.released, IO_MOUSE_BUTTONS); });
    ForMouse(mouse, [&](MouseDeviceState& m) { w.Bytes(m.pressed, IO_MOUSE_BUTTONS); });
    ForMouse(mouse, [&](MouseDeviceState& m) { w.U8(m.wheelUp); });
    ForMouse(mouse, [&](MouseDeviceState& m) { w.U8(m.wheelDown); });
    w.S32(s.cursorX);
    w.S32(s.cursorY);
    w.S32(s.recordedMouseX);
    w.S32(s.recordedMouseY);
}

bool InputFrame_Read(const uint8_t* in, InputState* state, size_t length)
{
    // Decoded into a copy first so a corrupt record changes nothing. Fields
    // come in file order, each whole or not at all.
    InputState s = *state;
    Reader r(in, length < INPUT_FRAME_SIZE ? length : INPUT_FRAME_SIZE);
    const size_t devices = IO_MOUSE_DEVICES, buttons = devices * IO_MOUSE_BUTTONS;
    r.Field(2, [&] { s.lastChar = r.U16(); });
    r.Field(2 * std::size(s.string), [&] {
        for (uint16_t& unit : s.string)
            unit = r.U16();
    });
    r.Field(4, [&] { s.lastKey = r.S32(); });
    r.Field(4, [&] { s.key = r.S32(); });
    r.Field(IO_KEY_COUNT, [&] { r.Bytes(s.keyDown, IO_KEY_COUNT); });
    r.Field(IO_KEY_COUNT, [&] { r.Bytes(s.keyReleased, IO_KEY_COUNT); });
    r.Field(IO_KEY_COUNT, [&] { r.Bytes(s.keyPressed, IO_KEY_COUNT); });
    r.Field(4 * devices, [&] { ForMouse(s.mouse, [&](MouseDeviceState& m) { m.lastButton = r.S32(); }); });
    r.Field(4 * devices, [&] { ForMouse(s.mouse, [&](MouseDeviceState& m) { m.button = r.S32(); }); });
    r.Field(buttons, [&] { ForMouse(s.mouse, [&](MouseDeviceState& m) { r.Bytes(m.down, IO_MOUSE_BUTTONS); }); });
    r.Field(buttons, [&] { ForMouse(s.mouse, [&](MouseDeviceState& m) { r.Bytes(m.released, IO_MOUSE_BUTTONS); }); });
    r.Field(buttons, [&] { ForMouse(s.mouse, [&](MouseDeviceState& m) { r.Bytes(m.pressed, IO_MOUSE_BUTTONS); }); });
    r.Field(devices, [&] { ForMouse(s.mouse, [&](MouseDeviceState& m) { m.wheelUp = r.U8(); }); });
    r.Field(devices, [&] { ForMouse(s.mouse, [&](MouseDeviceState& m) { m.wheelDown = r.U8(); }); });
    r.Field(8, [&] {
        s.cursorX = r.S32();
        s.cursorY = r.S32();
    });
    r.Field(4, [&] { s.recordedMouseX = r.S32(); });
    r.Field(4, [&] { s.recordedMouseY = r.S32(); });
    if (!Plausible(s))
        return false;
    // The pair the mouse mapping reads keeps its own value during playback.
    s.mouseX = state->mouseX;
    s.mouseY = state->mouseY;
    *state = s;
    return true;
}

bool IO_OpenRecordFile(const char* path, bool playback)
{
    IO_CloseRecordFile();
    s_playback = playback;
    s_recording = !playback;
    if (path == nullptr || *path == '\0')
        return false;
    s_file = std::fopen(path, playback ? "rb" : "w+b");
    if (s_file == nullptr) {
        ReportUnopened(path, playback, errno);
        return false;
    }
    std::setvbuf(s_file, nullptr, _IONBF, 0);
    return true;
}

void IO_CloseRecordFile()
{
    if (s_file != nullptr)
        std::fclose(s_file);
    s_file = nullptr;
    s_playback = false;
    s_recording = false;
}

bool IO_IsPlayingBack() { return s_playback; }
bool IO_IsRecording() { return s_recording; }

void IO_PlaybackFrame()
{
    if (s_file == nullptr || !s_playback)
        return;
    uint8_t record[INPUT_FRAME_SIZE];
    size_t got = std::fread(record, 1, sizeof record, s_file);
    if (got == 0) {
        std::fclose(s_file);
        s_file = nullptr;
        return;
    }
    if (got < sizeof record) {
        // The fields the short record holds whole still reach the frame.
        StopPlayback(InputFrame_Read(record, &IO_Frame(), got) ? "the file ends inside a frame"
                                                               : "the file holds a frame that is not valid input");
        return;
    }
    if (!InputFrame_Read(record, &IO_Frame()))
        StopPlayback("the file holds a frame that is not valid input");
}

void IO_RecordFrame()
{
    if (s_file == nullptr || !s_recording)
        return;
    uint8_t record[INPUT_FRAME_SIZE];
    InputFrame_Write(IO_Frame(), record);
    std::fwrite(record, 1, sizeof record, s_file);
    std::fflush(s_file);
}
