// The collision tree against a plain reference implementation of the same algorithm (least
// enlargement, quadratic split, removal from the root with reinsertion of
// underfull nodes, searches in index order): after thousands of random
// inserts, moves, unchanged-box updates and removals both trees have the same
// shape, rectangle for rectangle, and every search meets the same entries in
// the same order. The collision events' order follows from this.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "world/collision_tree.h"

namespace {

// Because whole shapes are compared, the details count as much as the results: the order of
// branches in a node, the way ties are broken and the rounding of areas to float. Changing one of
// them here alone makes the two trees drift apart, even if searches still find the right set of
// entries.
class ReferenceTree {
public:
    // kMin is both the count below which a node is dissolved on removal and the smallest group a
    // split may leave.
    static constexpr int kMax = 6, kMin = 2;

    ReferenceTree() { m_root = Make(0); }

    void Insert(const RTreeRect& rect, CInstance* data)
    {
        Branch b{rect, nullptr, data};
        InsertAt(b, 0);
    }

    // The data pointer identifies the entry, while the rectangle only steers the descent past
    // covers it does not overlap. Callers therefore pass the rectangle the entry was inserted
    // with; another one could miss the right leaf and return false.
    bool Remove(const RTreeRect& rect, CInstance* data)
    {
        std::vector<Node*> queue;
        if (!RemoveFrom(rect, data, m_root, &queue))
            return false;
        for (Node* node : queue) {
            // Branches go back in at the level of the node they came from, so a subtree hangs at
            // its old height and all leaves stay equally deep. The node is given back only after
            // this loop: Make could otherwise hand it out and clear its count while its branches
            // are still being read.
            for (int i = 0; i < node->count; ++i)
                InsertAt(node->branch[i], node->level);
            m_free.push_back(node);
        }
        // An inner root with one branch adds a level without dividing anything, so its child takes
        // over. This runs after the reinsertions, which may have given the root more branches.
        if (m_root->level > 0 && m_root->count == 1) {
            m_free.push_back(m_root);
            m_root = m_root->branch[0].child;
        }
        return true;
    }

    void Search(const RTreeRect& box, std::vector<CInstance*>* out) const { SearchIn(m_root, box, out); }

    /// A search whose visitor may change the tree: each rectangle is read when
    /// the search reaches it. False when the visitor ended the search.
    template <typename Visit>
    bool SearchChanging(const RTreeRect& box, Visit visit)
    {
        return SearchChangingIn(m_root, box, visit);
    }

    void Shape(std::vector<intptr_t>* out) const
    {
        out->clear();
        ShapeOf(m_root, out);
    }

private:
    struct Node;
    // At level 0 data is set and child is null; above it child is set and data is null.
    struct Branch {
        RTreeRect rect;
        Node* child;
        CInstance* data;
    };
    struct Node {
        // Levels count up from the leaves at 0, so a new root does not renumber the nodes below
        // it.
        int level = 0;
        int count = 0;
        Branch branch[kMax];
    };

    // Nodes given back are taken again last in, first out.
    Node* Make(int level)
    {
        Node* node;
        if (!m_free.empty()) {
            node = m_free.back();
            m_free.pop_back();
        } else {
            // Each node is allocated by itself, so the raw pointers held in branches stay valid
            // when the vector grows.
            m_nodes.push_back(std::make_unique<Node>());
            node = m_nodes.back().get();
        }
        // A reused node still has its old branches in the array; a count of 0 is what hides them.
        node->count = 0;
        node->level = level;
        return node;
    }

    template <typename Visit>
    bool SearchChangingIn(Node* node, const RTreeRect& box, Visit& visit)
    {
        // The level is read once, but the count and the rectangles afresh at each step. An entry
        // the visitor appends to this node is thus still reached, while one that Drop moves into a
        // slot already passed is not.
        const int level = node->level;
        for (int i = 0; i < node->count; ++i) {
            if (!RTree::Overlap(box, node->branch[i].rect))
                continue;
            if (level == 0 ? !visit(node->branch[i].data) : !SearchChangingIn(node->branch[i].child, box, visit))
                return false;
        }
        return true;
    }

