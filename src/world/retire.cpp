// Deferred freeing of handlers and objects until no script code runs.
#include "world/retire.h"

#include <utility>
#include <vector>

#include "script/vm_exec.h"

namespace {

using Retired = std::vector<std::pair<void*, void (*)(void*)>>;

Retired& Kept()
{
    static Retired* kept = new Retired();
    return *kept;
}

}  // namespace

void World_RetireWith(void* p, void (*release)(void*))
{
    if (VM_RunDepth() > 0)
        Kept().emplace_back(p, release);
    else
        release(p);
}

void World_FreeRetired()
{
    if (VM_RunDepth() > 0 || Kept().empty())
        return;
    // Freeing may retire more (an object's handlers): take the list first.
    Retired kept;
    kept.swap(Kept());
    for (auto& [p, release] : kept)
        release(p);
}
