// RTree insertion (least enlargement, quadratic split), removal with
// reinsertion of underfull nodes, and the box and segment searches.
#include "world/collision_tree.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cstring>

RTree::RTree()
{
    m_root = TakeNode();
    m_root->level = 0;
}

RTree::~RTree() = default;

RTree::Node* RTree::TakeNode()
{
    Node* node;
    if (m_free != nullptr) {
        node = m_free;
        m_free = node->nextFree;
    } else {
        if (m_usedInLast == kBlockNodes) {
            m_blocks.push_back(std::make_unique<Node[]>(kBlockNodes));
            m_usedInLast = 0;
        }
        node = &m_blocks.back()[m_usedInLast++];
    }
    node->count = 0;
    node->level = -1;
    node->parent = nullptr;
    node->indexInParent = -1;
    return node;
}

void RTree::ReturnNode(Node* node)
{
    node->nextFree = m_free;
    m_free = node;
}

inline RTreeRect RTree::Combine(const RTreeRect& a, const RTreeRect& b)
{
    return {std::min(a.minx, b.minx), std::min(a.miny, b.miny), std::max(a.maxx, b.maxx), std::max(a.maxy, b.maxy)};
}

// Each side (maximum minus minimum, never negative) is the exact difference
// rounded to float, taken unsigned so that huge boxes do not overflow; the
// product rounded to float.
inline float RTree::Area(const RTreeRect& r)
{
    const uint32_t w = static_cast<uint32_t>(r.maxx) - static_cast<uint32_t>(r.minx);
    const uint32_t h = static_cast<uint32_t>(r.maxy) - static_cast<uint32_t>(r.miny);
    return static_cast<float>(w) * static_cast<float>(h);
}

inline RTreeRect RTree::Cover(const Node* node)
{
    RTreeRect r = node->Rect(0);
    for (int32_t i = 1; i < node->count; ++i)
        r = Combine(r, node->Rect(i));
    return r;
}

// Every branch is stored through here, so children know their parent and
// the tree where each entry lives.
inline void RTree::Place(Node* node, int32_t index, const Branch& branch)
{
    node->SetRect(index, branch.rect);
    node->link[index].child = branch.child;
    node->entry[index] = branch.entry;
    if (node->level > 0) {
        branch.child->parent = node;
        branch.child->indexInParent = index;
    } else {
        m_entries[branch.entry] = {node, index};
    }
}

// ---- Insertion -------------------------------------------------------------------

// The branch whose rectangle grows least to take the new one, the smaller
// on equal growth, the first on equal both. Growths and areas are never
// negative, so their bits order as the numbers do: one integer key per
// branch, growth above area, and the first least key wins.
int32_t RTree::PickBranch(const RTreeRect& rect, const Node* node)
{
    int32_t best = 0;
    uint64_t bestKey = UINT64_MAX;
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeRect r = node->Rect(i);
        const float area = Area(r);
        const uint64_t key = static_cast<uint64_t>(std::bit_cast<uint32_t>(Area(Combine(rect, r)) - area)) << 32 |
                             std::bit_cast<uint32_t>(area);
        // Selected by masks rather than a jump: which branch wins is not
        // predictable.
        const int32_t wins = -static_cast<int32_t>(key < bestKey);
        best ^= (best ^ i) & wins;
        bestKey = std::min(key, bestKey);
    }
    return best;
}

bool RTree::AddBranch(const Branch& branch, Node* node, Node** newNode)
{
    if (node->count < kMaxEntries) {
        Place(node, node->count++, branch);
        return false;
    }
    SplitNode(node, branch, newNode);
    return true;
}

