// The layer dummy instance.
#include "world/layers/layer_dummy.h"

#include "world/instance.h"

namespace {
CInstance* s_dummy = nullptr;
}

void Layer_CreateDummyInstance()
{
    // A second call keeps the existing instance, so pointers already handed out stay valid.
    if (s_dummy == nullptr)
        s_dummy = new CInstance(0, 0, 0, -1, false);
}

void Layer_DeleteDummyInstance()
{
    delete s_dummy;
    // Cleared so a later create allocates again.
    s_dummy = nullptr;
}

CInstance* Layer_DummyInstance() { return s_dummy; }
