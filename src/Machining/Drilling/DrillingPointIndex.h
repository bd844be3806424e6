#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Core/Cxyz.h"

// The points of the drilling data made so far, filed in cubic cells of the
// nearness distance (1e-6 mm), so that the test "is a point within squared
// distance 1e-12 of one already made" reads the 27 cells around the point
// instead of every item: the same answer as comparing with each in turn.
// A plain value; one thread.
class CDrillingPointIndex
{
public:
    static constexpr double kCellSize = 1e-6;           // mm
    static constexpr double kSamePointSquared = 1e-12;  // mm^2

    // True when a point of the index is nearer than the nearness distance.
    bool Contains(const Cxyz<double>& point) const;
    void Add(const Cxyz<double>& point);
    void Clear() { m_cells.clear(); }

private:
    struct SCell
    {
        std::int64_t x, y, z;
        friend bool operator==(const SCell&, const SCell&) = default;
    };
    struct SCellHash
    {
        std::size_t operator()(const SCell& cell) const;
    };
    static SCell CellOf(const Cxyz<double>& point);

    std::unordered_map<SCell, std::vector<Cxyz<double>>, SCellHash> m_cells;
};
