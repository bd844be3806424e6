#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/FragPosition.h"
#include "Tessellation/TessLinear.h"

class CFragQueries;

// One stretch of a toolpath as the assembly and trimming code walks it:
// either one frag, through its queries, or the pass grids of a tessellation
// with one of them current. The arrays and grids are views: the record must
// not outlive the toolpath or the lists it was made over. One thread.
struct SFragRange
{
    SFragRange() = default;
    // Over in-memory passes; no frag.
    SFragRange(const FMsArray& passPoints, std::vector<FGridC> passGrids, std::size_t current)
        : points(passPoints), grids(std::move(passGrids)), gridIndex(current)
    {
    }
    // Over a frag of a toolpath whose points and pass grids are given.
    SFragRange(const CFragQueries& fragQueries, const FMsArray& passPoints,
               std::vector<FGridC> passGrids, std::size_t current)
        : frag(&fragQueries), points(passPoints), grids(std::move(passGrids)), gridIndex(current)
    {
    }

    // The frag's closed flag, or the current grid's.
    bool IsClosed() const;
    // The frag's direction (reversed) flag; a range of grids runs forwards.
    bool Direction() const;
    // On a closed current grid, the pair at which ordered pieces (start, end)
    // wrap round the seam: the last pair that starts before its predecessor
    // ends, pair 0 judged against the last one. -1 on an open grid, and when
    // no pair wraps. The frag's own flag is not asked: the pieces lie on the
    // grid.
    std::int64_t SeamIndex(const std::vector<FragPositionPair>& pairs) const;
    // Where a walk over the range starts: the frag's own start, or the
    // current grid's first segment end.
    FragPosition WalkStart() const;

    const CFragQueries* frag = nullptr;  // null for a range of grids
    FMsArray points;
    std::vector<FGridC> grids;
    std::size_t gridIndex = 0;
};

// Whether a lies before b along the range: by grid order, turned round on a
// reversed frag, except that two positions naming one place on a closed range
// other than its start keep their grid order (the seam rule).
bool FragPositionLess(const SFragRange& range, const FragPosition& a, const FragPosition& b);
// The same rule over one grid of a stretch: closed and reversed are the
// stretch's flags, seamStart the position its walks start from.
bool GridPositionLess(const FMsArray& points, FGridC grid, bool closed, bool reversed,
                      const FragPosition& seamStart, const FragPosition& a, const FragPosition& b);
