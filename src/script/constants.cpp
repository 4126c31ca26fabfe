// The constant table and the built-in constants. Lookups are linear scans:
// they serve start-up, settings parsing and asset_get_index, never the
// interpreter loop.
#include "script/constants.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "script/service_hooks.h"

// Holds the script constants as name and value pairs in one growing list and answers lookups by
// scanning it from the newest entry back. Definitions reach the list through Constant_Add: the
// built-in tables directly, package constants after their name is trimmed and checked and their
// value text interpreted. That interpretation looks up constants already in the list, so the order
// of definition matters. Constant_Find ignores case, while Constant_ResolveName asks the asset
// hooks first and then compares names exactly. Constant_FreeAll releases the entries and leaves an
// empty list that can be filled again.
int32_t Constant_NoAsset(const char*) { return -1; }
ConstantAssetHooks g_ConstantAssetHooks;
ServiceHooks g_ServiceHooks;

namespace {

// Copying an entry copies the name pointer, not the text. The list's entry therefore owns the name
// after push_back, and Constant_FreeAll releases it.
struct Constant {
    char* name;
    RValue value;
};
// Constant_Find and Constant_At hand out pointers into this storage. A later Constant_Add can
// reallocate it, so do not keep a value pointer across an add.
std::vector<Constant> s_constants;

// Both arguments must be non-null, since they are dereferenced at once. Constant_Add stores "" for
// a null name and Constant_Find rejects a null one before calling.
bool EqualsNoCase(const char* a, const char* b)
{
    // The casts matter because std::tolower is undefined for negative values other than EOF, which
    // a plain char above 127 may become.
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends when either text does, so the names match only if both ended together: "pi"
    // against "pix" leaves 0 against 'x' and fails.
    return *a == *b;
}

}  // namespace

// Appends without looking for an entry of the same name. A second definition leaves both in the
// list, and the backward scans then meet the newer one first.
void Constant_Add(const char* name, const RValue* value)
{
    Constant c;
    // Duplicating the name lets callers pass a short-lived buffer, as AddNumbered does with its
    // local array.
    c.name = VM_StrDup(name != nullptr ? name : "");
    RValue_Copy(&c.value, value);
    s_constants.push_back(c);
}

void Constant_AddReal(const char* name, double number)
{
    RValue v = RValue_Real(number);
    Constant_Add(name, &v);
}

void Constant_AddString(const char* name, const char* text)
{
    RValue v = RValue_String(text);
    Constant_Add(name, &v);
    // This releases the temporary; the table's value, made by RValue_Copy, is released separately
    // in Constant_FreeAll.
    RValue_Free(&v);
}

int32_t Constant_Count() { return static_cast<int32_t>(s_constants.size()); }

// Index 0 is the oldest entry. value must be non-null for an index inside the table, and is left
// untouched when the result is null.
const char* Constant_At(int32_t i, const RValue** value)
{
    if (i < 0 || i >= Constant_Count())
        return nullptr;
    *value = &s_constants[static_cast<size_t>(i)].value;
    return s_constants[static_cast<size_t>(i)].name;
}

const RValue* Constant_Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The test runs before the decrement, so the body sees size - 1 down to 0 and an empty table
    // is skipped without indexing.
    for (size_t i = s_constants.size(); i-- > 0;)
        if (EqualsNoCase(s_constants[i].name, name))
            return &s_constants[i].value;
    return nullptr;
}

// The return value, not out, tells whether the name was found: "self" is a constant with the value
// -1, the same number that out holds after a failed lookup.
bool Constant_ResolveName(const char* name, RValue* out)
{
    // out must be an initialised value on entry, because what it holds is released before being
    // overwritten.
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_Real(-1.0);
    if (name == nullptr)
        return false;
    // The first hook that gives an index wins, so a sprite hides a sound of the same name, and an
    // asset of any kind hides a constant.
    for (auto find : g_ConstantAssetHooks.find) {
        int32_t index = find(name);
        // Index 0 is a real asset; only negative results mean that this kind has no such name.
        if (index >= 0) {
            *out = RValue_Real(index);
            return true;
        }
    }
    // Case counts here: "C_RED" finds nothing, although Constant_Find would accept it for c_red.
    for (size_t i = s_constants.size(); i-- > 0;) {
        if (std::strcmp(s_constants[i].name, name) == 0) {
            RValue_Copy(out, &s_constants[i].value);
            return true;
        }
    }
    return false;
}

