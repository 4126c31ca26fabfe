// The instances' work marks (instance_work.h).
#include "world/instance_work.h"

// Grows, resets and renews the mark bytes that let walks pass over idle instances.
std::vector<uint8_t>& g_InstanceWork = *new std::vector<uint8_t>{WORK_ALL};

void InstanceWork_Reset(uint32_t slot)
{
    // Slot 9 on a one-byte table grows it to ten, the gap filled with WORK_ALL.
    if (slot >= g_InstanceWork.size())
        g_InstanceWork.resize(static_cast<size_t>(slot) + 1, WORK_ALL);
    g_InstanceWork[slot] = WORK_ALL;
}

void InstanceWork_OwePrevious(ActiveInstanceList& list)
{
    uint8_t* work = g_InstanceWork.data();
    for (uint32_t slot : list.OrderSlots()) {
        const uint8_t marks = work[slot];
        // For example 0x83 becomes 0xC1: WORK_PREVIOUS goes, the owed copy comes, the other marks
        // stay.
        if ((marks & WORK_PREVIOUS) != 0)
            work[slot] = static_cast<uint8_t>((marks & ~WORK_PREVIOUS) | WORK_PREVIOUS_DUE);
    }
}

uint32_t g_InstanceWorkHandlers = 0;

void InstanceWork_RenewHandlers()
{
    g_InstanceWorkHandlers = g_ObjectHandlerGeneration;
    for (uint8_t& marks : g_InstanceWork)
        marks |= WORK_IMAGE | WORK_DRAW;
}
