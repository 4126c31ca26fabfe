// Peer programs of compare_frames.sh: the same per-frame work in plain C++.
//   inst N F    N records, each frame a += 1; b = a * 2; c = a + b
//   brute N F   N moving 16 x 16 boxes, each frame every pair tested
//   place N F   the same boxes, each frame every box scans the others in
//               order up to the first that overlaps it (place_meeting)
//   grid N F    the same boxes, each frame binned in a grid and only
//               boxes sharing a cell tested
//   tree N F    the same boxes in the program's own collision tree (built
//               with src/world/collision_tree.cpp): each frame every box's
//               entry removed and inserted again, then every box searched,
//               as the tree option's collision phase does
// Each prints a checksum so the work cannot be left out.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "world/collision_tree.h"

namespace {

struct Box {
    int x, y;
};

std::vector<Box> Boxes(int n)
{
    const int side = static_cast<int>(std::sqrt(n) * 40);
    std::vector<Box> boxes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        boxes[static_cast<size_t>(i)] = {static_cast<int>(std::fmod(i * 7919.0, side)),
                                         static_cast<int>(std::fmod(i * 104729.0, side))};
    return boxes;
}

bool Overlap(const Box& a, const Box& b) { return a.x < b.x + 16 && b.x < a.x + 16 && a.y < b.y + 16 && b.y < a.y + 16; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const int n = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    long long check = 0;
    if (std::strcmp(argv[1], "inst") == 0) {
        struct Rec {
            double a = 0, b = 0, c = 0;
        };
        std::vector<Rec> recs(static_cast<size_t>(n));
        for (int f = 0; f < frames; ++f)
            for (Rec& r : recs) {
                r.a += 1;
                r.b = r.a * 2;
                r.c = r.a + r.b;
            }
        check = static_cast<long long>(recs[0].c);
    } else if (std::strcmp(argv[1], "brute") == 0) {
        std::vector<Box> boxes = Boxes(n);
        for (int f = 0; f < frames; ++f) {
            for (Box& b : boxes)
                ++b.x;
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    check += Overlap(boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>(j)]);
        }
    } else if (std::strcmp(argv[1], "place") == 0) {
        std::vector<Box> boxes = Boxes(n);
        for (int f = 0; f < frames; ++f) {
            for (Box& b : boxes)
                ++b.x;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (j != i && Overlap(boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>(j)])) {
                        ++check;
                        break;
                    }
        }
    } else if (std::strcmp(argv[1], "tree") == 0) {
        std::vector<Box> boxes = Boxes(n);
        RTree tree;
        std::vector<uint32_t> handle(static_cast<size_t>(n));
        auto rect = [](const Box& b) { return RTreeRect{b.x, b.y, b.x + 15, b.y + 15}; };
        auto data = [](int i) { return reinterpret_cast<CInstance*>(static_cast<intptr_t>(i + 1)); };
        for (int i = 0; i < n; ++i)
            handle[static_cast<size_t>(i)] = tree.Insert(rect(boxes[static_cast<size_t>(i)]), data(i));
        struct Search {
            intptr_t self;
            long long* check;
        };
        for (int f = 0; f < frames; ++f) {
            for (int i = 0; i < n; ++i) {
                Box& b = boxes[static_cast<size_t>(i)];
                ++b.x;
                tree.RemoveEntry(handle[static_cast<size_t>(i)], data(i));
                handle[static_cast<size_t>(i)] = tree.Insert(rect(b), data(i));
            }
            // Each pair once: from the side of its lower-numbered box.
            for (int i = 0; i < n; ++i) {
                Search s{i + 1, &check};
                tree.QueryBox(rect(boxes[static_cast<size_t>(i)]), [](CInstance* d, void* c) {
                    auto* s = static_cast<Search*>(c);
                    if (reinterpret_cast<intptr_t>(d) > s->self)
                        ++*s->check;
                    return true;
                }, &s);
            }
        }
    } else {
        std::vector<Box> boxes = Boxes(n);
        // Cells wrap around: boxes that overlap share a cell whatever the
        // distance travelled, and the grid's size does not grow with it.
        const int cell = 32, cols = static_cast<int>(std::sqrt(n) * 40) / cell + 2;
        std::vector<std::vector<int>> cells;
        for (int f = 0; f < frames; ++f) {
            for (Box& b : boxes)
                ++b.x;
            cells.assign(static_cast<size_t>(cols * cols), {});
            for (int i = 0; i < n; ++i) {
                const Box& b = boxes[static_cast<size_t>(i)];
                for (int cy = b.y / cell; cy <= (b.y + 15) / cell; ++cy)
                    for (int cx = b.x / cell; cx <= (b.x + 15) / cell; ++cx)
                        cells[static_cast<size_t>(cy % cols * cols + cx % cols)].push_back(i);
            }
            for (const std::vector<int>& c : cells)
                for (size_t i = 0; i < c.size(); ++i)
                    for (size_t j = i + 1; j < c.size(); ++j)
                        check += Overlap(boxes[static_cast<size_t>(c[i])], boxes[static_cast<size_t>(c[j])]);
        }
    }
    std::printf("%lld\n", check);
    return 0;
}