// Accepts a letter or underscore followed by letters, digits or underscores: "_a1" passes, "1a"
// and "a b" fail. It does not ask whether the name is already taken, so a package constant may
// shadow a built-in one.
bool Constant_IsValidName(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return false;
    // Explicit ranges keep the rule independent of the C locale and refuse bytes above 127, which
    // leaves out accented letters in UTF-8.
    auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(static_cast<unsigned char>(text[0])))
        return false;
    for (const char* p = text + 1; *p != 0; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

static std::string Trim(const char* text)
{
    // A null pointer becomes an empty string, so callers need no test of their own.
    std::string s = text != nullptr ? text : "";
    size_t b = 0, e = s.size();
    // Strips control characters as well as blanks. For "  ab " b stops at 2 and e at 4, giving
    // "ab"; for blanks alone b reaches e and the result is empty. The unsigned cast keeps bytes
    // above 127 from looking negative and being stripped.
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

// The value of a game constant: a number when the whole text is one, the
// value of a known constant when it names one, else the text itself.
static RValue GameConstantValue(const char* valueText)
{
    std::string text = Trim(valueText);
    // Blank text has to skip the number test: strtod would consume nothing, leave end at the
    // terminator and make it count as 0.
    if (!text.empty()) {
        char* end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        // The number counts only if strtod consumed the whole text: "12" gives 12, while "12px"
        // stops at 'p' and goes on to the name lookup. Forms such as "1e3" and "0x10" are numbers
        // too, giving 1000 and 16.
        if (end != nullptr && *end == 0)
            return RValue_Real(d);
        // Case is ignored, so "C_Red" gives 255. The value is taken now; a later redefinition of
        // the named constant does not change this one.
        const RValue* known = Constant_Find(text.c_str());
        if (known != nullptr) {
            RValue v;
            RValue_Copy(&v, known);
            return v;
        }
    }
    // The untrimmed text is stored, so blanks around a string value survive.
    return RValue_String(valueText != nullptr ? valueText : "");
}

bool Constant_DefineGameConstant(const char* name, const char* valueText)
{
    std::string trimmed = Trim(name);
    // A null or blank name has been trimmed to "" by now and is refused here like any other
    // invalid name.
    if (!Constant_IsValidName(trimmed.c_str())) {
        char message[1100];
        // Cutting the name to 1000 characters keeps the ending of the message: with the 29 fixed
        // characters and the terminator it needs at most 1030 of the 1100 bytes.
        std::snprintf(message, sizeof(message), "Constant name %s  is not valid.", trimmed.substr(0, 1000).c_str());
        ShowMessageBox(message);
        return false;
    }
    // The value is worked out before the name is added, so a constant "pi" defined as "pi" takes
    // the earlier entry's value.
    RValue v = GameConstantValue(valueText);
    Constant_Add(trimmed.c_str(), &v);
    if (RValue_NeedsFree(v))
        RValue_Free(&v);
    return true;
}

bool Code_Constant_Prepare(int32_t count, const char* const* names, const char* const* values)
{
    // Going in order lets a value name a constant defined earlier in the same list. Entries added
    // before a failure stay in the table. A count of zero or less succeeds without reading the
    // arrays.
    for (int32_t i = 0; i < count; ++i)
        if (!Constant_DefineGameConstant(names[i], values[i]))
            return false;
    return true;
}

void Constant_FreeAll()
{
    for (Constant& c : s_constants) {
        VM_Free(c.name);
        if (RValue_NeedsFree(c.value))
            RValue_Free(&c.value);
    }
    // Swapping with an empty vector gives the storage back, where clear() would keep the capacity.
    // It also drops the entries whose names were just freed.
    std::vector<Constant>().swap(s_constants);
}

// ---- Built-in constants ---------------------------------------------------------

namespace {

struct Named {
    const char* name;
    double value;
};

// Names numbered from `first` in the listed order.
void AddSequence(double first, std::initializer_list<const char*> names)
{
    // The position in the list is the value, so inserting a name in the middle renumbers the ones
    // after it. With first = 16, four names get 16 to 19.
    double v = first;
    for (const char* n : names)
        Constant_AddReal(n, v++);
}

// For values with gaps, repeats or aliases, which a running count cannot express.
void AddTable(std::initializer_list<Named> entries)
{
    for (const Named& e : entries)
        Constant_AddReal(e.name, e.value);
}

// "prefix1".."prefixN" numbered from `first`.
void AddNumbered(const char* prefix, int from, int to, double first)
{
    char name[64];
    // Both ends are included, and the value follows the distance from `from`, not the number in
    // the name: for vk_f, 1 to 12 from 112, vk_f1 is 112 and vk_f12 is 123.
    for (int i = from; i <= to; ++i) {
        std::snprintf(name, sizeof(name), "%s%d", prefix, i);
        Constant_AddReal(name, first + (i - from));
    }
}

void AddScopesAndColours()
{
    // The scope names are negative, so they stay apart from asset indexes, which start at 0.
    AddTable({{"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7},
              {"true", 1}, {"false", 0},
              // the single-precision pi widened to double
              {"pi", static_cast<double>(3.14159265358979323846f)}});
    AddSequence(1, {"pr_pointlist", "pr_linelist", "pr_linestrip", "pr_trianglelist", "pr_trianglestrip", "pr_trianglefan"});
    // Red sits in the low byte and blue in the high one, the reverse of web notation: c_orange,
    // 0x40A0FF, is red 255, green 160, blue 64.
    AddTable({{"c_aqua", 0xFFFF00}, {"c_black", 0}, {"c_blue", 0xFF0000}, {"c_dkgray", 0x404040},
              {"c_fuchsia", 0xFF00FF}, {"c_gray", 0x808080}, {"c_green", 0x008000}, {"c_lime", 0x00FF00},
              {"c_ltgray", 0xC0C0C0}, {"c_maroon", 0x000080}, {"c_navy", 0x800000}, {"c_olive", 0x008080},
              {"c_purple", 0x800080}, {"c_red", 0x0000FF}, {"c_silver", 0xC0C0C0}, {"c_teal", 0x808000},
              {"c_white", 0xFFFFFF}, {"c_yellow", 0x00FFFF}, {"c_orange", 0x40A0FF}});
    // Two sets share this table and overlap in value: bm_add and bm_zero are both 1, so the number
    // alone does not tell which was meant. The color and colour spellings listed in pairs must
    // keep equal values.
    AddTable({{"bm_normal", 0}, {"bm_add", 1}, {"bm_max", 2}, {"bm_subtract", 3},
              {"bm_zero", 1}, {"bm_one", 2}, {"bm_src_color", 3}, {"bm_src_colour", 3},
              {"bm_inv_src_color", 4}, {"bm_inv_src_colour", 4}, {"bm_src_alpha", 5}, {"bm_inv_src_alpha", 6},
              {"bm_dest_alpha", 7}, {"bm_inv_dest_alpha", 8}, {"bm_dest_color", 9}, {"bm_dest_colour", 9},
              {"bm_inv_dest_colour", 10}, {"bm_src_alpha_sat", 11}});
    // Apart from se_none these are single bits, so several can be joined in one number: chorus
    // with echo is 3.
    AddTable({{"se_none", 0}, {"se_chorus", 1}, {"se_echo", 2}, {"se_flanger", 4}, {"se_gargle", 8},
              {"se_reverb", 16}, {"se_compressor", 32}, {"se_equalizer", 64}});
    // Horizontal and vertical alignment each count from 0, so fa_left and fa_top are the same
    // number.
    AddTable({{"fa_left", 0}, {"fa_center", 1}, {"fa_right", 2}, {"fa_top", 0}, {"fa_middle", 1}, {"fa_bottom", 2}});
    AddTable({{"mb_any", -1}, {"mb_none", 0}, {"mb_left", 1}, {"mb_right", 2}, {"mb_middle", 3}});
}

void AddKeysAndEvents()
{
    // From vk_enter on, these are Windows virtual-key codes; vk_enter and vk_return are two names
    // for 13.
    AddTable({{"vk_nokey", 0}, {"vk_anykey", 1}, {"vk_enter", 13}, {"vk_return", 13}, {"vk_shift", 16},
              {"vk_control", 17}, {"vk_alt", 18}, {"vk_escape", 27}, {"vk_space", 32}, {"vk_backspace", 8},
              {"vk_tab", 9}, {"vk_pause", 19}, {"vk_printscreen", 44}, {"vk_left", 37}, {"vk_right", 39},
              {"vk_up", 38}, {"vk_down", 40}, {"vk_home", 36}, {"vk_end", 35}, {"vk_delete", 46},
              {"vk_insert", 45}, {"vk_pageup", 33}, {"vk_pagedown", 34}});
    AddNumbered("vk_f", 1, 12, 112);
    // The digits take 96 to 105, directly below the keypad operators that start at 106.
    AddNumbered("vk_numpad", 0, 9, 96);
    AddTable({{"vk_divide", 111}, {"vk_multiply", 106}, {"vk_subtract", 109}, {"vk_add", 107},
              {"vk_decimal", 110}, {"vk_lshift", 160}, {"vk_lcontrol", 162}, {"vk_lalt", 164},
              {"vk_rshift", 161}, {"vk_rcontrol", 163}, {"vk_ralt", 165}});
    // The twenty names run from 32769 to 32788, well above the key codes.
    AddSequence(32769, {"gp_face1", "gp_face2", "gp_face3", "gp_face4", "gp_shoulderl", "gp_shoulderr",
                        "gp_shoulderlb", "gp_shoulderrb", "gp_select", "gp_start", "gp_stickl", "gp_stickr",
                        "gp_padu", "gp_padd", "gp_padl", "gp_padr", "gp_axislh", "gp_axislv", "gp_axisrh", "gp_axisrv"});
    // These are event types, 0 to 10. The lists that follow number the events within a type, so
    // they start over and reuse the same values.
    AddSequence(0, {"ev_create", "ev_destroy", "ev_alarm", "ev_step", "ev_collision", "ev_keyboard", "ev_mouse",
                    "ev_other", "ev_draw", "ev_keypress", "ev_keyrelease"});
    AddSequence(0, {"ev_left_button", "ev_right_button", "ev_middle_button", "ev_no_button", "ev_left_press",
                    "ev_right_press", "ev_middle_press", "ev_left_release", "ev_right_release", "ev_middle_release",
                    "ev_mouse_enter", "ev_mouse_leave", "ev_global_press", "ev_global_release"});
    AddSequence(16, {"ev_joystick1_left", "ev_joystick1_right", "ev_joystick1_up", "ev_joystick1_down"});
    // The buttons take 21 to 28. The directions end at 19, so 20 stays unused; the second joystick
    // has the same gap at 35.
    AddNumbered("ev_joystick1_button", 1, 8, 21);
    AddSequence(31, {"ev_joystick2_left", "ev_joystick2_right", "ev_joystick2_up", "ev_joystick2_down"});
    AddNumbered("ev_joystick2_button", 1, 8, 36);
    AddSequence(50, {"ev_global_left_button", "ev_global_right_button", "ev_global_middle_button",
                     "ev_global_left_press", "ev_global_right_press", "ev_global_middle_press",
                     "ev_global_left_release", "ev_global_right_release", "ev_global_middle_release"});
    AddTable({{"ev_mouse_wheel_up", 60}, {"ev_mouse_wheel_down", 61}});
    AddSequence(0, {"ev_outside", "ev_boundary", "ev_game_start", "ev_game_end", "ev_room_start", "ev_room_end",
                    "ev_no_more_lives", "ev_animation_end", "ev_end_of_path", "ev_no_more_health"});
    // Continues the numbering of the list above, which ends at 9: ev_user0 is 10 and ev_user15 is
    // 25.
    AddNumbered("ev_user", 0, 15, 10);
    AddTable({{"ev_close_button", 30}, {"ev_step_normal", 0}, {"ev_step_begin", 1}, {"ev_step_end", 2}, {"ev_gui", 64}});
    // dll_cdecl and dll_stdcall come with the external-call built-ins, only
    // where a game may make external calls.
    AddTable({{"ty_real", 0}, {"ty_string", 1}});
    // One bit for each attribute, so they can be combined. The fa_ prefix is shared with the text
    // alignments, but no name occurs in both tables.
    AddTable({{"fa_readonly", 1}, {"fa_hidden", 2}, {"fa_sysfile", 4}, {"fa_volumeid", 8},
              {"fa_directory", 16}, {"fa_archive", 32}});
    AddTable({{"cr_default", 0}, {"cr_none", -1}, {"cr_arrow", -2}, {"cr_cross", -3}, {"cr_beam", -4}});
    // AddSequence counts upward only, so the descending cursor numbers need their own loop:
    // cr_size_nesw is -6 and the seventeenth name, cr_size_all, is -22.
    double v = -6;
    for (const char* n : {"cr_size_nesw", "cr_size_ns", "cr_size_nwse", "cr_size_we", "cr_uparrow", "cr_hourglass",
                          "cr_drag", "cr_nodrop", "cr_hsplit", "cr_vsplit", "cr_multidrag", "cr_sqlwait", "cr_no",
                          "cr_appstart", "cr_help", "cr_handpoint", "cr_size_all"})
        Constant_AddReal(n, v--);
}

void AddEffectsAndServices()
{
    AddSequence(0, {"pt_shape_pixel", "pt_shape_disk", "pt_shape_square", "pt_shape_line", "pt_shape_star",
                    "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
                    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"});
    AddSequence(0, {"ps_distr_linear", "ps_distr_gaussian", "ps_distr_invgaussian"});
    AddSequence(0, {"ps_shape_rectangle", "ps_shape_ellipse", "ps_shape_diamond", "ps_shape_line"});
    AddSequence(0, {"ps_force_constant", "ps_force_linear", "ps_force_quadratic"});
    AddSequence(0, {"ps_deflect_vertical", "ps_deflect_horizontal"});
    AddSequence(0, {"ps_change_all", "ps_change_shape", "ps_change_motion"});
    AddSequence(0, {"ef_explosion", "ef_ring", "ef_ellipse", "ef_firework", "ef_smoke", "ef_smokeup", "ef_star",
                    "ef_spark", "ef_flare", "ef_cloud", "ef_rain", "ef_snow"});
    AddSequence(0, {"display_landscape", "display_portrait", "display_landscape_flipped", "display_portrait_flipped"});
    // Nineteen names from 0 to 18; the order is the numbering, so a new name belongs at the end.
    AddSequence(0, {"phy_joint_anchor_1_x", "phy_joint_anchor_1_y", "phy_joint_anchor_2_x", "phy_joint_anchor_2_y",
                    "phy_joint_reaction_force_x", "phy_joint_reaction_force_y", "phy_joint_reaction_torque",
                    "phy_joint_motor_speed", "phy_joint_angle", "phy_joint_motor_torque",
                    "phy_joint_max_motor_torque", "phy_joint_translation", "phy_joint_speed",
                    "phy_joint_motor_force", "phy_joint_max_motor_force", "phy_joint_length_1",
                    "phy_joint_length_2", "phy_joint_damping_ratio", "phy_joint_frequency"});
    // Single bits, so several kinds of debug drawing can be asked for in one number: shapes with
    // joints is 3.
    AddTable({{"phy_debug_render_shapes", 1}, {"phy_debug_render_joints", 2}, {"phy_debug_render_coms", 4},
              {"phy_debug_render_aabb", 8}, {"phy_debug_render_obb", 16}, {"phy_debug_render_core_shapes", 32},
              {"phy_debug_render_collision_pairs", 64}});
    AddSequence(0, {"audio_falloff_none", "audio_falloff_inverse_distance", "audio_falloff_inverse_distance_clamped",
                    "audio_falloff_linear_distance", "audio_falloff_linear_distance_clamped",
                    "audio_falloff_exponent_distance", "audio_falloff_exponent_distance_clamped"});
    AddSequence(0, {"audio_old_system", "audio_new_system"});
    AddSequence(0, {"audio_mono", "audio_stereo", "audio_3d"});
    AddSequence(0, {"ov_friends", "ov_community", "ov_players", "ov_settings", "ov_gamegroup", "ov_achievements"});
    AddSequence(0, {"lb_sort_none", "lb_sort_ascending", "lb_sort_descending"});
    AddSequence(0, {"lb_disp_none", "lb_disp_numeric", "lb_disp_time_sec", "lb_disp_time_ms"});
    // Given through a table because it starts at 1, unlike the ugc_ lists below, which count from
    // 0.
    AddTable({{"ugc_result_success", 1}});
    AddSequence(0, {"ugc_filetype_community", "ugc_filetype_microtrans"});
    AddSequence(0, {"ugc_visibility_public", "ugc_visibility_friends_only", "ugc_visibility_private"});
    AddSequence(0, {"ugc_query_RankedByVote", "ugc_query_RankedByPublicationDate",
                    "ugc_query_AcceptedForGameRankedByAcceptanceDate", "ugc_query_RankedByTrend",
                    "ugc_query_FavoritedByFriendsRankedByPublicationDate",
                    "ugc_query_CreatedByFriendsRankedByPublicationDate", "ugc_query_RankedByNumTimesReported",
                    "ugc_query_CreatedByFollowedUsersRankedByPublicationDate", "ugc_query_NotYetRated",
                    "ugc_query_RankedByTotalVotesAsc", "ugc_query_RankedByVotesUp", "ugc_query_RankedByTextSearch"});
    AddSequence(0, {"ugc_sortorder_CreationOrderDesc", "ugc_sortorder_CreationOrderAsc", "ugc_sortorder_TitleAsc",
                    "ugc_sortorder_LastUpdatedDesc", "ugc_sortorder_SubscriptionDateDesc",
                    "ugc_sortorder_VoteScoreDesc", "ugc_sortorder_ForModeration"});
    AddSequence(0, {"ugc_list_Published", "ugc_list_VotedOn", "ugc_list_VotedUp", "ugc_list_VotedDown",
                    "ugc_list_WillVoteLater", "ugc_list_Favorited", "ugc_list_Subscribed",
                    "ugc_list_UsedOrPlayed", "ugc_list_Followed"});
    AddSequence(0, {"ugc_match_Items", "ugc_match_Items_Mtx", "ugc_match_Items_ReadyToUse",
                    "ugc_match_Collections", "ugc_match_Artwork", "ugc_match_Videos", "ugc_match_Screenshots",
                    "ugc_match_AllGuides", "ugc_match_WebGuides", "ugc_match_IntegratedGuides",
                    "ugc_match_UsableInGame", "ugc_match_ControllerBindings"});
    AddTable({{"timezone_local", 0}, {"timezone_utc", 1}});
}

}  // namespace

// Belongs before the package constants, whose values may name built-ins and whose definitions must
// come later to shadow them. Nothing guards against a second call, which would append every entry
// again.
void Constant_RegisterBuiltins()
{
    AddScopesAndColours();
    AddKeysAndEvents();
    AddEffectsAndServices();
    // Coming last, a service constant shadows a built-in one of the same name.
    g_ServiceHooks.initConstants();
}
