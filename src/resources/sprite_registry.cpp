// Sprite table and name lookup, the SPRT chunk, and the table-wide texture
// steps.
#include "resources/sprite_registry.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/byte_view.h"
#include "resources/sprite.h"

namespace {

// Both pointers are null for a deleted slot and for a zero entry in the chunk. The name is held by
// pointer because growing the vector moves the slots, and a string stored inline could move its
// characters.
struct Slot {
    std::unique_ptr<CSprite> sprite;
    std::unique_ptr<std::string> name;  // stable address: sprites point at it
};
// Never destroyed at exit: a sprite's destructor frees textures through the
// texture table and the device, which may be gone by then. Sprite_Free
// empties it.
std::vector<Slot>& s_slots = *new std::vector<Slot>();
// When two sprites share a name, the entry belongs to the one named last. Code that erases a name
// therefore checks first that the entry still points at its own slot.
std::unordered_map<std::string, int32_t> s_names;

// Must run after a slot's sprite or name is replaced, as the sprite holds a copy of the index and
// a raw pointer to the name's characters.
void Bind(int32_t index)
{
    Slot& s = s_slots[index];
    if (s.sprite != nullptr) {
        s.sprite->index = index;
        s.sprite->name = s.name != nullptr ? s.name->c_str() : nullptr;
    }
}

void SetName(int32_t index, std::string name)
{
    Slot& s = s_slots[index];
    if (s.name != nullptr) {
        auto it = s_names.find(*s.name);
        if (it != s_names.end() && it->second == index)
            s_names.erase(it);
    }
    // This frees the old string, so a sprite already in the slot has a stale name pointer until
    // Bind runs.
    s.name = std::make_unique<std::string>(std::move(name));
    s_names[*s.name] = index;
}

int32_t AppendSlot()
{
    // The size before the append is the new index: with 12 slots the new one is 12, named
    // "__newsprite12".
    int32_t index = static_cast<int32_t>(s_slots.size());
    s_slots.emplace_back();
    char text[64];
    std::snprintf(text, sizeof text, "__newsprite%d", index);
    SetName(index, text);
    s_slots[index].sprite = std::make_unique<CSprite>();
    Bind(index);
    return index;
}

}  // namespace

void Sprite_Init()
{
    s_slots.clear();
    s_names.clear();
}

bool Sprite_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize,
                 int32_t majorVersion, std::string* error)
{
    ByteView list{payload, length};
    uint32_t count = 0;
    // The count takes 4 bytes and each offset 4 more, so a chunk of 20 bytes holds at most (20 -
    // 4) / 4 = 4 sprites. This bounds the resize below.
    if (!list.ReadAs(0, &count) || count > (length - 4) / 4) {
        *error = "chunk SPRT: the sprite list is malformed";
        return false;
    }
    s_slots.clear();
    s_names.clear();
    s_slots.resize(count);
    ByteView view{image, imageSize};
    for (uint32_t i = 0; i < count; ++i) {
        // Entry i follows the count, so entry 3 is read at byte 16. A zero offset leaves the slot
        // empty but keeps its index, so later sprites are not shifted.
        uint32_t at = list.U32(4 + 4ull * i);
        if (at == 0)
            continue;
        auto sprite = std::make_unique<CSprite>();
        // The first word of a sprite's record is itself an offset to its name.
        const char* name = view.Text(view.U32(at));
        if (name == nullptr || !sprite->LoadFromChunk(image, imageSize, at, majorVersion)) {
            char text[96];
            std::snprintf(text, sizeof text, "chunk SPRT: sprite %u is malformed", i);
            *error = text;
            // Sprites read so far are dropped as well, so a failed load leaves an empty table
            // rather than a partial one.
            s_slots.clear();
            s_names.clear();
            return false;
        }
        s_slots[i].sprite = std::move(sprite);
        SetName(static_cast<int32_t>(i), name);
        Bind(static_cast<int32_t>(i));
    }
    return true;
}

