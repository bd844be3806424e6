/*
 * Works out how the loops of a pass are nested and turned. Nesting rests on one test: a loop's
 * halfway point is put to an interior measure, which comes from the installed maker or is the
 * chorded one built here. BuildLoopOrderPairs turns depths, directions and gaps into index pairs.
 * NormaliseLoopDirections rewrites wrongly turning boundary loops in place and reports their
 * indices, which ReverseFragsOfReversedLoops then needs to replace the frags on those grids. A
 * loop is known by its index in the grid vector, so that order must not change between the calls.
 */
#include "Machining/Toolpath/HorizontalLoopFinish.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "Core/Cxyz.h"
#include "Core/ValueList.h"
#include "Database/EntityStore.h"
#include "Geometry/CurveDiameter.h"
#include "Geometry/MsArray.h"
#include "Geometry/Segment2D.h"
#include "Machining/Toolpath/CreateMachining.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

namespace {

// Chord height (mm) of the arcs of a loop when its inside is tested: the
// tolerance the segment cells of a pass are built with.
constexpr double kInsideTestTolerance = 0.01;

bool IsBoundaryLoop(const GridC& grid)
{
    return grid.passKind == kExteriorLoopGridKind || grid.passKind == kInteriorLoopGridKind;
}

// Every loop as its chords, tested one by one: what answers when no measure
// over a tool box set is installed (this layer on its own).
class CChordedLoopInteriorMeasure final : public ILoopInteriorMeasure
{
public:
    // Copies the chord points out as plain XY, so that a query needs neither the points nor the
    // grids. An empty grid gets an entry too, which keeps m_loops in step with the grid indices.
    CChordedLoopInteriorMeasure(const FMsArray& points, std::span<const FGridC> grids)
    {
        for (const FGridC& source : grids) {
            FGridC view = source;
            TGridC chords;
            TMsArray chordPoints;
            view.FlattenArcs(points, kInsideTestTolerance, kInsideTestTolerance, chords,
                             chordPoints);
            SLoop loop;
            loop.closed = source.closed;
            FGridC chordView(chords);
            for (std::uint64_t p = 0; p < chordView.count; ++p) {
                const Cxyz<float> q = chordPoints.Point(GetGridPoint(chordView, p).PointIndex());
                loop.points.push_back({q.x, q.y});
            }
            m_loops.push_back(std::move(loop));
        }
    }

    // The nearest chord gives the size, the count of crossings the sign. For the square (0,0),
    // (10,0), (10,10), (0,10), (0,0) and the point (4,3), only the edge at x = 10 crosses to the
    // right, so the point is inside and the result is 3. An index beyond the grids throws.
    double MeasureGridInteriorDistance2D(std::size_t gridIndex, const Cxy<double>& point) override
    {
        const SLoop& loop = m_loops.at(gridIndex);
        if (loop.points.empty())
            return -std::numeric_limits<double>::infinity();
        double nearest = std::numeric_limits<double>::infinity();
        // Flipped at each crossing. A horizontal edge has both ends on the same side of the test,
        // so the division by the edge's height below is never by zero.
        bool inside = false;
        for (std::size_t i = 0; i + 1 < loop.points.size(); ++i) {
            const Cxy<double>& a = loop.points[i];
            const Cxy<double>& b = loop.points[i + 1];
            nearest = std::min(nearest, PointSegmentDistanceSquared2D(point, a, b));
            // Even-odd rule: the edge straddles the point's horizontal line to its right.
            if ((a.y > point.y) != (b.y > point.y) &&
                point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
        // A single point has no edge, so the loop above left the distance infinite.
        if (loop.points.size() == 1)
            nearest = LengthSquared2D(point - loop.points.front());
        const double distance = std::sqrt(nearest);
        // An open grid has no inside.
        return loop.closed && inside ? distance : -distance;
    }

private:
    struct SLoop
    {
        std::vector<Cxy<double>> points;
        bool closed = false;
    };
    static double LengthSquared2D(const Cxy<double>& v) { return v.x * v.x + v.y * v.y; }

    std::vector<SLoop> m_loops;
};

// One maker for the whole process, created at first use, so an install during start-up finds it
// ready.
LoopInteriorMeasureMaker& InstalledMaker()
{
    static LoopInteriorMeasureMaker maker;
    return maker;
}

Cxyz<double> VertexPoint(const FMsArray& positions, FGridC& view, std::uint64_t position)
{
    const Cxyz<float> p = positions.Point(GetGridPoint(view, position).PointIndex());
    return {p.x, p.y, p.z};
}

// The comparison is strict: a point on the loop itself measures zero and counts as outside.
bool IsInside(ILoopInteriorMeasure& measure, std::size_t loop, const Cxy<double>& point)
{
    return measure.MeasureGridInteriorDistance2D(loop, point) > 0;
}

// Three loops nested in one another get depths 0, 1 and 2. Loop a is left out because the point
// lies on it, where rounding could tip the test either way.
std::size_t CountEnclosing(const std::vector<GridC>& grids, std::size_t a,
                           const Cxy<double>& halfway, ILoopInteriorMeasure& measure)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < grids.size(); ++i)
        if (i != a && grids[i].closed && IsInside(measure, i, halfway))
            ++count;
    return count;
}
}  // namespace