    static RTreeRect Join(const RTreeRect& a, const RTreeRect& b)
    {
        return {std::min(a.minx, b.minx), std::min(a.miny, b.miny), std::max(a.maxx, b.maxx), std::max(a.maxy, b.maxy)};
    }
    // Sides are exact differences (boxes may span more than half the integer
    // range), each rounded to float, the product rounded to float.
    static float AreaOf(const RTreeRect& r)
    {
        // Widening comes before the subtraction: minx -1000000000 and maxx 2000000000 give a side
        // of 3000000000, too large for a signed 32-bit integer.
        return static_cast<float>(static_cast<int64_t>(r.maxx) - r.minx) *
               static_cast<float>(static_cast<int64_t>(r.maxy) - r.miny);
    }
    // The node must have at least one branch, since the first rectangle is read without a look at
    // the count.
    static RTreeRect CoverOf(const Node* node)
    {
        RTreeRect r = node->branch[0].rect;
        for (int i = 1; i < node->count; ++i)
            r = Join(r, node->branch[i].rect);
        return r;
    }

    // True when the node split; *made is then the new sibling.
    bool Add(const Branch& b, Node* node, Node** made)
    {
        if (node->count < kMax) {
            node->branch[node->count++] = b;
            return false;
        }
        // Only a full node gets here and writes through made. The new root in InsertAt can pass
        // null because it receives just two branches.
        Split(node, b, made);
        return true;
    }

    // Descends to a node of the wanted level, adds the branch there and repairs the covers on the
    // way back up. A true result tells the caller that its child split and that *made still needs
    // a place.
    bool InsertIn(const Branch& b, Node* node, Node** made, int level)
    {
        if (node->level == level)
            return Add(b, node, made);
        int best = 0;
        float bestGrowth = 0, bestArea = 0;
        for (int i = 0; i < node->count; ++i) {
            float area = AreaOf(node->branch[i].rect);
            float growth = AreaOf(Join(b.rect, node->branch[i].rect)) - area;
            // Least growth wins, then the smaller area, then the lower index, as both comparisons
            // are strict. Growing from 100 to 120 and from 50 to 70 both cost 20, so the second
            // branch is taken.
            if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
                best = i;
                bestGrowth = growth;
                bestArea = area;
            }
        }
        Node* sibling = nullptr;
        if (!InsertIn(b, node->branch[best].child, &sibling, level)) {
            // Without a split the child has only gained the new rectangle, so joining it to the
            // old cover is enough.
            node->branch[best].rect = Join(b.rect, node->branch[best].rect);
            return false;
        }
        // A split moved some entries out of the child, so its cover may have shrunk and is
        // computed again from what is left. The sibling then joins this node, which can split in
        // turn and pass the work further up.
        node->branch[best].rect = CoverOf(node->branch[best].child);
        return Add(Branch{CoverOf(sibling), sibling, nullptr}, node, made);
    }

    void InsertAt(const Branch& b, int level)
    {
        Node* sibling = nullptr;
        if (!InsertIn(b, m_root, &sibling, level))
            return;
        // A split that reaches the root is the one way the tree gets taller. The old root goes in
        // first and its sibling second, which fixes the order in which searches visit them.
        Node* root = Make(m_root->level + 1);
        Add(Branch{CoverOf(m_root), m_root, nullptr}, root, nullptr);
        Add(Branch{CoverOf(sibling), sibling, nullptr}, root, nullptr);
        m_root = root;
    }

