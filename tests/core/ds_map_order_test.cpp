// CDS_Map iteration order under random use: after every mix of adds, sets,
// replaces and deletes, First/Next, Last/Prev and FindNext/FindPrevious walk
// the entries by (hash AND mask), then by the order the entries were added,
// exactly as a plain reference list ordered that way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/ds/ds_map.h"
#include "ds_test_support.h"

namespace {

class DsMapOrder : public DsTest {};

struct OrderModelEntry {
    RValue key;
    double value;
    uint64_t added;  // when the entry was added
};

// The promised order, built from scratch for every check (each key hashed
// once, not at every comparison of the sort).
std::vector<const OrderModelEntry*> OrderModelWalk(const std::vector<OrderModelEntry>& model, int32_t buckets)
{
    std::vector<std::pair<int32_t, const OrderModelEntry*>> keyed;
    for (const OrderModelEntry& e : model)
        keyed.emplace_back(DsMap_HashKey(&e.key) & (buckets - 1), &e);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->added < b.second->added;
    });
    std::vector<const OrderModelEntry*> out;
    for (const auto& k : keyed)
        out.push_back(k.second);
    return out;
}

std::string OrderKeyText(const RValue& key)
{
    if (key.kind == VALUE_INT32)
        return "int " + std::to_string(key.v32);
    return DsDescribe(key);
}

RValue OrderCopy(const RValue& v)
{
    RValue out = RValue_Undefined();
    RValue_Copy(&out, &v);
    return out;
}

// A key from a small pool so adds, sets and deletes meet existing keys; the
// kinds are strings, reals and int32 (which never bridge to each other here).
RValue OrderRandomKey(std::mt19937& rng, int pool)
{
    int i = static_cast<int>(rng() % static_cast<unsigned>(pool));
    switch (i % 3) {
    case 0: return RValue_String(("key" + std::to_string(i * 2654435761u)).c_str());
    case 1: return RValue_Real(i + 0.5);
    default: return RValue_Int32(i);
    }
}

void OrderCheckWalks(const CDS_Map& m, const std::vector<OrderModelEntry>& model, int32_t buckets, const std::string& where)
{
    std::vector<const OrderModelEntry*> expected = OrderModelWalk(model, buckets);
    ASSERT_EQ(m.Count(), static_cast<int32_t>(expected.size())) << where;
    std::vector<std::string> want, got;
    for (const OrderModelEntry* e : expected)
        want.push_back(OrderKeyText(e->key) + "=" + std::to_string(e->value));
    for (CDS_Map::Node* n = m.First(); n != nullptr; n = m.Next(n))
        got.push_back(OrderKeyText(CDS_Map::EntryOf(n)->key) + "=" + std::to_string(CDS_Map::EntryOf(n)->value.val));
    ASSERT_EQ(got, want) << where;
    // the key finders walk the same order, both ways
    if (expected.empty()) {
        EXPECT_EQ(m.FindFirst(), nullptr);
        EXPECT_EQ(m.FindLast(), nullptr);
        return;
    }
    EXPECT_EQ(OrderKeyText(m.FindFirst()->key), OrderKeyText(expected.front()->key)) << where;
    EXPECT_EQ(OrderKeyText(m.FindLast()->key), OrderKeyText(expected.back()->key)) << where;
    // each key finder search walks the map, so large maps check a sample
    size_t stride = std::max<size_t>(1, expected.size() / 150);
    for (size_t i = 0; i < expected.size(); i += (i + 1 < expected.size() && i + stride >= expected.size()) ? expected.size() - 1 - i : stride) {
        DsMapEntry* next = m.FindNext(&expected[i]->key);
        DsMapEntry* prev = m.FindPrevious(&expected[i]->key);
        if (i + 1 < expected.size()) {
            ASSERT_NE(next, nullptr) << where;
            EXPECT_EQ(OrderKeyText(next->key), OrderKeyText(expected[i + 1]->key)) << where;
        } else {
            EXPECT_EQ(next, nullptr) << where;
        }
        if (i > 0) {
            ASSERT_NE(prev, nullptr) << where;
            EXPECT_EQ(OrderKeyText(prev->key), OrderKeyText(expected[i - 1]->key)) << where;
        } else {
            EXPECT_EQ(prev, nullptr) << where;
        }
    }
}

