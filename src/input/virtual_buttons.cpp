// Virtual-button slots, their options.ini form, hit testing, drawing and
// the save record.
#include "input/virtual_buttons.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ibuffer.h"
#include "input/input_state.h"
#include "input/mouse_mapping.h"
#include "script/constants.h"


namespace {

// Holds a fixed table of button slots that options or a save record fill, and turns touches inside
// them into key or mouse marks on the frame-side input. Each update builds a bit mask of the slots
// hit and compares it with the mask of the previous update to tell a press from a hold or a
// release. It needs the touch table copied to the frame side beforehand. Drawing goes through
// hooks and touches none of the input state.
VirtualButton s_buttons[VIRTUAL_BUTTON_COUNT];
uint32_t s_previousHits = 0;
std::string s_texture;
VirtualButtonDrawHooks s_drawHooks;

// The slots exist from the start: "options.ini" is read before input starts.
struct SlotsStart {
    // Declared after s_buttons in the same file, so the slots are already constructed when this
    // fills them.
    SlotsStart() { IO_CreateVirtualButtons(); }
} s_slotsStart;

bool Active(const VirtualButton& b) { return (b.flags & VIRTUAL_BUTTON_ACTIVE) != 0; }

int32_t IniInt(const VirtualButtonIni& lookup, const char* section, const char* key)
{
    const char* text = lookup(section, key);
    // A missing key and text that does not start with a number both give 0.
    return text != nullptr ? std::atoi(text) : 0;
}

// A constant's value as an integer, 0 when there is none.
int32_t ConstantValue(const char* name)
{
    const RValue* value = Constant_Find(name);
    return value != nullptr ? static_cast<int32_t>(RValue_ToReal(value)) : 0;
}

// Names starting with "VK_" are looked up as constants, and other text stands for its first byte,
// so "A" gives 65. "MB_" names and leading white space give 0, which leaves the slot free to act
// as a mouse button.
int32_t KeyOf(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    if (std::strncmp(text, "VK_", 3) == 0)
        return ConstantValue(text);
    if (std::strncmp(text, "MB_", 3) == 0 || std::isspace(static_cast<unsigned char>(text[0])))
        return 0;
    return static_cast<unsigned char>(text[0]);
}

int32_t ButtonOf(const char* text)
{
    return text != nullptr && std::strncmp(text, "MB_", 3) == 0 ? ConstantValue(text) : 0;
}

// Sets one mark per frame and clears none, so marks from the real keyboard or mouse survive. Over
// four frames with hit = no, yes, yes, no the result is nothing, pressed, down, released.
void Mark(uint8_t* down, uint8_t* pressed, uint8_t* released, bool hit, bool changed)
{
    if (hit && changed)
        *pressed = 1;
    if (hit && !changed)
        *down = 1;
    if (!hit && changed)
        *released = 1;
}

void WriteInt(IBuffer* buffer, int32_t type, int32_t value)
{
    RValue v = RValue_Real(value);
    buffer->Write(type, &v);
}

// Succeeds only when the read reports status 0 and yields a number; otherwise *out becomes 0. The
// value is freed on both paths.
bool ReadInt(IBuffer* buffer, int32_t type, int32_t* out)
{
    RValue v = RValue_Real(0);
    int32_t status = buffer->Read(type, &v);
    bool ok = status == 0 && RValue_Kind(v) == VALUE_REAL;
    *out = ok ? static_cast<int32_t>(v.val) : 0;
    RValue_Free(&v);
    return ok;
}

}  // namespace

void IO_CreateVirtualButtons()
{
    for (int i = 0; i < VIRTUAL_BUTTON_COUNT; ++i) {
        s_buttons[i] = VirtualButton();
        s_buttons[i].index = static_cast<uint16_t>(i);
    }
    // With an empty previous mask, the first hit after this counts as a new press.
    s_previousHits = 0;
}

VirtualButton* IO_GetVirtualButton(int32_t index)
{
    return index >= 0 && index < VIRTUAL_BUTTON_COUNT ? &s_buttons[index] : nullptr;
}

// The slot is not reserved: the same index comes back until the caller sets the active flag.
int32_t IO_AllocVirtualButton()
{
    for (int i = 0; i < VIRTUAL_BUTTON_COUNT; ++i)
        if (!Active(s_buttons[i]))
            return i;
    return -1;
}

