/*
 * Gives a toolpath algorithm one stretch of a pass to walk, measure and search, whether it comes
 * from the database or from arrays in memory. Each constructor settles the point and vector
 * arrays, the grids, the current grid index, the two ends and the length. After that m_frag is the
 * switch: when it is set, walks and queries go through the database evaluator, otherwise through
 * the held grid. In-memory construction ends in InitInMemory, which needs the arrays and grids
 * filled first because it already walks them to get the length.
 */
#include "Machining/Toolpath/FragView.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/FragRange.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {

Cxyz<double> PointAtGridPosition(const FMsArray& points, FGridC grid, std::uint64_t position)
{
    const Cxyz<float> p = points.Point(GetGridPoint(grid, position).PointIndex());
    return {p.x, p.y, p.z};
}
}  // namespace

CFragView::CFragView(CEntityDatabase& database, CEntityKey fragKey)
{
    Quaternion identity = IdentityOrientation();
    m_frag.Assign(CreateEvaluator(database, fragKey, identity, 0));
    const CToolpathFrag& frag = m_frag->GetFrag();
    // The array and grid views taken below point into this toolpath, so the reference stays a
    // member for as long as the view lives.
    m_toolpath.Acquire(&database, frag.toolpathKey);
    // A frag naming a pass its toolpath lacks is a broken record.
    if (frag.passIndex >= m_toolpath->passes.size())
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    m_points = FMsArray(m_toolpath->points);
    // Boundaries of the older linear kinds carry no vectors.
    if (const auto* withAxes = dynamic_cast<const CTessToolpath*>(&*m_toolpath))
        m_vectors = FMsArray(withAxes->toolAxes);
    // All passes are taken, not just the frag's own, so that passIndex can serve as the grid index
    // unchanged.
    for (const GridC& grid : m_toolpath->passes)
        m_grids.emplace_back(grid);
    m_gridIndex = frag.passIndex;
    m_start = m_frag->GetFragStartPosition();
    m_end = m_frag->GetFragEndPosition();
    m_length = m_frag->GetCachedFragLength();
}

CFragView::CFragView(const FMsArray& points, const FMsArray& vectors, const FGridC* grids,
                     std::size_t gridCount, std::size_t gridIndex)
    : m_points(points), m_vectors(vectors), m_grids(grids, grids + gridCount)
{
    InitInMemory(gridIndex, nullptr, nullptr);
}

CFragView::CFragView(const FMsArray& points, const FMsArray& vectors,
                     const std::vector<TGridC>& grids, std::size_t gridIndex)
    : m_points(points), m_vectors(vectors), m_grids(grids.begin(), grids.end())
{
    InitInMemory(gridIndex, nullptr, nullptr);
}

CFragView::CFragView(const FMsArray& points, const FMsArray& vectors,
                     const std::vector<TGridC>& grids, const FragPosition& start,
                     const FragPosition& end, std::size_t gridIndex)
    : m_points(points), m_vectors(vectors), m_grids(grids.begin(), grids.end())
{
    InitInMemory(gridIndex, &start, &end);
}

void CFragView::InitInMemory(std::size_t gridIndex, const FragPosition* start,
                             const FragPosition* end)
{
    // Reading a grid that is not there, or a position of an empty one, would
    // read outside the caller's data.
    if (gridIndex >= m_grids.size() || m_grids[gridIndex].count == 0)
        ThrowSourceLocationException(kMsgBadInputData);
    m_gridIndex = gridIndex;
    FGridC grid = m_grids[gridIndex];
    if (start != nullptr) {
        m_start = *start;
        m_end = *end;
    } else {
        const std::uint64_t last = grid.count - 1;
        // A position is named by the segment end it leads to, so the walk starts at index 1, or at
        // 2 when index 1 is an arc centre. A line pass of 5 positions gives first 1 and last 4; a
        // pass of start, centre and end gives 2 and 2.
        std::uint64_t first = 1;
        if (grid.count > 1 && GetGridPoint(grid, 1).IsArcCentre())
            first = 2;
        // A pass of one position is a stretch of no length at that point.
        if (first > last)
            first = last;
        m_start = {first, PointAtGridPosition(m_points, grid, 0), FragPosition::kStart};
        // A closed pass comes round to the segment it began with: with 5 positions on lines, the
        // end has index 1 but the point of position 4.
        m_end = {grid.closed ? first : last, PointAtGridPosition(m_points, grid, last),
                 FragPosition::kEnd};
    }
    // MakeIterator reads m_gridIndex and m_grids, so this has to follow their assignment.
    CFragIterator walk = MakeIterator(m_start, m_end, false);
    m_length = MeasureFragLength(walk, false);
}

CFragIterator CFragView::MakeIterator(const FragPosition& from, const FragPosition& to,
                                      bool backwards) const
{
    if (const CFragQueries* frag = m_frag.Get())
        return CFragIterator(*frag, from, to);
    return CFragIterator(m_points, m_vectors, m_grids[m_gridIndex], m_gridIndex, from, to,
                         backwards);
}

double CFragView::MeasureLength(const FragPosition& from, const FragPosition& to) const
{
    CFragIterator walk = MakeIterator(from, to, false);
    return MeasureFragLength(walk, false);
}

FragPosition CFragView::PositionAtRadius(const FragPosition& from, const Cxyz<double>& centre,
                                         double radius, bool& reachedEnd) const
{
    if (const CFragQueries* frag = m_frag.Get())
        return frag->OffsetFragPositionToRadius(from, centre, radius, reachedEnd);
    if (radius == 0) {
        reachedEnd = false;
        return from;
    }
    // The sign of the radius only picks the direction: -2 walks backwards to m_start and looks for
    // distance 2.
    const FragPosition& target = radius > 0 ? m_end : m_start;
    if (!IsClosed() && AreSeamEquivalent(from, target))
        return target;
    CFragIterator walk = MakeIterator(from, target, radius < 0);
    const bool flat = m_points.planar && m_points.HasZeroDirection();
    return FindPositionAtRadius(walk, centre, std::abs(radius), flat, reachedEnd);
}

bool CFragView::IsClosed() const
{
    if (const CFragQueries* frag = m_frag.Get())
        return frag->GetFrag().closed;
    return m_grids[m_gridIndex].closed;
}

bool CFragView::IsReversed() const
{
    const CFragQueries* frag = m_frag.Get();
    // m_frag is null for in-memory data, which therefore never counts as reversed.
    return frag != nullptr && frag->GetFrag().reversed;
}

bool FragPositionLess(const CFragView& view, const FragPosition& a, const FragPosition& b)
{
    return GridPositionLess(view.Points(), view.Grid(), view.IsClosed(), view.IsReversed(),
                            view.Start(), a, b);
}