    // Divides the six branches and the extra one between this node and a new sibling. The two
    // entries that fit together worst start the groups, and the others join one at a time.
    void Split(Node* node, const Branch& extra, Node** made)
    {
        const int total = kMax + 1;
        Branch all[total];
        std::copy(node->branch, node->branch + kMax, all);
        all[kMax] = extra;
        RTreeRect whole = all[0].rect;
        for (int i = 1; i < total; ++i)
            whole = Join(whole, all[i].rect);
        // The starting value is meant to lie below any waste. For very large areas the -1 is lost
        // in float rounding, and if no pair then exceeds it, seeds keeps its initial 0 and 1.
        float worst = -AreaOf(whole) - 1;
        int seeds[2] = {0, 1};
        for (int i = 0; i < total - 1; ++i)
            for (int j = i + 1; j < total; ++j) {
                // Waste is the area a common cover adds beyond the two boxes. Two 10 by 10 boxes
                // at x 0 and x 20 have a cover of 300, so the waste is 300 - 100 - 100 = 100. On
                // equal waste the earlier pair stays.
                float waste = AreaOf(Join(all[i].rect, all[j].rect)) - AreaOf(all[i].rect) - AreaOf(all[j].rect);
                if (waste > worst) {
                    worst = waste;
                    seeds[0] = i;
                    seeds[1] = j;
                }
            }
        int group[total];
        std::fill(group, group + total, -1);
        int count[2] = {0, 0};
        RTreeRect cover[2];
        auto put = [&](int i, int g) {
            group[i] = g;
            cover[g] = count[g] == 0 ? all[i].rect : Join(all[i].rect, cover[g]);
            ++count[g];
        };
        put(seeds[0], 0);
        put(seeds[1], 1);
        // With 7 entries and a minimum of 2 the limit is 5: once a group holds 5, the rest must go
        // to the other group for it to reach the minimum.
        const int limit = total - kMin;
        while (count[0] + count[1] < total && count[0] < limit && count[1] < limit) {
            float biggest = -1;
            int chosen = -1, chosenGroup = 0;
            for (int i = 0; i < total; ++i) {
                if (group[i] != -1)
                    continue;
                float g0 = AreaOf(Join(all[i].rect, cover[0])) - AreaOf(cover[0]);
                float g1 = AreaOf(Join(all[i].rect, cover[1])) - AreaOf(cover[1]);
                // The entry with the strongest preference is placed next. Growths of 30 for group
                // 0 and 10 for group 1 give -20, so group 1 is preferred with strength 20. Equal
                // growths prefer group 0.
                float diff = g1 - g0;
                int prefer = diff < 0 ? 1 : 0;
                diff = std::abs(diff);
                // Between equally strong entries, a later one replaces the choice only if its
                // preferred group has fewer members at present.
                if (diff > biggest || (diff == biggest && chosen >= 0 && count[prefer] < count[chosenGroup])) {
                    biggest = diff;
                    chosen = i;
                    chosenGroup = prefer;
                }
            }
            put(chosen, chosenGroup);
        }
        // Entries are left over only when a group has reached the limit, and they go to the other
        // one.
        for (int i = 0; i < total; ++i)
            if (group[i] == -1)
                put(i, count[0] >= limit ? 1 : 0);
        Node* other = Make(node->level);
        node->count = 0;
        // Entries are dealt out by index, not in the order they were placed, because this sequence
        // becomes the search order. They come from the copy in all, so overwriting the node's own
        // branches does no harm.
        for (int i = 0; i < total; ++i) {
            Node* target = group[i] == 0 ? node : other;
            target->branch[target->count++] = all[i];
        }
        *made = other;
    }

    // The last branch fills the gap, so a removal changes the order of the branches that remain,
    // and with it the order of later searches.
    static void Drop(Node* node, int i)
    {
        node->branch[i] = node->branch[node->count - 1];
        --node->count;
    }

    bool RemoveFrom(const RTreeRect& rect, CInstance* data, Node* node, std::vector<Node*>* queue)
    {
        for (int i = 0; i < node->count; ++i) {
            if (node->level == 0) {
                if (node->branch[i].data != data)
                    continue;
                Drop(node, i);
                return true;
            }
            if (!RTree::Overlap(rect, node->branch[i].rect))
                continue;
            Node* child = node->branch[i].child;
            // Covers may overlap, so a miss below one child does not end the removal; the next
            // overlapping branch is tried.
            if (!RemoveFrom(rect, data, child, queue))
                continue;
            if (child->count >= kMin) {
                node->branch[i].rect = CoverOf(child);
            } else {
                // The underfull child leaves its parent here and its branches wait in the queue.
                // Deeper nodes are queued first, as the recursion returns from the bottom. The
                // parent may fall below the minimum too and is then judged by its own caller; the
                // root has none and is exempt.
                queue->push_back(child);
                Drop(node, i);
            }
            return true;
        }
        return false;
    }

    static void SearchIn(const Node* node, const RTreeRect& box, std::vector<CInstance*>* out)
    {
        for (int i = 0; i < node->count; ++i) {
            if (!RTree::Overlap(box, node->branch[i].rect))
                continue;
            if (node->level == 0)
                out->push_back(node->branch[i].data);
            else
                SearchIn(node->branch[i].child, box, out);
        }
    }

    // Writes the tree in preorder. Level and count come before the branches, so two different
    // trees cannot produce the same sequence.
    static void ShapeOf(const Node* node, std::vector<intptr_t>* out)
    {
        out->insert(out->end(), {node->level, node->count});
        for (int i = 0; i < node->count; ++i) {
            const RTreeRect& r = node->branch[i].rect;
            out->insert(out->end(), {r.minx, r.miny, r.maxx, r.maxy});
            if (node->level > 0)
                ShapeOf(node->branch[i].child, out);
            else
                out->push_back(reinterpret_cast<intptr_t>(node->branch[i].data));
        }
    }

