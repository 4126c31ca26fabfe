// On-screen virtual buttons: rectangles in GUI space that act as a key or a
// mouse button while a touch point (here: the left mouse button) lies inside.
#pragma once

#include <cstdint>
#include <functional>

class IBuffer;

constexpr int VIRTUAL_BUTTON_COUNT = 128;
/// Only the first 32 slots can be hit (one bit each in the hit mask).
constexpr int VIRTUAL_BUTTON_HITTABLE = 32;
constexpr uint16_t VIRTUAL_BUTTON_ACTIVE = 1, VIRTUAL_BUTTON_VISIBLE = 2;
/// Marker of the save record.
constexpr int32_t VIRTUAL_BUTTON_SAVE_MAGIC = 851;

struct VirtualButton {
    uint16_t flags = 0;
    uint16_t index = 0;
    int32_t x = 0, y = 0, right = 0, bottom = 0, w = 0, h = 0;
    int32_t u = 0, v = 0;
    int32_t key = 0;     // 0 none
    int32_t button = 0;  // 1..3, used when key is 0
};

/// The 128 slots, all cleared, each knowing its own index; the hit mask of
/// the previous frame starts at 0.
void IO_CreateVirtualButtons();
/// The slot, or null outside 0..127.
VirtualButton* IO_GetVirtualButton(int32_t index);
/// First inactive slot, or -1.
int32_t IO_AllocVirtualButton();
void IO_FreeVirtualButton(int32_t index);
/// Clears every slot's flags (a room ended).
void IO_ResetVirtualButtons();

/// Reads "IO_VIRTUAL_BUTTONS" and "IO_BUTTON_%d" through `lookup`, which
/// gives a key's text or null.
typedef std::function<const char*(const char* section, const char* key)> VirtualButtonIni;
void IO_ReadVirtualButtons(const VirtualButtonIni& lookup);

/// Hit-tests the frame-side touch points and sets the buttons' key or mouse
/// marks (only ever setting them).
void IO_UpdateVirtualButtons();

/// Where and how the visible buttons are drawn; installed by the renderer.
/// The null row has an empty view, so nothing is drawn.
struct VirtualButtonDrawHooks {
    static constexpr const char* kName = "virtual button drawing";
    /// GUI size (-1 for the back buffer's), back-buffer size and the offset of
    /// the application surface in it; outputs it leaves keep their values.
    void (*view)(int32_t* guiWidth, int32_t* guiHeight, int32_t* backWidth, int32_t* backHeight, int32_t* offsetX,
                 int32_t* offsetY) = [](int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) {};
    void (*begin)(int32_t quadCount) = [](int32_t) {};
    /// One opaque white rectangle in back-buffer pixels.
    void (*quad)(float x0, float y0, float x1, float y1) = [](float, float, float, float) {};
    void (*end)() = [] {};
};
VirtualButtonDrawHooks& IO_VirtualButtonDrawHooks();
void IO_DrawVirtualButtons();

/// Writes the save record (marker, count, every slot) with typed writes.
void IO_SaveVirtualButtons(IBuffer* buffer);
/// Reads a save record; false, with nothing changed, when the marker is not
/// 851 or the record does not describe the 128 slots.
bool IO_LoadVirtualButtons(IBuffer* buffer);
