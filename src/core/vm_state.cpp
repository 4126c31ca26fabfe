// The interpreter's state of the moment (nothing runs at start).
#include "core/vm_state.h"

VMState g_VMState;
