// Reading bone values from ds_maps.
#pragma once

class CDS_Map;

/// The real value under `key` into `out`, when the map holds the key.
bool SkeletonBones_MapReal(CDS_Map* map, const char* key, float* out);