void IO_FreeVirtualButton(int32_t index)
{
    // Only the flags go; the rectangle, key and index stay in the slot. An index out of range is
    // ignored.
    if (VirtualButton* b = IO_GetVirtualButton(index))
        b->flags = 0;
}

void IO_ResetVirtualButtons()
{
    for (VirtualButton& b : s_buttons)
        b.flags = 0;
}

void IO_ReadVirtualButtons(const VirtualButtonIni& lookup)
{
    const char* section = "IO_VIRTUAL_BUTTONS";
    int32_t count = IniInt(lookup, section, "NUM_BUTTONS");
    if (const char* texture = lookup(section, "TEXTURE"))
        s_texture = texture;
    for (int32_t i = 0; i < count; ++i) {
        // Entry numbers and slot numbers can differ: with slots 0 and 1 already active, entry 0
        // lands in slot 2. Once the table is full, the remaining entries are skipped.
        int32_t slot = IO_AllocVirtualButton();
        if (slot < 0)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "IO_BUTTON_%d", i);
        VirtualButton& b = s_buttons[slot];
        b.x = IniInt(lookup, name, "X");
        b.y = IniInt(lookup, name, "Y");
        b.w = IniInt(lookup, name, "W");
        b.h = IniInt(lookup, name, "H");
        b.u = IniInt(lookup, name, "U");
        b.v = IniInt(lookup, name, "V");
        // Right and bottom lie just outside the rectangle: x 10 and width 20 give right 30, so
        // 10..29 are hit.
        b.right = b.x + b.w;
        b.bottom = b.y + b.h;
        b.key = KeyOf(lookup(name, "KEY"));
        b.button = ButtonOf(lookup(name, "BUTTON"));
        // Setting the flag makes the next allocation move on to another slot. The visible flag is
        // not set, so a button read from options is not drawn by this alone.
        b.flags = VIRTUAL_BUTTON_ACTIVE;
    }
}

void IO_UpdateVirtualButtons()
{
    uint32_t hits = 0;
    TouchPoint* touches = IO_FrameTouches();
    for (int t = 0; t < IO_TOUCH_POINTS; ++t) {
        TouchPoint& p = touches[t];
        if ((static_cast<uint32_t>(p.flags) & 0x80000000u) == 0)
            continue;
        int32_t gx, gy;
        IO_WindowToGui(p.x, p.y, &gx, &gy);
        for (int i = 0; i < VIRTUAL_BUTTON_HITTABLE; ++i) {
            const VirtualButton& b = s_buttons[i];
            // Overlapping buttons are all hit by one touch. The shift needs i below 32, which the
            // loop bound guarantees.
            if (Active(b) && gx >= b.x && gx < b.right && gy >= b.y && gy < b.bottom)
                hits |= 1u << i;
        }
        // Uses up the touch on the frame side, so it is not counted again before the next copy.
        p.flags = 0;
    }
    // A set bit means the hit state differs from the last update. With previous 0110 and hits
    // 0011, changed is 0101: slot 0 is pressed, slot 1 held and slot 2 released.
    uint32_t changed = s_previousHits ^ hits;
    InputState& f = IO_Frame();
    for (int i = 0; i < VIRTUAL_BUTTON_HITTABLE; ++i) {
        const VirtualButton& b = s_buttons[i];
        if (!Active(b))
            continue;
        uint32_t bit = 1u << i;
        bool hit = (hits & bit) != 0, moved = (changed & bit) != 0;
        // The range check keeps the index inside the key arrays. A key takes precedence; the mouse
        // button counts only when the key is 0.
        if (b.key > 0 && b.key < IO_KEY_COUNT) {
            Mark(&f.keyDown[b.key], &f.keyPressed[b.key], &f.keyReleased[b.key], hit, moved);
        } else if (b.key == 0 && b.button >= 1 && b.button <= IO_MOUSE_BUTTONS) {
            MouseDeviceState& m = f.mouse[0];
            // Buttons 1..3 map to array indices 0..2.
            int k = b.button - 1;
            Mark(&m.down[k], &m.pressed[k], &m.released[k], hit, moved);
        }
    }
    s_previousHits = hits;
}

