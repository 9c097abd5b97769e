// Uniform grid broad phase (see broadphase.h for the contract).

#include "engine/physics/broadphase.h"

namespace sr::physics {

namespace {
// Turns boxes into ranges of integer cells and finds each cell's entry lists through an
// open-addressed hash table. Add, SetKind and a Move that changes cells end in Insert; the latter
// two call Withdraw first, while the proxy still holds its old range and kind. Withdraw raises the
// proxy's generation, which kills its old entries at once, and leaves sweeping them to crowded
// cells. Cells are made on demand and stay, so the indices in table_ remain valid.
constexpr int kCoordLimit = (1 << 20) - 1;

int CellCoord(float v, float inv) {
    float c = v * inv;
    c = c > -float(kCoordLimit) ? c : -float(kCoordLimit);  // also catches NaN
    c = c < float(kCoordLimit) ? c : float(kCoordLimit);
    int i = int(c);
    // The cast rounds toward zero, so negative fractions need one less: -0.5 casts to 0 and
    // becomes -1, while -2.0 stays -2.
    return i - int(c < float(i));  // floor, without the library call
}

// Folds high bits into the low ones, since the table mask keeps only low bits. Without it, cells
// that differ only in x or y would start at the same slot.
uint64_t Mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return k;
}
}  // namespace

Grid::Grid(float cellSize) : cellSize_(cellSize), invCellSize_(1.0f / cellSize) {
    // The size must stay a power of two, because size - 1 serves as the mask.
    table_.assign(256, -1);
}

Grid::Range Grid::RangeOf(const Aabb& box) const {
    Range r;
    for (int i = 0; i < 3; ++i) {
        r.lo[i] = CellCoord(box.min[i], invCellSize_);
        r.hi[i] = CellCoord(box.max[i], invCellSize_);
        // An inverted box still gets one cell per axis, so the cell count stays positive.
        if (r.hi[i] < r.lo[i]) r.hi[i] = r.lo[i];
    }
    return r;
}

uint64_t Grid::Key(int x, int y, int z) {
    // The bias makes clamped coordinates positive, from 1 to 2097151, which fits 21 bits; distinct
    // cells therefore get distinct keys.
    auto u = [](int v) { return uint64_t(v + (1 << 20)) & 0x1fffff; };
    return (u(x) << 42) | (u(y) << 21) | u(z);
}

// The probe ends at an empty slot, which exists because CellFor keeps the table at most half full.
Grid::Cell* Grid::FindCell(uint64_t key) {
    size_t mask = table_.size() - 1;
    for (size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
        int32_t c = table_[i];
        if (c < 0) return nullptr;
        if (cells_[c].key == key) return &cells_[c];
    }
}

// The reference holds only until the next new cell, which may reallocate cells_.
Grid::Cell& Grid::CellFor(uint64_t key) {
    if (Cell* c = FindCell(key)) return *c;
    // With 256 slots, the 129th cell doubles the table. The mask changes, so each cell must be
    // placed again.
    if ((cells_.size() + 1) * 2 > table_.size()) {
        table_.assign(table_.size() * 2, -1);
        size_t mask = table_.size() - 1;
        for (size_t c = 0; c < cells_.size(); ++c) {
            size_t i = Mix(cells_[c].key) & mask;
            while (table_[i] >= 0) i = (i + 1) & mask;
            table_[i] = int32_t(c);
        }
    }
    size_t mask = table_.size() - 1;
    size_t i = Mix(key) & mask;
    while (table_[i] >= 0) i = (i + 1) & mask;
    table_[i] = int32_t(cells_.size());
    cells_.push_back({key, {}, {0, 0}});
    return cells_.back();
}

void Grid::Insert(uint32_t id) {
    Proxy& p = proxies_[id];
    p.range = RangeOf(p.box);
    for (int i = 0; i < 3; ++i) {
        p.region.min[i] = float(p.range.lo[i]) * cellSize_;
        // The last cell counts in full: cells 0 to 1 of size 2 cover 0 to 4. A box reaching 4
        // touches cell 2, hence the strict test in Move.
        p.region.max[i] = float(p.range.hi[i] + 1) * cellSize_;
    }
    if (p.range.cells() > kLargeProxyCells) {
        p.largeIndex = int32_t(large_[p.kind].size());
        large_[p.kind].push_back(id);
        return;
    }
    const Range& r = p.range;
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z)
                CellFor(Key(x, y, z)).entries[p.kind].push_back({id, p.gen});
}

void Grid::Withdraw(uint32_t id) {
    Proxy& p = proxies_[id];
    if (p.largeIndex >= 0) {
        std::vector<uint32_t>& large = large_[p.kind];
        uint32_t last = large.back();
        large[p.largeIndex] = last;
        // When the proxy is itself the last one, this writes its own index, so the reset to -1
        // must come after.
        proxies_[last].largeIndex = p.largeIndex;
        large.pop_back();
        p.largeIndex = -1;
        ++p.gen;
        return;
    }
    ++p.gen;  // the proxy's entries in its old cells are stale from here on
    const Range& r = p.range;
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
                Cell* cell = FindCell(Key(x, y, z));
                if (!cell) continue;
                std::vector<Entry>& entries = cell->entries[p.kind];
                uint32_t& stale = cell->stale[p.kind];
                // Sweeping waits until over half the entries are stale: a list of 20 is swept at
                // the 11th.
                if (++stale > 8 && stale * 2 > entries.size()) {
                    std::erase_if(entries, [this](const Entry& e) { return !Live(e); });
                    stale = 0;
                }
            }
}

uint32_t Grid::Add(const Aabb& box, Kind kind) {
    uint32_t id;
    if (!freeIds_.empty()) {
        id = freeIds_.back();
        freeIds_.pop_back();
    } else {
        id = uint32_t(proxies_.size());
        proxies_.emplace_back();
        stamp_.push_back(0);
    }
    // A reused proxy keeps its generation, so entries left by the id's former owner stay dead.
    Proxy& p = proxies_[id];
    p.used = true;
    p.box = box;
    p.largeIndex = -1;
    p.kind = kind;
    ++count_;
    Insert(id);
    return id;
}

void Grid::Move(uint32_t id, const Aabb& box) {
    Proxy& p = proxies_[id];
    p.box = box;
    // Still inside the cells it is listed in: nothing to change. (It may be
    // listed in a cell more than it needs after shrinking; queries test boxes.)
    if (p.largeIndex < 0 && box.min.x >= p.region.min.x && box.min.y >= p.region.min.y &&
        box.min.z >= p.region.min.z && box.max.x < p.region.max.x && box.max.y < p.region.max.y &&
        box.max.z < p.region.max.z)
        return;
    Range r = RangeOf(box);
    if (r == p.range) return;
    Withdraw(id);
    Insert(id);
}

void Grid::SetKind(uint32_t id, Kind kind, const Aabb& box) {
    // Must run before the kind changes, or it would look in the wrong lists.
    Withdraw(id);
    proxies_[id].kind = kind;
    proxies_[id].box = box;
    Insert(id);
}

void Grid::Remove(uint32_t id) {
    Withdraw(id);
    proxies_[id].used = false;
    freeIds_.push_back(id);
    --count_;
}

}  // namespace sr::physics