bool RTree::InsertRect(const Branch& branch, Node* node, Node** newNode, int32_t level)
{
    if (node->level > level) {
        // The next node is one of the children: all are fetched while the
        // choice is worked out.
        for (int32_t k = 0; k < node->count; ++k) {
            __builtin_prefetch(node->link[k].child);
            __builtin_prefetch(reinterpret_cast<const char*>(node->link[k].child) + 64);
        }
        Node* other = nullptr;
        int32_t i = PickBranch(branch.rect, node);
        if (!InsertRect(branch, node->link[i].child, &other, level)) {
            node->SetRect(i, Combine(branch.rect, node->Rect(i)));
            return false;
        }
        node->SetRect(i, Cover(node->link[i].child));
        Branch up;
        up.child = other;
        up.rect = Cover(other);
        return AddBranch(up, node, newNode);
    }
    return AddBranch(branch, node, newNode);
}

bool RTree::InsertAtLevel(const Branch& branch, int32_t level)
{
    Node* split = nullptr;
    if (!InsertRect(branch, m_root, &split, level))
        return false;
    Node* root = TakeNode();
    root->level = m_root->level + 1;
    Branch a, b;
    a.rect = Cover(m_root);
    a.child = m_root;
    b.rect = Cover(split);
    b.child = split;
    AddBranch(a, root, nullptr);
    AddBranch(b, root, nullptr);
    m_root = root;
    root->parent = nullptr;
    return true;
}

uint32_t RTree::Insert(const RTreeRect& rect, CInstance* data)
{
    ++m_version;
    Branch branch;
    branch.rect = rect;
    branch.data = data;
    if (m_freeEntries.empty()) {
        branch.entry = static_cast<uint32_t>(m_entries.size());
        m_entries.emplace_back();
    } else {
        branch.entry = m_freeEntries.back();
        m_freeEntries.pop_back();
    }
    InsertAtLevel(branch, 0);
    return branch.entry;
}