    std::vector<std::unique_ptr<Node>> m_nodes;  // every node ever made, freed with the tree
    std::vector<Node*> m_free;
    Node* m_root;
};

CInstance* ShapeData(intptr_t k) { return reinterpret_cast<CInstance*>(k * 16 + 16); }

// Returning true lets the search go on, so the list receives each entry it meets.
bool ShapeCollect(CInstance* data, void* context)
{
    static_cast<std::vector<CInstance*>*>(context)->push_back(data);
    return true;
}

struct ShapeCase {
    const char* name;
    int32_t extent;  // entries lie in [-extent, extent]: small means crowded, overlapping covers
    int32_t size;    // largest entry side
    int32_t moveStep;  // 0: moves go anywhere; else by at most this much, as game objects move
};

TEST(CollisionTreeShape, MatchesTheReferenceThroughRandomInsertsMovesAndRemovals)
{
    const ShapeCase cases[] = {
        {"crowded", 60, 30, 0},
        {"sparse", 2000, 12, 0},
        {"small steps", 400, 10, 3},
        {"points and lines", 300, 0, 4},
        {"huge boxes", 1000000000, 1000000000, 0},  // joined sides beyond the 32-bit signed range
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(977 + c.extent);
        std::uniform_int_distribution<int32_t> pos(-c.extent, c.extent), side(0, c.size), step(-c.moveStep, c.moveStep);
        RTree tree;
        ReferenceTree reference;
        std::vector<RTreeRect> rects;
        std::vector<uint32_t> handles;
        std::vector<bool> present;
        auto randomRect = [&]() {
            int32_t x = pos(rng), y = pos(rng);
            return RTreeRect{x, y, x + side(rng), y + side(rng)};
        };
        std::vector<intptr_t> shape, expectedShape;
        std::vector<CInstance*> met, expectedMet;
        for (int round = 0; round < 6000; ++round) {
            // Values 0 to 2 add a new entry until there are 1500. The others pick an existing one:
            // up to 6 moves it, 7 and 8 take it out and put the same box back, and 9 removes it.
            // Past the cap, 0 to 2 count as moves.
            const int op = static_cast<int>(rng() % 10);
            if ((op < 3 && rects.size() < 1500) || rects.empty()) {
                rects.push_back(randomRect());
                present.push_back(true);
                CInstance* data = ShapeData(static_cast<intptr_t>(rects.size() - 1));
                handles.push_back(tree.Insert(rects.back(), data));
                reference.Insert(rects.back(), data);
            } else {
                const size_t k = rng() % rects.size();
                CInstance* data = ShapeData(static_cast<intptr_t>(k));
                // An entry removed earlier returns under its old index and pointer with a new box.
                // The continue skips this round's shape and search comparisons.
                if (!present[k]) {
                    rects[k] = randomRect();
                    present[k] = true;
                    handles[k] = tree.Insert(rects[k], data);
                    reference.Insert(rects[k], data);
                    continue;
                }
                // The reference needs the rectangle it has stored, so the removal comes before
                // rects[k] changes. The tree under test goes by handle instead, and each insertion
                // hands out a new one to keep.
                ASSERT_TRUE(reference.Remove(rects[k], data));
                ASSERT_TRUE(tree.RemoveEntry(handles[k], data)) << "round " << round;
                if (op < 9) {  // a move, or a box update that left the box as it was
                    if (op < 7 && c.moveStep == 0) {
                        rects[k] = randomRect();
                    } else if (op < 7) {
                        const int32_t dx = step(rng), dy = step(rng);
                        rects[k] = {rects[k].minx + dx, rects[k].miny + dy, rects[k].maxx + dx, rects[k].maxy + dy};
                    }
                    handles[k] = tree.Insert(rects[k], data);
                    reference.Insert(rects[k], data);
                } else {
                    present[k] = false;
                }
            }
            if (round % 20 == 0) {
                tree.Shape(&shape);
                reference.Shape(&expectedShape);
                ASSERT_EQ(shape, expectedShape) << "round " << round;
            }
            const RTreeRect box = randomRect();
            met.clear();
            expectedMet.clear();
            const int32_t count = tree.QueryBox(box, ShapeCollect, &met);
            reference.Search(box, &expectedMet);
            ASSERT_EQ(met, expectedMet) << "round " << round;
            ASSERT_EQ(count, static_cast<int32_t>(met.size()));
        }
        EXPECT_TRUE(tree.Validate());
        // Guards the test itself: a lower tree would hardly exercise splits and reinsertions above
        // the leaves.
        EXPECT_GE(tree.Height(), 3);
    }
}