void InstallLoopInteriorMeasure(LoopInteriorMeasureMaker maker)
{
    InstalledMaker() = std::move(maker);
}

std::unique_ptr<ILoopInteriorMeasure> MakeLoopInteriorMeasure(const FMsArray& points,
                                                              std::span<const FGridC> grids)
{
    if (InstalledMaker())
        return InstalledMaker()(points, grids);
    return std::make_unique<CChordedLoopInteriorMeasure>(points, grids);
}

// A closed grid starts and ends at vertex 0, and only the kStart and kEnd marks tell the two
// positions apart. An empty grid leaves both points at their defaults; an index out of range
// throws.
CFragIterator MakeLoopIterator(const std::vector<GridC>& grids, std::size_t index,
                               const FMsArray& positions)
{
    FGridC view(grids.at(index));
    FragPosition from{0, {}, FragPosition::kStart};
    FragPosition to{0, {}, FragPosition::kEnd};
    if (view.count != 0) {
        from.point = VertexPoint(positions, view, 0);
        to.index = view.closed ? 0 : view.count - 1;
        to.point = VertexPoint(positions, view, to.index);
    }
    return CFragIterator(positions, FMsArray(), FGridC(grids[index]), index, from, to, false);
}

bool IsLoopClockwise(const std::vector<GridC>& grids, std::size_t index, const FMsArray& positions)
{
    return MakeLoopIterator(grids, index, positions).IsClockwise();
}

Cxy<double> LoopHalfwayPoint(const std::vector<GridC>& grids, std::size_t a,
                             const FMsArray& positions)
{
    CFragIterator walk = MakeLoopIterator(grids, a, positions);
    walk.RewindOnGrid();
    double half = MeasureFragLength(walk, false) * 0.5;
    // Measuring has moved the walk, so it goes back to the start before the search.
    walk.RewindOnGrid();
    Cxyz<double> axis{0, 0, 0};
    const FragPosition position = FindFragPositionAtDistance(walk, half, axis);
    return {position.point.x, position.point.y};
}

// The measure must have been built over these same grids in the same order, since b is also its
// index. One point can speak for the whole of loop a as long as the loops do not cross.
bool IsLoopInsideLoop(const std::vector<GridC>& grids, const FMsArray& positions, std::size_t a,
                      std::size_t b, ILoopInteriorMeasure& measure)
{
    return IsInside(measure, b, LoopHalfwayPoint(grids, a, positions));
}

std::size_t CountEnclosingLoops(const std::vector<GridC>& grids, std::size_t a,
                                const FMsArray& positions, ILoopInteriorMeasure& measure)
{
    return CountEnclosing(grids, a, LoopHalfwayPoint(grids, a, positions), measure);
}

