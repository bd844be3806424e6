/*
 * Grows a box by the segments a grid describes over a point array. The grid is read in order, an
 * arc taking its centre entry together with the end vertex after it, and a flag carried from
 * segment to segment tells whether the next start is already in the box.
 */
#include "Machining/Toolpath/FragGridBounds.h"

#include <optional>

#include "Geometry/FloatBox.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"

namespace {
// Move flags (bits 28 and up) of a move that is not drawn.
constexpr std::uint64_t kNoDrawFlags = 4;

// The flags must match exactly: 0x40000000 shifts down to 4 and is not drawn, while 0x50000000
// gives 5 and is.
bool IsNoDrawMove(const CGridVal& code)
{
    return (code.code >> 28) == kNoDrawFlags;
}
}  // namespace

void ExtendBoxByFragGrid(FloatBox& box, const FMsArray& points, FGridC& grid, bool includeAll)
{
    const std::uint64_t n = grid.count;
    if (n <= 1)
        return;
    const std::uint64_t pointCount = points.PointCount();
    // A code naming no point of the array bounds nothing.
    const auto pointAt = [&](std::uint64_t position) -> std::optional<Cxyz<double>> {
        const std::uint64_t index = GetGridPoint(grid, position).PointIndex();
        if (index >= pointCount)
            return std::nullopt;
        const Cxyz<float> p = points.Point(index);
        return Cxyz<double>{p.x, p.y, p.z};
    };
    // True while the vertex before the current segment is already in the box. A skipped segment
    // clears it, so the next drawn one adds its own start.
    bool startIncluded = false;
    for (std::uint64_t i = 1; i < n; ++i) {
        const CGridVal code = GetGridPoint(grid, i);
        if (code.IsArcCentre()) {
            // A data entry that ends the grid has no segment to bound.
            if (i + 1 >= n)
                break;
            const std::optional<Cxyz<double>> start = pointAt(i - 1);
            const std::optional<Cxyz<double>> centre = pointAt(i);
            const int nibble = code.Kind();
            // Moves on to the end vertex, so the loop does not read it again as a straight move: a
            // centre at 3 uses entries 2, 3 and 4, and the loop resumes at 5.
            ++i;
            const std::optional<Cxyz<double>> end = pointAt(i);
            // The no-draw flag is read from the end vertex, not from the centre entry.
            if ((!includeAll && IsNoDrawMove(GetGridPoint(grid, i))) || !start || !centre || !end) {
                startIncluded = false;
                continue;
            }
            if (nibble == 4 || nibble == 5)
                ExtendBoxByHelixArc(box, nibble == 4, *start, *centre, *end, startIncluded);
            else
                ExtendBoxByVerticalArc(box, nibble == 6, *start, *centre, *end, startIncluded);
            startIncluded = true;
            continue;
        }
        const std::optional<Cxyz<double>> from = pointAt(i - 1);
        const std::optional<Cxyz<double>> to = pointAt(i);
        // The start must be known, either from the previous segment or from the array.
        if ((includeAll || !IsNoDrawMove(code)) && to && (startIncluded || from)) {
            const auto toFloat = [](const Cxyz<double>& p) {
                return Cxyz<float>{static_cast<float>(p.x), static_cast<float>(p.y),
                                   static_cast<float>(p.z)};
            };
            if (!startIncluded)
                box.Extend(toFloat(*from));
            box.Extend(toFloat(*to));
            startIncluded = true;
        } else {
            startIncluded = false;
        }
    }
}
