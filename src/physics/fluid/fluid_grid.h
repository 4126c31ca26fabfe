// A spatial grid over particle positions: particles sorted by the square
// cell they lie in, so that neighbours closer than a cell size and the
// particles inside a box are found without looking at every particle.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class ParticleGrid {
public:
    /// Files the particles [first, last) by cells of `cellSize` metres.
    void Build(const b2Vec2* positions, int32_t first, int32_t last, float cellSize)
    {
        m_inverse = 1.0f / cellSize;
        m_proxies.clear();
        m_proxies.reserve(static_cast<size_t>(last - first));
        for (int32_t i = first; i < last; ++i)
            m_proxies.push_back(Proxy{KeyAt(positions[i]), i});
        std::sort(m_proxies.begin(), m_proxies.end(),
                  [](const Proxy& a, const Proxy& b) { return a.key < b.key || (a.key == b.key && a.index < b.index); });
    }

    /// Calls visit(a, b, distance) once for each pair closer than `reach`
    /// (reach must not exceed the cell size).
    template <typename Visit>
    void ForEachPair(const b2Vec2* positions, float reach, Visit visit) const
    {
        const float reach2 = reach * reach;
        const size_t n = m_proxies.size();
        auto test = [&](int32_t a, int32_t b) {
            b2Vec2 d = positions[b] - positions[a];
            float d2 = b2Dot(d, d);
            if (d2 < reach2)
                visit(std::min(a, b), std::max(a, b), std::sqrt(d2));
        };
        for (size_t k = 0; k < n; ++k) {
            const Proxy& p = m_proxies[k];
            int64_t cx = CellX(p.key), cy = CellY(p.key);
            // Same row: this cell after p, and the cell to the right.
            uint64_t rightEnd = Key(cx + 1, cy);
            for (size_t j = k + 1; j < n && m_proxies[j].key <= rightEnd; ++j)
                test(p.index, m_proxies[j].index);
            // Next row: three cells below.
            uint64_t lo = Key(cx - 1, cy + 1), hi = Key(cx + 1, cy + 1);
            auto it = std::lower_bound(m_proxies.begin(), m_proxies.end(), lo,
                                       [](const Proxy& q, uint64_t key) { return q.key < key; });
            for (; it != m_proxies.end() && it->key <= hi; ++it)
                test(p.index, it->index);
        }
    }

    /// Calls visit(index) for every particle whose cell meets the box.
    template <typename Visit>
    void ForEachInBox(b2Vec2 lower, b2Vec2 upper, Visit visit) const
    {
        if (m_proxies.empty())
            return;
        int64_t x0 = Cell(lower.x), x1 = Cell(upper.x), y0 = Cell(lower.y), y1 = Cell(upper.y);
        y0 = std::max(y0, CellY(m_proxies.front().key));
        y1 = std::min(y1, CellY(m_proxies.back().key));
        for (int64_t y = y0; y <= y1; ++y) {
            auto it = std::lower_bound(m_proxies.begin(), m_proxies.end(), Key(x0, y),
                                       [](const Proxy& q, uint64_t key) { return q.key < key; });
            uint64_t end = Key(x1, y);
            for (; it != m_proxies.end() && it->key <= end; ++it)
                visit(it->index);
        }
    }

private:
    struct Proxy {
        uint64_t key;
        int32_t index;
    };
    static constexpr int64_t kBias = int64_t(1) << 30;

    int64_t Cell(float v) const
    {
        float c = std::floor(v * m_inverse);
        // Far-away or invalid positions share the outermost cells.
        if (!(c > -static_cast<float>(kBias - 2)))
            return -(kBias - 2);
        if (!(c < static_cast<float>(kBias - 2)))
            return kBias - 2;
        return static_cast<int64_t>(c);
    }
    static uint64_t Key(int64_t x, int64_t y)
    {
        return (static_cast<uint64_t>(y + kBias) << 32) | static_cast<uint64_t>(x + kBias);
    }
    static int64_t CellX(uint64_t key) { return static_cast<int64_t>(key & 0xFFFFFFFFu) - kBias; }
    static int64_t CellY(uint64_t key) { return static_cast<int64_t>(key >> 32) - kBias; }
    uint64_t KeyAt(b2Vec2 p) const { return Key(Cell(p.x), Cell(p.y)); }

    float m_inverse = 1.0f;
    std::vector<Proxy> m_proxies;
};