// XY picks the two points, but the height counts in the result: points 4 apart in plan and 3 apart
// in height give a gap of 5.
double MeasureLoopGap(const std::vector<GridC>& grids, const FMsArray& positions, std::size_t a,
                      std::size_t b)
{
    CFragIterator walkA = MakeLoopIterator(grids, a, positions);
    CFragIterator walkB = MakeLoopIterator(grids, b, positions);
    const auto [onA, onB] = FindClosestPositionPair2D(walkA, walkB);
    if (onA.IsUnset() || onB.IsUnset())
        return std::numeric_limits<double>::infinity();
    return Length(onA.point - onB.point);
}

void BuildLoopOrderPairs(const CCreateMachining& builder,
                         std::vector<std::pair<std::int32_t, std::int32_t>>& pairs)
{
    const std::vector<GridC>& grids = builder.grids;
    const FMsArray positions(builder.positions);
    // Declared before the measure and so destroyed after it, as the measure may go on referring to
    // the views.
    std::vector<FGridC> views;
    views.reserve(grids.size());
    for (const GridC& grid : grids)
        views.emplace_back(grid);
    const std::unique_ptr<ILoopInteriorMeasure> measure = MakeLoopInteriorMeasure(positions, views);

    std::vector<Cxy<double>> halfway;
    for (std::size_t j = 0; j < grids.size(); ++j)
        halfway.push_back(LoopHalfwayPoint(grids, j, positions));

    struct SLoopEntry
    {
        std::uint64_t grid;
        bool clockwise;
    };
    // Equal depths keep their insertion order, which is the grid order.
    std::multimap<std::uint64_t, SLoopEntry> byDepth;
    for (std::size_t j = 0; j < grids.size(); ++j)
        byDepth.emplace(CountEnclosing(grids, j, halfway[j], *measure),
                        SLoopEntry{j, IsLoopClockwise(grids, j, positions)});

    const auto add = [&pairs](std::uint64_t first, std::uint64_t second) {
        pairs.emplace_back(static_cast<std::int32_t>(first), static_cast<std::int32_t>(second));
    };
    for (const auto& [depth, outer] : byDepth) {
        // Candidates lie exactly one level deeper. A loop two levels down has its turn when a loop
        // of the level between is the outer one.
        const auto [begin, end] = byDepth.equal_range(depth + 1);
        double largestGap = 0;
        for (auto inner = begin; inner != end; ++inner) {
            const SLoopEntry& n = inner->second;
            if (!IsInside(*measure, outer.grid, halfway[n.grid]))
                continue;
            // With equal directions the clockwise case puts the outer loop first and the
            // anticlockwise case the inner one. Opposite directions add no pair, yet their gap
            // still counts below.
            if (n.clockwise == outer.clockwise) {
                if (n.clockwise)
                    add(outer.grid, n.grid);
                else
                    add(n.grid, outer.grid);
            }
            // An infinite gap kept as the largest would tie every pair of loops on the level, so
            // it is left out.
            const double gap = MeasureLoopGap(grids, positions, outer.grid, n.grid);
            if (std::isfinite(gap))
                largestGap = std::max(largestGap, gap);
        }
        if (!(largestGap > 0))
            continue;
        // Children of one level lying no farther apart than the widest gap to
        // their parent are tied too.
        for (auto x = begin; x != end; ++x)
            for (auto y = std::next(x); y != end; ++y)
                if (MeasureLoopGap(grids, positions, x->second.grid, y->second.grid) <=
                    largestGap) {
                    // Let clockwise loop 0 hold clockwise loops 1 and 2 at gaps 5 and 8, with 6
                    // between those two. Since 6 <= 8 they are tied, and as x is loop 1 and
                    // clockwise, the pair is (2, 1).
                    if (x->second.clockwise)
                        add(y->second.grid, x->second.grid);
                    else
                        add(x->second.grid, y->second.grid);
                }
    }
    std::sort(pairs.begin(), pairs.end());
}

