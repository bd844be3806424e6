#include "Machining/Drilling/DrillingPointIndex.h"

#include <cmath>

namespace {
// Cells of coordinates past this index share the last cell: points so far out
// are still told apart by their distance, only no longer by their cell.
constexpr double kLastCell = 4.0e18;

std::int64_t CellIndex(double coordinate)
{
    const double index = std::floor(coordinate / CDrillingPointIndex::kCellSize);
    if (index >= kLastCell)
        return static_cast<std::int64_t>(kLastCell);
    if (index <= -kLastCell)
        return -static_cast<std::int64_t>(kLastCell);
    return static_cast<std::int64_t>(index);
}

double SquaredDistance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

std::size_t CDrillingPointIndex::SCellHash::operator()(const SCell& cell) const
{
    std::uint64_t h = static_cast<std::uint64_t>(cell.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(cell.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(cell.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

CDrillingPointIndex::SCell CDrillingPointIndex::CellOf(const Cxyz<double>& point)
{
    return {CellIndex(point.x), CellIndex(point.y), CellIndex(point.z)};
}

bool CDrillingPointIndex::Contains(const Cxyz<double>& point) const
{
    const SCell centre = CellOf(point);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const auto found = m_cells.find({centre.x + dx, centre.y + dy, centre.z + dz});
                if (found == m_cells.end())
                    continue;
                for (const Cxyz<double>& other : found->second)
                    if (SquaredDistance(other, point) < kSamePointSquared)
                        return true;
            }
    return false;
}

void CDrillingPointIndex::Add(const Cxyz<double>& point)
{
    m_cells[CellOf(point)].push_back(point);
}