VirtualButtonDrawHooks& IO_VirtualButtonDrawHooks() { return s_drawHooks; }

void IO_DrawVirtualButtons()
{
    int32_t visible = 0;
    for (const VirtualButton& b : s_buttons)
        if ((b.flags & VIRTUAL_BUTTON_VISIBLE) != 0)
            ++visible;
    VirtualButtonDrawHooks& h = s_drawHooks;
    if (visible == 0)
        return;
    // These starting values matter because the default view hook writes nothing: the GUI size then
    // falls back to a back-buffer size of 0 and the function returns before dividing by it.
    int32_t guiW = -1, guiH = -1, W = 0, H = 0, ax = 0, ay = 0;
    h.view(&guiW, &guiH, &W, &H, &ax, &ay);
    if (guiW == -1)
        guiW = W;
    if (guiH == -1)
        guiH = H;
    if (guiW == 0 || guiH == 0)
        return;
    h.begin(visible);
    // Scales GUI units to the area between the two margins, then shifts by one margin. With guiW
    // 640, W 1360 and ax 40, v = 320 gives 0.5 * 1280 + 40 = 680.
    auto scaleX = [&](int32_t v) { return static_cast<float>(v) / static_cast<float>(guiW) * static_cast<float>(W - 2 * ax) + ax; };
    auto scaleY = [&](int32_t v) { return static_cast<float>(v) / static_cast<float>(guiH) * static_cast<float>(H - 2 * ay) + ay; };
    for (const VirtualButton& b : s_buttons)
        if ((b.flags & VIRTUAL_BUTTON_VISIBLE) != 0)
            h.quad(scaleX(b.x), scaleY(b.y), scaleX(b.right), scaleY(b.bottom));
    h.end();
}

void IO_SaveVirtualButtons(IBuffer* buffer)
{
    WriteInt(buffer, eBuffer_S32, VIRTUAL_BUTTON_SAVE_MAGIC);
    WriteInt(buffer, eBuffer_S32, VIRTUAL_BUTTON_COUNT);
    for (const VirtualButton& b : s_buttons) {
        // Flags and index are written as signed 16-bit values; the cast back to uint16_t on
        // loading restores the same bits.
        WriteInt(buffer, eBuffer_S16, static_cast<int16_t>(b.flags));
        WriteInt(buffer, eBuffer_S16, static_cast<int16_t>(b.index));
        // This order must match the fields array in IO_LoadVirtualButtons, since the record
        // carries no field names.
        for (int32_t v : {b.x, b.y, b.right, b.bottom, b.w, b.h, b.u, b.v, b.key, b.button})
            WriteInt(buffer, eBuffer_S32, v);
    }
}

bool IO_LoadVirtualButtons(IBuffer* buffer)
{
    int32_t magic = 0, count = 0;
    if (!ReadInt(buffer, eBuffer_S32, &magic) || magic != VIRTUAL_BUTTON_SAVE_MAGIC)
        return false;
    // A record for another number of slots cannot be laid over this table.
    if (!ReadInt(buffer, eBuffer_S32, &count) || count != VIRTUAL_BUTTON_COUNT)
        return false;
    // Slots are read into a local table, so a record that breaks off midway leaves the live
    // buttons untouched.
    VirtualButton loaded[VIRTUAL_BUTTON_COUNT];
    for (VirtualButton& b : loaded) {
        int32_t flags = 0, index = 0;
        int32_t* fields[] = {&b.x, &b.y, &b.right, &b.bottom, &b.w, &b.h, &b.u, &b.v, &b.key, &b.button};
        bool ok = ReadInt(buffer, eBuffer_S16, &flags) && ReadInt(buffer, eBuffer_S16, &index);
        for (int32_t* f : fields)
            ok = ok && ReadInt(buffer, eBuffer_S32, f);
        if (!ok)
            return false;
        b.flags = static_cast<uint16_t>(flags);
        b.index = static_cast<uint16_t>(index);
    }
    // Replaces all slots at once, including their flags and stored indices.
    std::memcpy(static_cast<void*>(s_buttons), loaded, sizeof s_buttons);
    return true;
}