void Sprite_InitTextures()
{
    for (Slot& s : s_slots)
        if (s.sprite != nullptr) {
            s.sprite->CreateTextures();
            s.sprite->MakeTexturePageEntries();
        }
}

void Sprite_FreeTextures()
{
    for (Slot& s : s_slots)
        if (s.sprite != nullptr)
            s.sprite->FreeTextures();
}

void Sprite_Free()
{
    // Textures are released while the slots still hold their sprites; Sprite_Init then empties the
    // table.
    Sprite_FreeTextures();
    Sprite_Init();
}

int32_t Sprite_Count() { return static_cast<int32_t>(s_slots.size()); }

bool Sprite_Exists(int32_t index)
{
    return index >= 0 && index < Sprite_Count() && s_slots[index].sprite != nullptr;
}

CSprite* Sprite_Get(int32_t index) { return Sprite_Exists(index) ? s_slots[index].sprite.get() : nullptr; }

const char* Sprite_GetName(int32_t index)
{
    return Sprite_Exists(index) && s_slots[index].name != nullptr ? s_slots[index].name->c_str() : "<undefined>";
}

int32_t Sprite_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // The slot is checked again, so the caller gets either the index of a live sprite or -1.
    auto it = s_names.find(name);
    return it != s_names.end() && Sprite_Exists(it->second) ? it->second : -1;
}

int32_t Sprite_CreateNew() { return AppendSlot(); }

CSprite* Sprite_GetOrCreate(int32_t index)
{
    if (index < 0 || index >= Sprite_Count())
        return nullptr;
    if (s_slots[index].sprite == nullptr) {
        s_slots[index].sprite = std::make_unique<CSprite>();
        // A deleted slot has lost its name, so the new sprite's name pointer is null here.
        Bind(index);
    }
    return s_slots[index].sprite.get();
}

void Sprite_WithdrawLast()
{
    if (s_slots.empty())
        return;
    Slot& s = s_slots.back();
    if (s.name != nullptr) {
        // The map entry goes first, because its key is looked up through the string that pop_back
        // destroys.
        auto it = s_names.find(*s.name);
        if (it != s_names.end() && it->second == Sprite_Count() - 1)
            s_names.erase(it);
    }
    s_slots.pop_back();
}

int32_t Sprite_Duplicate(int32_t index)
{
    CSprite* source = Sprite_Get(index);
    if (source == nullptr)
        return -1;
    // The copy is completed before it gets a slot, so a failure leaves none.
    auto copy = std::make_unique<CSprite>();
    if (!copy->Assign(*source))
        return -1;
    // A copy that has texture page entries but no bitmaps must obtain frames of its own; if it
    // cannot, it is dropped before any slot is appended.
    if (copy->bitmaps.empty() && !copy->entries.empty() && !copy->TakeOwnFrames())
        return -1;
    int32_t n = AppendSlot();
    // Replaces the empty sprite that AppendSlot made and bound, so Bind has to run again for the
    // copy.
    s_slots[n].sprite = std::move(copy);
    Bind(n);
    return n;
}

bool Sprite_Assign(int32_t destination, int32_t source)
{
    // Assigning a sprite to itself copies nothing and succeeds if the sprite exists.
    if (destination < 0 || destination >= Sprite_Count() || !Sprite_Exists(source) || destination == source)
        return destination == source && Sprite_Exists(source);
    Slot& d = s_slots[destination];
    if (d.sprite == nullptr)
        d.sprite = std::make_unique<CSprite>();
    if (!d.sprite->Assign(*s_slots[source].sprite))
        return false;
    // Gives the sprite the destination's index and name again after the source's contents were
    // copied in.
    Bind(destination);
    return true;
}

bool Sprite_Delete(int32_t index)
{
    if (!Sprite_Exists(index))
        return false;
    Slot& s = s_slots[index];
    // The sprite goes before the name it points at. The slot itself stays, so other indices remain
    // valid.
    s.sprite.reset();
    if (s.name != nullptr) {
        auto it = s_names.find(*s.name);
        if (it != s_names.end() && it->second == index)
            s_names.erase(it);
        s.name.reset();
    }
    return true;
}
