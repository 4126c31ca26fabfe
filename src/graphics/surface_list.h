// The ids of the surfaces that exist, for state dumps.
#pragma once

#include <cstdint>
#include <vector>

/// Every surface id of the surface table, ascending.
std::vector<int32_t> GR_Surface_Ids();
