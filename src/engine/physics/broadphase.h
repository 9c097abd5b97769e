#pragma once
// Broad phase: a uniform grid of cubic cells over world space, kept from step
// to step.
//
// - Each proxy (one per collider) is listed in every cell its box touches. A
//   proxy that keeps to the same cells only updates its box; one that changes
//   cells leaves stale entries behind, which queries skip and cells drop once
//   they pile up.
// - Very large proxies (a ground plane, a long track) are not put in cells;
//   every query tests them directly.
// - Each proxy is of one kind (kStill: colliders without a body, kMoving:
//   colliders on a body), kept apart in every cell, so a moving collider can
//   ask for the still ones near it without walking past the other movers.
// - A query reports each proxy of the asked kinds whose box overlaps the
//   query box once.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics/shapes.h"

namespace sr::physics {

class Grid {
public:
    enum Kind : uint8_t { kStill = 0, kMoving = 1 };
    static constexpr int kStillMask = 1 << kStill, kMovingMask = 1 << kMoving,
                         kAnyMask = kStillMask | kMovingMask;

    explicit Grid(float cellSize = 2.0f);

    uint32_t Add(const Aabb& box, Kind kind = kStill);
    void Move(uint32_t id, const Aabb& box);
    // Moves the proxy to the other kind's lists (and to `box`).
    void SetKind(uint32_t id, Kind kind, const Aabb& box);
    Kind kind(uint32_t id) const { return Kind(proxies_[id].kind); }
    void Remove(uint32_t id);
    const Aabb& box(uint32_t id) const { return proxies_[id].box; }
    size_t size() const { return count_; }
    float cellSize() const { return cellSize_; }

    // Calls fn(id) for every proxy of a kind in `kinds` whose box overlaps
    // `query`; fn must not change the grid.
    template <class F>
    void Query(const Aabb& query, int kinds, F&& fn);

private:
    struct Range {
        int lo[3], hi[3];
        bool operator==(const Range&) const = default;
        int64_t cells() const {
            return int64_t(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
        }
    };
    struct Proxy {
        Aabb box;
        Range range{};
        Aabb region;  // the world space its cells cover
        uint32_t gen = 0;
        int32_t largeIndex = -1;  // position in large_[kind], or -1 when in cells
        uint8_t kind = kStill;
        bool used = false;
    };
    struct Entry {
        uint32_t id, gen;
    };
    struct Cell {
        uint64_t key = 0;
        std::vector<Entry> entries[2];  // by kind
        uint32_t stale[2] = {0, 0};
    };

    static constexpr int64_t kLargeProxyCells = 64;
    static constexpr int64_t kLargeQueryCells = 512;

    Range RangeOf(const Aabb& box) const;
    static uint64_t Key(int x, int y, int z);
    Cell* FindCell(uint64_t key);
    Cell& CellFor(uint64_t key);
    void Insert(uint32_t id);
    void Withdraw(uint32_t id);
    bool Live(const Entry& e) const { return proxies_[e.id].used && proxies_[e.id].gen == e.gen; }

    float cellSize_, invCellSize_;
    std::vector<Proxy> proxies_;
    std::vector<uint32_t> freeIds_;
    std::vector<uint32_t> large_[2];
    std::vector<Cell> cells_;
    std::vector<int32_t> table_;  // open addressing: index into cells_, -1 empty
    std::vector<uint32_t> stamp_;
    uint32_t queryStamp_ = 0;
    size_t count_ = 0;
};

template <class F>
void Grid::Query(const Aabb& query, int kinds, F&& fn) {
    if (++queryStamp_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        queryStamp_ = 1;
    }
    Range r = RangeOf(query);
    if (r.cells() > kLargeQueryCells) {
        for (uint32_t id = 0; id < proxies_.size(); ++id)
            if (proxies_[id].used && (kinds >> proxies_[id].kind & 1) &&
                proxies_[id].box.Overlaps(query))
                fn(id);
        return;
    }
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
                Cell* cell = FindCell(Key(x, y, z));
                if (!cell) continue;
                for (int k = 0; k < 2; ++k) {
                    if (!(kinds >> k & 1)) continue;
                    for (const Entry& e : cell->entries[k]) {
                        if (!Live(e) || stamp_[e.id] == queryStamp_) continue;
                        stamp_[e.id] = queryStamp_;
                        if (proxies_[e.id].box.Overlaps(query)) fn(e.id);
                    }
                }
            }
    for (int k = 0; k < 2; ++k)
        if (kinds >> k & 1)
            for (uint32_t id : large_[k])
                if (proxies_[id].box.Overlaps(query)) fn(id);
}

}  // namespace sr::physics