// Only the order and the bits of the codes change, the points stay where they are. Vertices A B C
// D become D C B A: C takes the move flags of D, from which it is now reached, and D, now first,
// keeps its own. The result is marked closed whatever the input was, so pass closed loops only.
GridC ReverseLoopGrid(const GridC& grid)
{
    constexpr std::uint64_t kKeptBits = CGridVal::kIndexMask | CGridVal::GRIDVAL_VX_SIGNAL;
    constexpr std::uint64_t kMoveFlagBits = 0xF0000000;
    FGridC view(grid);
    std::vector<CGridVal> codes;
    for (std::uint64_t p = 0; p < view.count; ++p)
        codes.push_back(GetGridPoint(view, p));
    TGridC reversed;
    reversed.passKind = grid.passKind;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const std::size_t p = codes.size() - 1 - k;
        CGridVal code = CGridVal::FromCode(codes[p].code & kKeptBits);
        if (codes[p].IsPlanarArcCentre()) {
            // The same arc walked the other way turns the other way.
            const std::uint64_t nibble = codes[p].Kind() == 4 ? 5 : 4;
            code.code = (code.code & ~CGridVal::GRIDVAL_VX_SIGNAL) | nibble << 24;
        } else {
            // A vertex's flags describe the move that reaches it, which now
            // comes from the code read before it.
            code.code |= (k == 0 ? codes[p].code : codes[p + 1].code) & kMoveFlagBits;
        }
        reversed.AppendExplicit(code);
    }
    reversed.closed = true;
    return ToStoredGrid(reversed);
}

double CCreateMachining::MeasureLargestLoopDiameter() const
{
    const FMsArray points(positions);
    double largest = 0;
    for (const GridC& grid : grids) {
        if (!IsBoundaryLoop(grid))
            continue;
        FGridC view(grid);
        largest = std::max(largest, MeasureCurveDiameter(points, view));
    }
    return largest;
}

// A reversed loop keeps its index. Reversal moves no point, so one view of the positions serves
// all the grids.
void CCreateMachining::NormaliseLoopDirections(std::vector<std::uint64_t>& reversed)
{
    const FMsArray points(positions);
    for (std::size_t j = 0; j < grids.size(); ++j) {
        if (!IsBoundaryLoop(grids[j]))
            continue;
        const bool clockwise = IsLoopClockwise(grids, j, points);
        // Exterior loops run clockwise, interior loops anticlockwise.
        if (clockwise == (grids[j].passKind == kExteriorLoopGridKind))
            continue;
        grids[j] = ReverseLoopGrid(grids[j]);
        reversed.push_back(j);
    }
}

// Takes the index list that NormaliseLoopDirections filled. The new key list keeps the order and
// the sort setting of the old one, with each copy added where its original stood.
void CCreateMachining::ReverseFragsOfReversedLoops(const std::vector<std::uint64_t>& reversed,
                                                   EntityList& fragKeys)
{
    if (reversed.empty() || fragKeys.IsEmpty())
        return;
    EntityList replaced(fragKeys.IsSorted());
    std::vector<CEntityKey> orphans;
    for (const CEntityKey& key : fragKeys.Elements()) {
        std::uint64_t pass = 0;
        {
            CEntityHolderR<CToolpathFrag> frag(&database, key);
            pass = frag->passIndex;
        }
        if (std::find(reversed.begin(), reversed.end(), pass) == reversed.end()) {
            replaced.Add(key);
            continue;
        }
        CEntityKey copy = kNoEntity;
        CreateToolpathFrag(copy, database, key);
        replaced.Add(copy);
        orphans.push_back(key);
    }
    // The list changes over to the copies before the originals are erased, so it never names an
    // erased frag.
    fragKeys.Assign(replaced);
    // Nothing refers to a replaced frag: left behind it would be archived and
    // paged as a frag of no plan.
    database.GetEntityStore().EraseEntities(orphans);
}
