// Named tables of objects: the short array walks as the hashed table does
// (by bucket, the newest first within one) through adds, deletes and
// re-adds, turns into the hashed table past its few names keeping every
// value, and a pooled object comes back from the pool with nothing named.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/checksum.h"
#include "script/object_base.h"
#include "script/variable_list.h"

namespace {

std::string NameOf(const RValue& key) { return RValue_GetString(&key); }

// Names grouped by bucket, so that a case can pick names that share one.
const std::map<int32_t, std::vector<std::string>>& NamesByBucket()
{
    static const auto byBucket = [] {
        std::map<int32_t, std::vector<std::string>> m;
        for (int i = 0; i < 2000; ++i) {
            std::string name = "n" + std::to_string(i);
            m[static_cast<int32_t>(CRC32_String(name.c_str())) & (VARIABLE_LIST_BUCKETS - 1)].push_back(name);
        }
        return m;
    }();
    return byBucket;
}

// The k-th (k < 4) of names that share one bucket.
std::string Shared(int k)
{
    for (const auto& [bucket, names] : NamesByBucket())
        if (names.size() >= 4)
            return names[static_cast<size_t>(k)];
    return "";
}

struct Step {
    bool add;
    std::string name;
};

// Runs the steps on an object and on a hashed table; both walks must agree,
// and every name left must read its value.
void ExpectSameWalk(const std::vector<Step>& steps)
{
    QVObjectBase* o = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    CVariableList reference;
    std::map<std::string, double> values;
    double next = 1;
    for (const Step& s : steps) {
        if (s.add) {
            *o->AddNamedText(s.name.c_str()) = RValue_Real(next);
            reference.Link(CVariableList::NewNameNode(s.name.c_str()))->value = RValue_Real(next);
            values[s.name] = next++;
        } else {
            RValue* v = o->FindNamed(s.name.c_str());
            ASSERT_NE(v, nullptr) << s.name;
            o->RemoveNamed(v);
            reference.RemoveNode(reference.FindName(s.name.c_str()));
            values.erase(s.name);
        }
        std::vector<std::string> walked, expected;
        o->ForEachNamed([&](const RValue& key, RValue*) { walked.push_back(NameOf(key)); });
        for (VariableIterator it = VariableIterator::Begin(reference); it.current != nullptr; VariableIterator_Next(&it))
            expected.push_back(NameOf(it.current->key));
        ASSERT_EQ(walked, expected) << "after " << (s.add ? "adding " : "removing ") << s.name;
        EXPECT_EQ(o->NamedCount(), reference.count);
    }
    for (const auto& [name, value] : values) {
        RValue* v = o->FindNamed(name.c_str());
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->val, value) << name;
    }
    QVObjectBase_Free(o);
}

std::vector<Step> Adds(int from, int to)
{
    std::vector<Step> steps;
    for (int i = from; i < to; ++i)
        steps.push_back({true, "k" + std::to_string(i)});
    return steps;
}

std::vector<Step> Removes(int from, int to)
{
    std::vector<Step> steps;
    for (int i = from; i < to; ++i)
        steps.push_back({false, "k" + std::to_string(i)});
    return steps;
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(ObjectProperties, ShortTableWalksAsTheHashedTable)
{
    const int max = QVObjectBase::kNamedShortMax;
    struct Case { const char* name; std::vector<Step> steps; };
    const Case cases[] = {
        {"adds", Adds(0, max)},
        {"delete and re-add the oldest, a middle one, the newest",
         Join({Adds(0, 5), {{false, "k0"}, {true, "k0"}, {false, "k2"}, {true, "k2"}, {false, "k4"}, {true, "k4"}}})},
        {"names sharing a bucket, one re-added",
         {{true, Shared(0)}, {true, Shared(1)}, {true, Shared(2)}, {false, Shared(1)}, {true, Shared(3)}, {true, Shared(1)}}},
        {"past the short count, then deletes back to back", Join({Adds(0, max + 3), Removes(0, max + 2), Adds(20, 24)})},
        {"emptied and filled again", Join({Adds(0, 4), Removes(0, 4), Adds(0, max)})},
        {"deletes across every room size", Join({Adds(0, max), Removes(2, max), {{true, "k9"}, {false, "k0"}, {true, "k0"}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameWalk(c.steps);
    }
}

TEST(ObjectProperties, KeysOtherThanNamesAndIdsUseTheHashedTable)
{
    QVObjectBase* o = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    *o->AddNamedText("a") = RValue_Real(1);
    RValue number = RValue_Real(5);
    *o->AddNamed(&number) = RValue_Real(2);
    RValue text = RValue_String("a");
    ASSERT_NE(o->FindNamedValue(&text), nullptr);
    EXPECT_EQ(o->FindNamedValue(&text)->val, 1);
    ASSERT_NE(o->FindNamedValue(&number), nullptr);
    EXPECT_EQ(o->FindNamedValue(&number)->val, 2);
    RValue_Free(&text);

    // An id read from a short table is absent (0), a store makes it.
    QVObjectBase* p = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    *p->AddNamedText("b") = RValue_Real(3);
    RValue out = RValue_Unset();
    EXPECT_TRUE(p->NamedGetId(100004, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.val, 0);
    EXPECT_EQ(p->FindNamedId(100004), nullptr);
    RValue seven = RValue_Real(7);
    p->VariableTable()->SetValue(100004, ARRAY_NO_INDEX, &seven);
    ASSERT_NE(p->FindNamedId(100004), nullptr);
    EXPECT_EQ(p->FindNamedId(100004)->val, 7);
    ASSERT_NE(p->FindNamed("b"), nullptr);
    EXPECT_EQ(p->FindNamed("b")->val, 3);
    QVObjectBase_Free(o);
    QVObjectBase_Free(p);
}

TEST(ObjectProperties, RecycledObjectsStartEmpty)
{
    // Objects that held names in either form, a prototype and internal
    // properties go back to the pool; whoever takes them next finds none.
    QVObjectBase* proto = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    for (int round = 0; round < 50; ++round) {
        std::vector<QVObjectBase*> made;
        for (int i = 0; i < 40; ++i) {
            QVObjectBase* o = QVObjectBase_Alloc(0, VALUE_UNSET, false);
            SCOPED_TRACE(i);
            EXPECT_FALSE(o->HasNamedTable());
            EXPECT_EQ(o->NamedCount(), 0);
            EXPECT_EQ(o->Prototype(), nullptr);
            EXPECT_EQ(o->Internal(INTERNAL_CLASS), nullptr);
            EXPECT_EQ(o->FindNamed("k0"), nullptr);
            int names = (i + round) % (QVObjectBase::kNamedShortMax + 4);
            for (int k = 0; k < names; ++k) {
                RValue s = RValue_String("held");
                RValue_Copy(o->AddNamedText(("k" + std::to_string(k)).c_str()), &s);
                RValue_Free(&s);
            }
            o->SetPrototype(proto);
            *o->InternalSlot(INTERNAL_CLASS) = RValue_Real(1);
            made.push_back(o);
        }
        for (QVObjectBase* o : made)
            QVObjectBase_Free(o);
    }
    QVObjectBase_Free(proto);
}

}  // namespace
