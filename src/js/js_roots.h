// Roots of the collector kept below the world: every value held by a data
// structure (maps, lists, stacks, queues, priority queues, grids).
#pragma once

#include "js/js_collector.h"

void JS_VisitDataStructureRoots(const JSRootMarker& marker);
