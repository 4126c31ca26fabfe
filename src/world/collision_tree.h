// RTree: a spatial index of instance bounding boxes (integer rectangles,
// at most 6 and at least 2 entries per node, quadratic split), with box and
// segment searches. Nodes come from a pool in blocks of 1024. Nodes know
// their parent and the tree knows where each entry lives, so an entry is
// removed by its handle, walking up from its leaf.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;

struct RTreeRect {
    int32_t minx = 0, miny = 0, maxx = 0, maxy = 0;
};

/// Visitor of a search: (entry data, context); false ends the whole search.
typedef bool (*TRTreeVisitor)(CInstance* data, void* context);

class RTree {
public:
    static constexpr int32_t kMaxEntries = 6;
    static constexpr int32_t kMinEntries = 2;
    static constexpr int32_t kBlockNodes = 1024;

    RTree();
    ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    /// Inserts a leaf entry; returns its handle, valid until the entry is removed.
    uint32_t Insert(const RTreeRect& rect, CInstance* data);
    /// Removes the entry holding data, searching under rect; with retry a miss
    /// is searched again under the root's cover. True when removed.
    bool RemoveData(const RTreeRect& rect, CInstance* data, bool retry);
    /// Removes the entry of this handle, leaving the tree as RemoveData
    /// would; false (nothing done) unless the handle is an entry holding data.
    bool RemoveEntry(uint32_t handle, CInstance* data);
    /// Visits every entry overlapping the box; returns how many were met.
    int32_t QueryBox(const RTreeRect& box, TRTreeVisitor visit, void* context) const;
    /// Visits every entry whose rectangle, its maximum edges moved out by
    /// `widen`, the segment meets.
    int32_t QuerySegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TRTreeVisitor visit, void* context,
                         int32_t widen = 0) const;
    /// Number of leaf entries (tests).
    int32_t Count() const;
    /// Levels above the leaves (tests).
    int32_t Height() const;
    /// Checks the structure: covers contain their children, counts within
    /// bounds, leaves all at level 0 (tests).
    bool Validate() const;
    /// The whole tree, depth first in index order: per node its level and
    /// count, then per branch its rectangle and, in leaves, its data (tests).
    void Shape(std::vector<intptr_t>* out) const;

    static bool Overlap(const RTreeRect& a, const RTreeRect& b)
    {
        return a.minx <= b.maxx && b.minx <= a.maxx && a.miny <= b.maxy && b.miny <= a.maxy;
    }

private:
    struct Node;
    struct Branch {
        RTreeRect rect;
        union {
            Node* child = nullptr;  // internal nodes
            CInstance* data;        // leaves
        };
        uint32_t entry = 0;  // leaves: the entry's handle
    };
    union Link {
        Node* child = nullptr;  // internal nodes
        CInstance* data;        // leaves
    };
    // A node's rectangles come first and apart from the rest, edge by edge
    // (all minimum x, then all minimum y, ...) so that a search compares four
    // at once: it reads them all but the links only of those it meets (three
    // cache lines).
    struct alignas(64) Node {
        int32_t minx[kMaxEntries] = {}, miny[kMaxEntries] = {}, maxx[kMaxEntries] = {}, maxy[kMaxEntries] = {};
        int32_t count = 0;
        int32_t level = -1;
        Link link[kMaxEntries];
        uint32_t entry[kMaxEntries] = {};  // leaves: the entries' handles
        union {
            Node* parent = nullptr;  // in the tree
            Node* nextFree;          // in the pool
        };
        int32_t indexInParent = -1;
        RTreeRect Rect(int32_t i) const { return {minx[i], miny[i], maxx[i], maxy[i]}; }
        void SetRect(int32_t i, const RTreeRect& r)
        {
            minx[i] = r.minx;
            miny[i] = r.miny;
            maxx[i] = r.maxx;
            maxy[i] = r.maxy;
        }
        Branch Get(int32_t i) const
        {
            Branch b;
            b.rect = Rect(i);
            b.child = link[i].child;
            b.entry = entry[i];
            return b;
        }
    };

    Node* TakeNode();
    void ReturnNode(Node* node);
    static RTreeRect Cover(const Node* node);
    static RTreeRect Combine(const RTreeRect& a, const RTreeRect& b);
    static float Area(const RTreeRect& r);
    bool InsertRect(const Branch& branch, Node* node, Node** newNode, int32_t level);
    bool InsertAtLevel(const Branch& branch, int32_t level);
    static uint32_t OverlapMask(const Node* node, const RTreeRect& box);
    static int32_t PickBranch(const RTreeRect& rect, const Node* node);
    bool AddBranch(const Branch& branch, Node* node, Node** newNode);
    void SplitNode(Node* node, const Branch& branch, Node** newNode);
    void Place(Node* node, int32_t index, const Branch& branch);
    void DisconnectBranch(Node* node, int32_t index);
    bool RemoveRect(const RTreeRect& rect, CInstance* data, Node* node, std::vector<Node*>* reinsert);
    bool Remove(const RTreeRect& rect, CInstance* data);
    void FinishRemoval();
    int32_t Search(const Node* node, const RTreeRect& box, TRTreeVisitor visit, void* context, bool* stop) const;
    int32_t SearchSegment(const Node* node, double ox, double oy, double dx, double dy, int32_t widen, TRTreeVisitor visit,
                          void* context, bool* stop) const;
    int32_t CountNode(const Node* node) const;
    bool ValidateNode(const Node* node, const RTreeRect* cover) const;
    void ShapeNode(const Node* node, std::vector<intptr_t>* out) const;

    std::vector<std::unique_ptr<Node[]>> m_blocks;
    int32_t m_usedInLast = kBlockNodes;
    Node* m_free = nullptr;
    Node* m_root = nullptr;
    struct Location {
        Node* leaf = nullptr;  // null while the handle is free
        int32_t index = 0;
    };
    std::vector<Location> m_entries;  // by handle
    std::vector<uint32_t> m_freeEntries;
    std::vector<Node*> m_reinsert;  // nodes left underfull by a removal
    uint64_t m_version = 0;  // counts changes: a search notices those its visitor makes
};
