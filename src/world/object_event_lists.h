// Per event type and sub-type, the ascending indices of the objects that
// handle it (themselves or through an ancestor), and the object pairs that
// can collide.
#pragma once

#include <cstdint>
#include <vector>

class CObject;

constexpr int32_t EVENT_LIST_SUBTYPES = 256;

struct ObjectEventRow {
    int32_t count = 0;
    std::vector<int32_t> indices;  ///< the first count entries are valid
};

struct CollisionPair {
    int32_t a;
    int32_t b;
    CObject* objectA;
    CObject* objectB;
    uint8_t active;
};

/// Row of (type, sub); an empty row outside the table.
const ObjectEventRow& ObjectLists_Row(int32_t type, int32_t sub);
/// Rebuilds every row and the pair list. rtreeCollisions: the game uses the
/// collision tree (pairs are then only marked on the objects unless every
/// object uses physics).
void ObjectLists_Build(bool rtreeCollisions);
/// Rebuilds rows 0..lastSub of one type.
void ObjectLists_BuildRows(int32_t type, int32_t lastSub);
void ObjectLists_BuildCollisionPairs(bool rtreeCollisions);
const std::vector<CollisionPair>& ObjectLists_Pairs();
void ObjectLists_Free();
/// A deleted object: its pairs turn inactive and drop their object pointers
/// (rows keep the index until the next build; readers skip missing objects).
void ObjectLists_ForgetObject(int32_t index);