// Every second visit moves some entry (now and then one the search has still
// to reach, or out of a node it is in); the 150th visit ends the search.
struct ShapeChanges {
    std::mt19937 rng;
    std::vector<RTreeRect> rects;
    std::vector<CInstance*> met;
    // Applies the move to the one tree this object belongs to. The old box is passed along because
    // the reference finds entries by rectangle.
    std::function<void(size_t, const RTreeRect&, const RTreeRect&)> move;

    bool Visit(CInstance* data)
    {
        met.push_back(data);
        if (met.size() % 2 == 0) {
            // Both visitors start from the same seed and draw only here, so they make the same
            // changes as long as the searches meet entries in step. A first difference in order
            // also makes the later draws diverge.
            const size_t k = rng() % rects.size();
            const RTreeRect old = rects[k];
            std::uniform_int_distribution<int32_t> p(-150, 150), s(0, 25);
            const int32_t x = p(rng), y = p(rng);
            rects[k] = {x, y, x + s(rng), y + s(rng)};
            move(k, old, rects[k]);
        }
        return met.size() < 150;
    }
};

// A visitor may change the tree it is searching (an instance's box computed
// on demand moves its entry). The search then goes on as one reading every
// rectangle when it reaches it: the same entries in the same order as the
// reference, whose visitor makes the same changes.
TEST(CollisionTreeShape, SearchesWhoseVisitorChangesTheTreeMatchTheReference)
{
    std::mt19937 rng(5150);
    std::uniform_int_distribution<int32_t> pos(-150, 150), side(0, 25);
    auto randomRect = [&](std::mt19937& r) {
        int32_t x = pos(r), y = pos(r);
        return RTreeRect{x, y, x + side(r), y + side(r)};
    };
    const size_t n = 400;
    std::vector<RTreeRect> rects;
    for (size_t k = 0; k < n; ++k)
        rects.push_back(randomRect(rng));
    for (int query = 0; query < 60; ++query) {
        // The trees are built anew for each query, and the visitors move copies of rects, so
        // changes from one search do not carry over to the next.
        RTree tree;
        ReferenceTree reference;
        std::vector<uint32_t> handles;
        for (size_t k = 0; k < n; ++k) {
            handles.push_back(tree.Insert(rects[k], ShapeData(static_cast<intptr_t>(k))));
            reference.Insert(rects[k], ShapeData(static_cast<intptr_t>(k)));
        }
        RTreeRect box = randomRect(rng);
        // The wider box lets a search meet many entries and so triggers many moves while it runs.
        box.maxx += 120;
        box.maxy += 120;
        const uint32_t seed = static_cast<uint32_t>(rng());
        ShapeChanges a{std::mt19937(seed), rects, {}, {}}, b{std::mt19937(seed), rects, {}, {}};
        a.move = [&](size_t k, const RTreeRect&, const RTreeRect& now) {
            CInstance* moved = ShapeData(static_cast<intptr_t>(k));
            EXPECT_TRUE(tree.RemoveEntry(handles[k], moved));
            handles[k] = tree.Insert(now, moved);
        };
        b.move = [&](size_t k, const RTreeRect& old, const RTreeRect& now) {
            CInstance* moved = ShapeData(static_cast<intptr_t>(k));
            EXPECT_TRUE(reference.Remove(old, moved));
            reference.Insert(now, moved);
        };
        // The lambda captures nothing, so it can serve as a plain function pointer; the visitor
        // object travels through the context argument.
        tree.QueryBox(box, [](CInstance* data, void* c) { return static_cast<ShapeChanges*>(c)->Visit(data); }, &a);
        reference.SearchChanging(box, [&](CInstance* data) { return b.Visit(data); });
        ASSERT_EQ(a.met, b.met) << "query " << query;
        // The shapes are compared as well, since a wrong change in a part of the tree the search
        // had already left would not show in the entries met.
        std::vector<intptr_t> shape, expectedShape;
        tree.Shape(&shape);
        reference.Shape(&expectedShape);
        ASSERT_EQ(shape, expectedShape) << "query " << query;
    }
}

}  // namespace
