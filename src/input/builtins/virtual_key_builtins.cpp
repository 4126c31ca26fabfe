// virtual_key_add / delete / show / hide over the input module's virtual
// button slots. Each checks its own arguments and reports a bad call as a
// non-fatal error, leaving the result 0.
#include "input/builtins/virtual_key_builtins.h"

#include "core/rvalue.h"
#include "input/virtual_buttons.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// The slot a handle argument names, or null after reporting why not.
VirtualButton* HandleSlot(int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    // The count must match exactly, and it is checked first so that args[0] is known to exist
    // before its kind is read.
    if (argc != 1) {
        Error_Report("Illegal argument count", false);
        return nullptr;
    }
    if (a.Kind(0) != VALUE_REAL) {
        Error_Report("Illegal argument", false);
        return nullptr;
    }
    double handle = a.LooseReal(0);
    // The range is tested on the double, before the cast, because casting a value that int32_t
    // cannot hold is undefined. A fraction is cut off: 1.7 names slot 0, as 1 does.
    VirtualButton* b = handle >= 1 && handle < VIRTUAL_BUTTON_COUNT + 1
                           ? IO_GetVirtualButton(static_cast<int32_t>(handle) - 1)
                           : nullptr;
    if (b == nullptr)
        Error_Report("Illegal virtual key handle", false);
    return b;
}

BUILTIN(F_VirtualKeyAdd)
{
    BuiltinReader<5> a(argc, args);
    *result = RValue_Real(0);
    if (argc != 5) {
        Error_Report("Illegal argument count", false);
        return;
    }
    // All five kinds are checked before a slot is allocated, so a bad call never uses one up.
    for (int i = 0; i < 5; ++i)
        if (a.Kind(i) != VALUE_REAL) {
            Error_Report("Illegal argument type", false);
            return;
        }
    VirtualButton* b = IO_GetVirtualButton(IO_AllocVirtualButton());
    // With no slot to be had the result stays 0 and no error is reported. Handles start at 1, so a
    // script can tell 0 from a real key.
    if (b == nullptr)
        return;
    b->x = a.LooseCastInt(0);
    b->y = a.LooseCastInt(1);
    b->w = a.LooseCastInt(2);
    b->h = a.LooseCastInt(3);
    b->key = a.LooseCastInt(4);
    // The far edges are stored, not worked out on use: x 10 and w 50 give right 60. Code that
    // moves or resizes a button must set them again.
    b->right = b->x + b->w;
    b->bottom = b->y + b->h;
    b->u = b->v = b->button = 0;
    // Assigned, not or-ed, so flags from an earlier use of the slot are dropped; the visible flag
    // is left to virtual_key_show.
    b->flags = VIRTUAL_BUTTON_ACTIVE;
    *result = RValue_Real(b->index + 1);
}

BUILTIN(F_VirtualKeyDelete)
{
    *result = RValue_Real(0);
    // The result is 0 whether the slot was freed or the handle was refused; only the reported
    // error tells them apart.
    if (VirtualButton* b = HandleSlot(argc, args))
        IO_FreeVirtualButton(b->index);
}

BUILTIN(F_VirtualKeyShow)
{
    *result = RValue_Real(0);
    if (VirtualButton* b = HandleSlot(argc, args))
        b->flags |= VIRTUAL_BUTTON_VISIBLE;
}

BUILTIN(F_VirtualKeyHide)
{
    *result = RValue_Real(0);
    // Only the visible bit is cleared, so a hidden key keeps its slot and its other flags.
    if (VirtualButton* b = HandleSlot(argc, args))
        b->flags &= static_cast<uint16_t>(~VIRTUAL_BUTTON_VISIBLE);
}

const BuiltinRegistration kVirtualKeyFunctions[] = {
    {"Quova_AddVirtualKey", F_VirtualKeyAdd, 5, 0},
    {"virtual_key_add", F_VirtualKeyAdd, 5, 0},
    {"Quova_DeleteVirtualKey", F_VirtualKeyDelete, 1, 0},
    {"virtual_key_delete", F_VirtualKeyDelete, 1, 0},
    {"Quova_ShowVirtualKey", F_VirtualKeyShow, 1, 0},
    {"virtual_key_show", F_VirtualKeyShow, 1, 0},
    {"Quova_HideVirtualKey", F_VirtualKeyHide, 1, 0},
    {"virtual_key_hide", F_VirtualKeyHide, 1, 0},
};

}  // namespace

void VirtualKey_RegisterFunctions() { Function_AddTable(kVirtualKeyFunctions); }