void RTree::SplitNode(Node* node, const Branch& extra, Node** newNode)
{
    constexpr int32_t kTotal = kMaxEntries + 1;
    Branch buffer[kTotal];
    for (int32_t i = 0; i < kMaxEntries; ++i)
        buffer[i] = node->Get(i);
    buffer[kMaxEntries] = extra;
    RTreeRect all = buffer[0].rect;
    for (int32_t i = 1; i < kTotal; ++i)
        all = Combine(all, buffer[i].rect);
    const float allArea = Area(all);

    int32_t group[kTotal];
    std::fill(group, group + kTotal, -1);
    int32_t count[2] = {0, 0};
    RTreeRect cover[2];
    float area[2] = {0, 0};
    auto assign = [&](int32_t i, int32_t g) {
        group[i] = g;
        cover[g] = count[g] == 0 ? buffer[i].rect : Combine(buffer[i].rect, cover[g]);
        area[g] = Area(cover[g]);
        ++count[g];
    };

    // Seeds: the pair that would waste the most area together.
    float areas[kTotal];
    for (int32_t i = 0; i < kTotal; ++i)
        areas[i] = Area(buffer[i].rect);
    float worst = -allArea - 1;
    int32_t seed0 = 0, seed1 = 1;
    for (int32_t i = 0; i < kTotal - 1; ++i)
        for (int32_t j = i + 1; j < kTotal; ++j) {
            float waste = Area(Combine(buffer[i].rect, buffer[j].rect)) - areas[i] - areas[j];
            if (waste > worst) {
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
        }
    assign(seed0, 0);
    assign(seed1, 1);
    // How much each unassigned branch would grow each group: worked out again
    // only for the group that took the last branch.
    float growth[2][kTotal];
    auto grow = [&](int32_t g) {
        for (int32_t i = 0; i < kTotal; ++i)
            if (group[i] == -1)
                growth[g][i] = Area(Combine(buffer[i].rect, cover[g])) - area[g];
    };
    grow(0);
    grow(1);

    const int32_t limit = kTotal - kMinEntries;
    while (count[0] + count[1] < kTotal && count[0] < limit && count[1] < limit) {
        float biggest = -1;
        int32_t chosen = -1, chosenGroup = 0;
        for (int32_t i = 0; i < kTotal; ++i) {
            if (group[i] != -1)
                continue;
            float diff = growth[1][i] - growth[0][i];
            int32_t prefer = 0;
            if (diff < 0) {
                prefer = 1;
                diff = -diff;
            }
            if (diff > biggest || (diff == biggest && chosen >= 0 && count[prefer] < count[chosenGroup])) {
                biggest = diff;
                chosen = i;
                chosenGroup = prefer;
            }
        }
        assign(chosen, chosenGroup);
        grow(chosenGroup);
    }
    if (count[0] + count[1] < kTotal) {
        int32_t g = count[0] >= limit ? 1 : 0;
        for (int32_t i = 0; i < kTotal; ++i)
            if (group[i] == -1)
                assign(i, g);
    }

    Node* other = TakeNode();
    other->level = node->level;
    node->count = 0;
    for (int32_t i = 0; i < kTotal; ++i) {
        Node* target = group[i] == 0 ? node : other;
        Place(target, target->count++, buffer[i]);
    }
    *newNode = other;
}

// ---- Removal ----------------------------------------------------------------------

void RTree::DisconnectBranch(Node* node, int32_t index)
{
    if (node->level == 0) {
        const uint32_t entry = node->entry[index];
        m_entries[entry].leaf = nullptr;
        m_freeEntries.push_back(entry);
    }
    if (index != node->count - 1)
        Place(node, index, node->Get(node->count - 1));
    --node->count;
}

bool RTree::RemoveRect(const RTreeRect& rect, CInstance* data, Node* node, std::vector<Node*>* reinsert)
{
    if (node->level > 0) {
        for (int32_t i = 0; i < node->count; ++i) {
            if (!Overlap(rect, node->Rect(i)))
                continue;
            Node* child = node->link[i].child;
            if (!RemoveRect(rect, data, child, reinsert))
                continue;
            if (child->count >= kMinEntries) {
                node->SetRect(i, Cover(child));
            } else {
                reinsert->push_back(child);
                DisconnectBranch(node, i);
            }
            return true;
        }
        return false;
    }
    for (int32_t i = 0; i < node->count; ++i)
        if (node->link[i].data == data) {
            DisconnectBranch(node, i);
            return true;
        }
    return false;
}

// Reinserts the branches of the nodes a removal left underfull, then
// replaces a root left with a single branch by its child.
void RTree::FinishRemoval()
{
    for (size_t k = 0; k < m_reinsert.size(); ++k) {
        Node* node = m_reinsert[k];
        for (int32_t i = 0; i < node->count; ++i)
            InsertAtLevel(node->Get(i), node->level);
        ReturnNode(node);
    }
    m_reinsert.clear();
    if (m_root->level > 0 && m_root->count == 1) {
        Node* old = m_root;
        m_root = old->link[0].child;
        m_root->parent = nullptr;
        m_root->indexInParent = -1;
        ReturnNode(old);
    }
}

bool RTree::Remove(const RTreeRect& rect, CInstance* data)
{
    ++m_version;
    m_reinsert.clear();
    if (!RemoveRect(rect, data, m_root, &m_reinsert))
        return false;
    FinishRemoval();
    return true;
}

// The same removal as the search from the root, which meets the one entry
// holding the data through the same branches: each node on the way up gets
// its cover, or when underfull is queued (leaf first) and disconnected.
bool RTree::RemoveEntry(uint32_t handle, CInstance* data)
{
    if (handle >= m_entries.size() || m_entries[handle].leaf == nullptr)
        return false;
    Node* node = m_entries[handle].leaf;
    const int32_t index = m_entries[handle].index;
    if (node->link[index].data != data)
        return false;
    ++m_version;
    m_reinsert.clear();
    DisconnectBranch(node, index);
    while (node != m_root) {
        Node* parent = node->parent;
        const int32_t i = node->indexInParent;
        if (node->count >= kMinEntries) {
            parent->SetRect(i, Cover(node));
        } else {
            m_reinsert.push_back(node);
            DisconnectBranch(parent, i);
        }
        node = parent;
    }
    FinishRemoval();
    return true;
}

bool RTree::RemoveData(const RTreeRect& rect, CInstance* data, bool retry)
{
    if (Remove(rect, data))
        return true;
    if (!retry || m_root->count == 0)
        return false;
    return Remove(Cover(m_root), data);
}

// ---- Searches -------------------------------------------------------------------------

// Which of the node's branches overlap the box, one bit per index; without
// branches, so that a search pays no mispredicted jump per rectangle.
inline uint32_t RTree::OverlapMask(const Node* node, const RTreeRect& box)
{
    // Apart when the rectangle's minimum edges lie beyond the box's maximum
    // ones, or the box's minimum edges beyond its maximum ones: branches 0-3
    // side by side, then 2-5 (of which 4 and 5 count).
    typedef int32_t Lanes __attribute__((vector_size(16)));
    auto load = [](const int32_t* at) {
        Lanes v;
        std::memcpy(&v, at, sizeof v);
        return v;
    };
    auto same = [](int32_t v) { return Lanes{v, v, v, v}; };
    const Lanes bminx = same(box.minx), bminy = same(box.miny), bmaxx = same(box.maxx), bmaxy = same(box.maxy);
    auto meets = [&](int32_t from) {
        const Lanes apart = (load(node->minx + from) > bmaxx) | (load(node->miny + from) > bmaxy) |
                            (bminx > load(node->maxx + from)) | (bminy > load(node->maxy + from));
        const Lanes bits = ~apart & Lanes{1, 2, 4, 8};
        return static_cast<uint32_t>(bits[0] | bits[1] | bits[2] | bits[3]);
    };
    static_assert(kMaxEntries == 6, "two groups of four lanes cover the branches");
    const uint32_t mask = meets(0) | (meets(2) & 12u) << 2;
    return mask & ((1u << node->count) - 1);
}

int32_t RTree::Search(const Node* node, const RTreeRect& box, TRTreeVisitor visit, void* context, bool* stop) const
{
    int32_t found = 0;
    const int32_t count = node->count;
    if (node->level > 0) {
        for (int32_t i = 0; i < count && !*stop; ++i)
            if (Overlap(box, node->Rect(i)))
                found += Search(node->link[i].child, box, visit, context, stop);
        return found;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!Overlap(box, node->Rect(i)))
            continue;
        ++found;
        if (visit != nullptr && !visit(node->link[i].data, context)) {
            *stop = true;
            break;
        }
    }
    return found;
}

