// The skeleton built-ins: most work on the calling instance's skeleton state
// (none for other sprites and invalid skeleton sprites); drawing and listing
// take a sprite index.
#include "world/builtins/skeleton_builtins.h"

#include <string>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_registry.h"
#include "core/rvalue.h"
#include "graphics/draw_state.h"
#include "resources/skeleton/skeleton_instance.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "world/builtins/game_builtins.h"
#include "world/instance.h"

namespace {

// Script functions that read or drive skeleton animation, entered in one table at the end. The
// instance group resolves the caller through SkeletonOf on every call, skips the work when that
// gives null, and otherwise hands the arguments to CSkeletonInstance. The drawing group resolves a
// sprite through SkeletonSpriteOf, while the listing group goes through SkeletonList, which checks
// sprite and list before a callback walks the skeleton data. Nothing is cached here between calls:
// arguments arrive in args and the answer leaves through result.
template <int N>
using Args = BuiltinReader<N>;

// Null has two causes, no instance behind self or an instance without skeleton state, and callers
// treat them alike. The pointer must be tested before use.
CSkeletonInstance* SkeletonOf(CInstance* self)
{
    CInstance* me = Game_Self(self);
    return me != nullptr ? me->GetSkeletonInstance() : nullptr;
}

// The skeleton data of a sprite of the skeleton kind (valid or not).
const CSkeletonSprite* SkeletonSpriteOf(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    // The kind is tested before the pointer is taken, so other sprites read as none. A skeleton
    // sprite that holds no skeleton object gives null too. The sprite keeps ownership.
    return sprite != nullptr && sprite->kind == SPRITE_SKELETON ? sprite->skeleton.get() : nullptr;
}

// A name argument; a real argument (an unset name) reads as none.
const char* SkeletonName(const ArgReader& a, int i) { return a.V(i)->kind == VALUE_REAL ? nullptr : a.S(i); }

// Answers 1 or 0, whereas F_SkeletonAnimationMix and F_SkeletonAnimationSetExt answer 1 or -1.
BUILTIN(F_SkeletonAnimationSet)
{
    Args<1> a(argc, args);
    result->val = 0;
    if (CSkeletonInstance* s = SkeletonOf(self)) {
        s->SetAnimation(a.S(0));
        // imageIndex lives on the instance, not in the skeleton state, so it is reset separately;
        // without this the new animation would inherit the old one's position. Game_Self cannot be
        // null here, because SkeletonOf has just gone through it.
        Game_Self(self)->imageIndex = 0;
        result->val = 1;
    }
}

BUILTIN(F_SkeletonAnimationGet)
{
    // This function serves two table entries. Called without an argument it asks for track 0;
    // called with one, say 2, it asks for track 2. The argument may only be read when argc says it
    // is there.
    int32_t track = argc == 1 ? Args<1>(argc, args).I(0) : 0;
    CSkeletonInstance* s = SkeletonOf(self);
    RValue_SetString(result, s != nullptr ? s->GetAnimation(track).c_str() : "");
}

BUILTIN(F_SkeletonAnimationGetDuration)
{
    Args<1> a(argc, args);
    CSkeletonInstance* s = SkeletonOf(self);
    // A caller without a skeleton gets 0.0, so a script cannot tell that case from a duration of
    // zero.
    result->val = s != nullptr ? s->GetAnimationDuration(a.S(0)) : 0.0;
}

BUILTIN(F_SkeletonAnimationClear)
{
    Args<1> a(argc, args);
    if (CSkeletonInstance* s = SkeletonOf(self))
        s->ClearTrack(a.I(0));
    // The answer is 0 whether or not there was a skeleton to clear.
    result->val = 0;
}

BUILTIN(F_SkeletonAnimationMix)
{
    Args<3> a(argc, args);
    CSkeletonInstance* s = SkeletonOf(self);
    if (s != nullptr)
        s->SetMix(a.S(0), a.S(1), a.F(2));
    result->val = s != nullptr ? 1 : -1;
}

// Unlike F_SkeletonAnimationSet, this takes the name through SkeletonName, so a real in argument 0
// reaches SetAnimationTrack as null instead of being read as a string.
BUILTIN(F_SkeletonAnimationSetExt)
{
    Args<2> a(argc, args);
    CSkeletonInstance* s = SkeletonOf(self);
    if (s != nullptr)
        s->SetAnimationTrack(SkeletonName(a, 0), a.I(1));
    result->val = s != nullptr ? 1 : -1;
}

BUILTIN(F_SkeletonAttachmentSet)
{
    Args<2> a(argc, args);
    CSkeletonInstance* s = SkeletonOf(self);
    result->val = -1;
    if (s == nullptr)
        return;
    // Argument 1 can be a name or a sprite index. A VALUE_REAL is looked up as a sprite and
    // replaced by that sprite's name; if no such sprite exists, the pointer stays null and is
    // passed on as no attachment. A value of another kind is read as a string.
    const char* attachment = nullptr;
    if (a.V(1)->kind != VALUE_REAL)
        attachment = a.S(1);
    else if (Sprite_Get(a.I(1)) != nullptr)
        attachment = Sprite_GetName(a.I(1));
    s->SetAttachment(a.S(0), attachment);
    // This reports that a skeleton was there, not that the slot or attachment was found.
    result->val = 1;
}

BUILTIN(F_SkeletonAttachmentGet)
{
    Args<1> a(argc, args);
    CSkeletonInstance* s = SkeletonOf(self);
    RValue_SetString(result, s != nullptr ? s->GetAttachment(a.S(0)).c_str() : "");
}

BUILTIN(F_SkeletonAttachmentCreate)
{
    Args<8> a(argc, args);
    CSkeletonInstance* s = SkeletonOf(self);
    const CSprite* sprite = Sprite_Get(a.I(1));
    result->val = -1;
    // The three preconditions are tested together and share the answer -1: a skeleton on the
    // caller, an existing sprite in argument 1, and an argument 2 that is not negative.
    if (s == nullptr || sprite == nullptr || a.I(2) < 0)
        return;
    s->CreateAttachmentFromSprite(a.S(0), sprite, a.I(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7));
    result->val = 1;
}

BUILTIN(F_SkeletonSkinSet)
{
    Args<1> a(argc, args);
    CSkeletonInstance* s = SkeletonOf(self);
    if (s != nullptr)
        s->SetSkin(a.S(0));
    result->val = s != nullptr ? 1 : -1;
}

BUILTIN(F_SkeletonSkinGet)
{
    CSkeletonInstance* s = SkeletonOf(self);
    // Having no skeleton reads as an empty string, so the result is a string in both cases.
    RValue_SetString(result, s != nullptr ? s->GetSkin().c_str() : "");
}

BUILTIN(F_SkeletonCollisionDrawSet)
{
    Args<1> a(argc, args);
    CSkeletonInstance* s = SkeletonOf(self);
    if (s != nullptr)
        s->SetDrawCollision(a.B(0));
    result->val = s != nullptr ? 1 : -1;
}

using SkeletonBoneOp = bool (*)(CSkeletonInstance*, const char*, int32_t);

// These four wrappers give the member functions one plain signature, so that SkeletonBone can take
// any of them as a SkeletonBoneOp. They do not test s; SkeletonBone has to do that first.
bool SkeletonBoneDataGet(CSkeletonInstance* s, const char* b, int32_t m) { return s->GetBoneData(b, m); }
bool SkeletonBoneDataSet(CSkeletonInstance* s, const char* b, int32_t m) { return s->SetBoneData(b, m); }
bool SkeletonBoneStateGet(CSkeletonInstance* s, const char* b, int32_t m) { return s->GetBoneState(b, m); }
bool SkeletonBoneStateSet(CSkeletonInstance* s, const char* b, int32_t m) { return s->SetBoneState(b, m); }

// 1 on success, 0 when the bone or the map does not exist, -1 for none.
void SkeletonBone(RValue* result, CInstance* self, int argc, RValue* args, SkeletonBoneOp op)
{
    Args<2> a(argc, args);
    CSkeletonInstance* s = SkeletonOf(self);
    // The operation runs only with a skeleton present, and its bool becomes 1 or 0. That keeps -1
    // free to mean that the caller has no skeleton.
    result->val = s == nullptr ? -1 : (op(s, a.S(0), a.I(1)) ? 1 : 0);
}

BUILTIN(F_SkeletonBoneDataGet) { SkeletonBone(result, self, argc, args, SkeletonBoneDataGet); }
BUILTIN(F_SkeletonBoneDataSet) { SkeletonBone(result, self, argc, args, SkeletonBoneDataSet); }
BUILTIN(F_SkeletonBoneStateGet) { SkeletonBone(result, self, argc, args, SkeletonBoneStateGet); }
BUILTIN(F_SkeletonBoneStateSet) { SkeletonBone(result, self, argc, args, SkeletonBoneStateSet); }

BUILTIN(F_DrawSkeleton)
{
    Args<11> a(argc, args);
    // The result stays -1 even after a successful draw, so it carries no information for the
    // script.
    result->val = -1;
    // The sprite comes from argument 0, but the caller's own skeleton state is passed along as the
    // last argument. It may be null, since the caller need not be a skeleton instance.
    if (const CSkeletonSprite* sprite = SkeletonSpriteOf(a.I(0)))
        sprite->Draw(SkeletonName(a, 1), SkeletonName(a, 2), a.I(3), a.F(4), a.F(5), a.F(6), a.F(7),
                     a.F(8), static_cast<uint32_t>(a.I(9)), a.F(10), SkeletonOf(self));
}

// Differs from F_DrawSkeleton in two ways: argument 3 is read as a fraction rather than a whole
// number, and no instance state is passed.
BUILTIN(F_DrawSkeletonTime)
{
    Args<11> a(argc, args);
    result->val = -1;
    if (const CSkeletonSprite* sprite = SkeletonSpriteOf(a.I(0)))
        sprite->DrawTime(SkeletonName(a, 1), SkeletonName(a, 2), a.F(3), a.F(4), a.F(5), a.F(6),
                         a.F(7), a.F(8), static_cast<uint32_t>(a.I(9)), a.F(10));
}

BUILTIN(F_DrawSkeletonCollision)
{
    Args<9> a(argc, args);
    // The colour is read, but the lines take the current draw colour.
    (void)a.I(8);
    result->val = -1;
    if (const CSkeletonSprite* sprite = SkeletonSpriteOf(a.I(0)))
        sprite->DrawCollision(SkeletonName(a, 1), a.I(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7));
}

// Appends names to a ds_list after the sprite and list checks.
template <typename Each>
void SkeletonList(RValue* result, int argc, RValue* args, const char* notSkeleton, Each each)
{
    Args<2> a(argc, args);
    result->val = -1;
    const CSprite* sprite = Sprite_Get(a.I(0));
    // The sprite is checked before the list, so when both are wrong only the sprite message is
    // reported.
    if (sprite == nullptr || sprite->kind != SPRITE_SKELETON) {
        Error_Report(notSkeleton, false);
        return;
    }
    const int32_t listId = a.I(1);
    CDS_List* list = DsList_Get(listId);
    if (list == nullptr) {
        Error_Report("Data structure with index does not exist.", false);
        return;
    }
    // A skeleton sprite without loaded data is not an error: the list is left as it was and
    // nothing is reported. The callback may therefore rely on data being non-null.
    if (sprite->skeleton != nullptr && sprite->skeleton->Data() != nullptr)
        each(sprite->skeleton->Data(), list, listId);
}

void SkeletonListAdd(CDS_List* list, const std::string& text)
{
    // The temporary value is freed right after the add, so this relies on the list holding its own
    // copy or reference.
    RValue v;
    RValue_InitString(&v, text.c_str());
    list->Add(&v);
    RValue_Free(&v);
}

BUILTIN(F_SkeletonAnimationList)
{
    SkeletonList(result, argc, args, "skeleton_animation_list: Sprite is not a Skeleton",
                 [](SkeletonKitData* data, CDS_List* list, int32_t) {
                     for (const SkeletonKitAnimation* animation : data->animations)
                         SkeletonListAdd(list, animation->name);
                 });
}

BUILTIN(F_SkeletonSkinList)
{
    SkeletonList(result, argc, args, "skeleton_skin_list: Sprite is not a Skeleton",
                 [](SkeletonKitData* data, CDS_List* list, int32_t) {
                     for (const SkeletonKitSkin* skin : data->skins)
                         SkeletonListAdd(list, skin->name);
                 });
}

BUILTIN(F_SkeletonSlotData)
{
    SkeletonList(result, argc, args, "skeleton_slot_map: Sprite is not a Skeleton",
                 [](SkeletonKitData* data, CDS_List*, int32_t listId) {
                     // Each slot gets a map of its own, appended in slot order. Existing entries
                     // stay, so a second call on the same list adds a second set of maps.
                     for (const SkeletonKitSlotData* slot : data->slots) {
                         const int32_t map = DsMap_Create();
                         DsMap_AddString(map, "name", slot->name.c_str());
                         // A slot without a bone still gets the key, with an empty string, so
                         // scripts can read all three keys from every map.
                         DsMap_AddString(map, "bone", slot->boneData != nullptr ? slot->boneData->name.c_str() : "");
                         DsMap_AddString(map, "attachment",
                                         slot->attachmentName.empty() ? "(none)" : slot->attachmentName.c_str());
                         // Adding goes by list id rather than by pointer, which is why
                         // SkeletonList hands both to its callback.
                         DsList_AddMap(listId, map);
                     }
                 });
}

// Scripts reach a function only by the name given here. Two names share F_SkeletonAnimationGet,
// which tells the calls apart by argc.
const BuiltinRegistration kSkeletonEntries[] = {
    {"skeleton_animation_set", F_SkeletonAnimationSet, 1, 1},
    {"skeleton_animation_get", F_SkeletonAnimationGet, 0, 1},
    {"skeleton_animation_mix", F_SkeletonAnimationMix, 3, 1},
    {"skeleton_animation_set_ext", F_SkeletonAnimationSetExt, 2, 1},
    {"skeleton_animation_get_ext", F_SkeletonAnimationGet, 1, 1},
    {"skeleton_animation_get_duration", F_SkeletonAnimationGetDuration, 1, 1},
    {"skeleton_animation_clear", F_SkeletonAnimationClear, 1, 1},
    {"skeleton_skin_set", F_SkeletonSkinSet, 2, 1},
    {"skeleton_skin_get", F_SkeletonSkinGet, 2, 1},
    {"skeleton_attachment_set", F_SkeletonAttachmentSet, 2, 1},
    {"skeleton_attachment_get", F_SkeletonAttachmentGet, 2, 1},
    {"skeleton_attachment_create", F_SkeletonAttachmentCreate, 1, 1},
    {"skeleton_collision_draw_set", F_SkeletonCollisionDrawSet, 1, 1},
    {"skeleton_bone_data_get", F_SkeletonBoneDataGet, 2, 1},
    {"skeleton_bone_data_set", F_SkeletonBoneDataSet, 2, 1},
    {"skeleton_bone_state_get", F_SkeletonBoneStateGet, 2, 1},
    {"skeleton_bone_state_set", F_SkeletonBoneStateSet, 2, 1},
    {"draw_skeleton", F_DrawSkeleton, 11, 1},
    {"draw_skeleton_time", F_DrawSkeletonTime, 11, 1},
    {"draw_skeleton_collision", F_DrawSkeletonCollision, 9, 1},
    {"skeleton_animation_list", F_SkeletonAnimationList, 2, 1},
    {"skeleton_skin_list", F_SkeletonSkinList, 2, 1},
    {"skeleton_slot_data", F_SkeletonSlotData, 2, 1},
};

}  // namespace

void Skeleton_RegisterFunctions() { Function_AddTable(kSkeletonEntries); }