TEST_F(DsMapOrder, RandomUseWalksByBucketThenAddition)
{
    struct Case {
        int32_t buckets;
        int pool;
        int steps;
    };
    for (Case c : {Case{4096, 40, 400}, Case{4096, 3000, 6000}, Case{16, 200, 1500}, Case{1, 30, 300},
                   Case{1 << 20, 500, 1500}}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            std::mt19937 rng(seed * 7919 + static_cast<uint32_t>(c.buckets));
            CDS_Map m(c.buckets);
            std::vector<OrderModelEntry> model;
            uint64_t clock = 0;
            auto findModel = [&model](const RValue& key) {
                return std::find_if(model.begin(), model.end(), [&key](const OrderModelEntry& e) {
                    if (e.key.kind != key.kind)
                        return false;
                    if (key.kind == VALUE_STRING)
                        return std::strcmp(RValue_GetString(&e.key), RValue_GetString(&key)) == 0;
                    return key.kind == VALUE_INT32 ? e.key.v32 == key.v32 : e.key.val == key.val;
                });
            };
            for (int step = 0; step < c.steps; ++step) {
                RValue key = OrderRandomKey(rng, c.pool);
                RValue value = RValue_Real(step);
                auto at = findModel(key);
                switch (rng() % 4) {
                case 0:  // add: nothing changes for a present key
                    EXPECT_EQ(m.Add(&key, &value), at == model.end());
                    if (at == model.end())
                        model.push_back({OrderCopy(key), static_cast<double>(step), clock++});
                    break;
                case 1:  // set: a present key keeps its place
                    m.Set(&key, &value, nullptr);
                    if (at == model.end())
                        model.push_back({OrderCopy(key), static_cast<double>(step), clock++});
                    else
                        at->value = step;
                    break;
                case 2:
                    EXPECT_EQ(m.Replace(&key, &value), at != model.end());
                    if (at == model.end())
                        model.push_back({OrderCopy(key), static_cast<double>(step), clock++});
                    else
                        at->value = step;
                    break;
                default:
                    m.Delete(&key);
                    if (at != model.end()) {
                        RValue_Clear(&at->key);
                        model.erase(at);
                    }
                    break;
                }
                RValue_Clear(&key);
                // walks are checked now and then, so that walks meet maps
                // changed since the last walk as well as unchanged ones
                if (step % 97 == 0 || step == c.steps - 1)
                    OrderCheckWalks(m, model, c.buckets,
                                    std::to_string(c.buckets) + " buckets, seed " + std::to_string(seed) + ", step " +
                                        std::to_string(step));
                if (HasFatalFailure())
                    return;
            }
            // a copy walks the same order; a cleared map is empty and usable
            CDS_Map copy(c.buckets);
            copy.Assign(&m);
            OrderCheckWalks(copy, model, c.buckets, "copy");
            m.Clear();
            for (OrderModelEntry& e : model)
                RValue_Clear(&e.key);
            model.clear();
            OrderCheckWalks(m, model, c.buckets, "cleared");
            RValue k = RValue_Int32(1), v = RValue_Real(2);
            m.Add(&k, &v);
            model.push_back({k, 2, 0});
            OrderCheckWalks(m, model, c.buckets, "after clear");
        }
    }
}

// A walk that deletes the entry it stands on, then goes on from the next one
// found before the delete, visits every other entry once.
TEST_F(DsMapOrder, DeletingBehindTheWalkKeepsTheRest)
{
    CDS_Map m;
    for (int i = 0; i < 500; ++i) {
        RValue k = RValue_Int32(i), v = RValue_Real(i);
        m.Add(&k, &v);
    }
    std::vector<std::string> before;
    for (CDS_Map::Node* n = m.First(); n != nullptr; n = m.Next(n))
        before.push_back(OrderKeyText(CDS_Map::EntryOf(n)->key));
    std::vector<std::string> seen;
    DsMapEntry* e = m.FindFirst();
    while (e != nullptr) {
        RValue key = OrderCopy(e->key);
        seen.push_back(OrderKeyText(key));
        DsMapEntry* next = m.FindNext(&key);
        RValue nextKey = next != nullptr ? OrderCopy(next->key) : RValue_Undefined();
        m.Delete(&key);
        RValue_Clear(&key);
        e = next != nullptr ? m.Find(&nextKey) : nullptr;
        RValue_Clear(&nextKey);
    }
    EXPECT_EQ(seen, before);
    EXPECT_EQ(m.Count(), 0);
}

}  // namespace