// Depth first in index order without recursion: each level keeps the bits of
// the branches still to enter, and the children to enter are fetched into
// the cache while the first is searched. A visitor may change the tree (a
// box computed on demand is reinserted); the levels' bits are then read
// again from the nodes, so that the search goes on exactly as a recursive
// one reading each rectangle when it reaches it. A level deeper than the
// stack (only a tree changed beyond recognition) is searched recursively.
int32_t RTree::QueryBox(const RTreeRect& box, TRTreeVisitor visit, void* context) const
{
    struct Level {
        const Node* node;
        uint32_t todo;  // branches still to enter
        int32_t next;   // the index after the last one entered
        bool leaf;
    };
    constexpr int32_t kDepth = 48;
    Level stack[kDepth];
    int32_t depth = 0, found = 0;
    auto enter = [&](const Node* node) {
        const uint32_t todo = OverlapMask(node, box);
        const bool leaf = node->level <= 0;
        if (!leaf)
            for (uint32_t m = todo; m != 0; m &= m - 1) {
                const Node* child = node->link[__builtin_ctz(m)].child;
                __builtin_prefetch(child);
                __builtin_prefetch(reinterpret_cast<const char*>(child) + 64);
                __builtin_prefetch(reinterpret_cast<const char*>(child) + 128);
            }
        stack[depth++] = {node, todo, 0, leaf};
    };
    enter(m_root);
    uint64_t version = m_version;
    while (depth > 0) {
        Level& at = stack[depth - 1];
        if (at.todo == 0) {
            --depth;
            continue;
        }
        const int32_t i = __builtin_ctz(at.todo);
        at.todo &= at.todo - 1;
        at.next = i + 1;
        if (!at.leaf) {
            const Node* child = at.node->link[i].child;
            if (depth < kDepth) {
                enter(child);
                continue;
            }
            bool stop = false;
            found += Search(child, box, visit, context, &stop);
            if (stop)
                return found;
        } else {
            ++found;
            if (visit == nullptr)
                continue;
            if (!visit(at.node->link[i].data, context))
                return found;
        }
        if (m_version != version) {
            version = m_version;
            for (int32_t k = 0; k < depth; ++k)
                stack[k].todo = OverlapMask(stack[k].node, box) & (~0u << stack[k].next);
        }
    }
    return found;
}

namespace {

// Slab test of the segment o + t d, t in [0, 1], against a closed rectangle.
bool SegmentMeets(const RTreeRect& r, double ox, double oy, double dx, double dy, int32_t widen)
{
    double t0 = 0, t1 = FLT_MAX;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ox - r.minx, static_cast<double>(r.maxx) + widen - ox, oy - r.miny,
                         static_cast<double>(r.maxy) + widen - oy};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        double v = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, v);
        else
            t1 = std::min(t1, v);
    }
    return !(t0 > t1 || t0 > 1);
}

}  // namespace

int32_t RTree::SearchSegment(const Node* node, double ox, double oy, double dx, double dy, int32_t widen,
                             TRTreeVisitor visit, void* context, bool* stop) const
{
    int32_t found = 0;
    for (int32_t i = 0; i < node->count && !*stop; ++i) {
        if (!SegmentMeets(node->Rect(i), ox, oy, dx, dy, widen))
            continue;
        if (node->level > 0) {
            found += SearchSegment(node->link[i].child, ox, oy, dx, dy, widen, visit, context, stop);
        } else {
            ++found;
            if (visit != nullptr && !visit(node->link[i].data, context))
                *stop = true;
        }
    }
    return found;
}

int32_t RTree::QuerySegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TRTreeVisitor visit, void* context,
                            int32_t widen) const
{
    bool stop = false;
    return SearchSegment(m_root, x1, y1, static_cast<double>(x2) - x1, static_cast<double>(y2) - y1, widen, visit, context,
                         &stop);
}

// ---- Diagnostics ---------------------------------------------------------------------

int32_t RTree::CountNode(const Node* node) const
{
    if (node->level == 0)
        return node->count;
    int32_t n = 0;
    for (int32_t i = 0; i < node->count; ++i)
        n += CountNode(node->link[i].child);
    return n;
}

int32_t RTree::Count() const { return CountNode(m_root); }
int32_t RTree::Height() const { return m_root->level; }

bool RTree::ValidateNode(const Node* node, const RTreeRect* cover) const
{
    if (node->count < 0 || node->count > kMaxEntries)
        return false;
    if (node != m_root && node->count < kMinEntries)
        return false;
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeRect r = node->Rect(i);
        if (cover != nullptr && (r.minx < cover->minx || r.miny < cover->miny || r.maxx > cover->maxx || r.maxy > cover->maxy))
            return false;
        if (node->level > 0) {
            const Node* child = node->link[i].child;
            if (child == nullptr || child->level != node->level - 1 || !ValidateNode(child, &r))
                return false;
        }
    }
    return true;
}

bool RTree::Validate() const { return ValidateNode(m_root, nullptr); }

void RTree::ShapeNode(const Node* node, std::vector<intptr_t>* out) const
{
    out->insert(out->end(), {node->level, node->count});
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeRect r = node->Rect(i);
        out->insert(out->end(), {r.minx, r.miny, r.maxx, r.maxy});
        if (node->level > 0)
            ShapeNode(node->link[i].child, out);
        else
            out->push_back(reinterpret_cast<intptr_t>(node->link[i].data));
    }
}

void RTree::Shape(std::vector<intptr_t>* out) const
{
    out->clear();
    ShapeNode(m_root, out);
}
