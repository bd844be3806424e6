/*
 * Finds which stretches of two crossing families of parallel lines, the fibres, a cutter at one
 * slice height is blocked on, and joins the ends of those stretches into closed loops. Layout
 * comes first, then slicing or edge calls add intervals to xFibres and yFibres. LinkCrossings
 * reconciles both families, turns interval ends into sorted crossings and links each to its
 * successor, ResolveCell settles cells that allow several pairings, and CollectLoops numbers and
 * groups the results. VisitLoops runs that chain and ExtractLoops writes it to a toolpath.
 * Crossings refer to fibres and intervals by index, so the fibres must stay unchanged from linking
 * until the loops are read.
 */
#include "Machining/Fibre/Weave.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/FloatCompare.h"
#include "Core/Messages.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/SliceVisitors.h"
#include "Machining/Fibre/FibreContactSpan.h"
#include "Machining/Fibre/SideProfileSegment.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/ToolBoxSet/KernelSegmentVisitors.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
constexpr std::int32_t kBallCutter = 3;
constexpr std::int32_t kLoopPassKind = 13;
const SCutterContact kNone{0, kNoContactCode};

[[noreturn]] void Fail(int line)
{
    ThrowSourceLocationException("Machining\\Weave", line, kMsgGenericAlgorithmFailure);
}

// A zero-length interval with no contact and no loop at either end. CloseBorders also uses it as a
// blank to stretch over a whole fibre.
SFibreInterval PointInterval(float v)
{
    return {v, v, kNone, kNone, 0, 0, kNoLoop, kNoLoop};
}

// True only when one single interval covers the range. With intervals 0 to 5 and 5 to 10, the
// range 3 to 8 is not contained until JoinTouching has merged them.
bool Contains(const FibreIntervalList& fibre, float low, float high)
{
    const std::size_t k = fibre.LowerBound(low);
    return k < fibre.size() && fibre[k].low <= low && fibre[k].high >= high;
}

bool ContainsPoint(const FibreIntervalList& fibre, float v)
{
    return Contains(fibre, v, v);
}

// While an interval's high equals the next one's low the two become one.
void JoinTouching(FibreIntervalList& fibre)
{
    // The index stays put after a merge, so a chain collapses in one sweep: 0 to 1, 1 to 2 and 2
    // to 3 become 0 to 3, with the high contact of the last one.
    std::size_t k = 0;
    while (k + 1 < fibre.size()) {
        if (EqualFloats(fibre[k].high, fibre[k + 1].low)) {
            fibre[k].high = fibre[k + 1].high;
            fibre[k].highContact = fibre[k + 1].highContact;
            fibre.erase(fibre.begin() + static_cast<std::ptrdiff_t>(k + 1));
        } else {
            ++k;
        }
    }
}

// Zero inside the range, otherwise the gap to the nearer end: for the range 2 to 6, a value of 9
// gives 3.
float DistanceOutside(float v, std::pair<float, float> range)
{
    if (v < range.first)
        return range.first - v;
    if (v > range.second)
        return v - range.second;
    return 0;
}

bool RangesMiss(std::pair<float, float> a, std::pair<float, float> b)
{
    // Strict comparisons, so ranges that merely touch still count as meeting and are not culled.
    return a.first > b.second || a.second < b.first;
}

void CollectCrossings(const CFibreSet& set, std::vector<SWeaveCrossing>& out,
                      std::int32_t lastOther)
{
    // The first set is the one whose fibres stand at a fixed x and run along y, which is xFibres.
    // Crossings from both sets share one vector, and this flag tells them apart.
    const bool onFirst = !set.runsAlongX;
    for (std::int32_t i = 0; i < set.count; ++i) {
        const FibreIntervalList& fibre = set.Fibre(i);
        for (std::size_t k = 0; k < fibre.size(); ++k) {
            const SFibreInterval& iv = fibre[k];
            const auto interval = static_cast<std::int32_t>(k);
            // Ends at or beyond the outermost crossing fibres lie in no cell.
            if (iv.lowCross > 0 && iv.lowCross <= lastOther)
                out.push_back({onFirst, false, i, interval, iv.lowCross, -1, -1, false});
            if (iv.highCross > 0 && iv.highCross <= lastOther)
                out.push_back({onFirst, true, i, interval, iv.highCross, -1, -1, false});
        }
    }
}

// Sides of a cell are numbered clockwise: 0 top, 1 right, 2 bottom, 3 left. The low end on an x
// fibre leads into the cell to the right of that fibre, so it comes in through that cell's left
// side, 3.
std::int32_t EnteringSide(const SWeaveCrossing& c)
{
    if (c.onFirstSet)
        return c.atHigh ? 1 : 3;
    return c.atHigh ? 2 : 0;
}

// The same crossing seen from its source cell, hence the opposite side: the low end on an x fibre
// leaves the cell to the left of the fibre through side 1.
std::int32_t LeavingSide(const SWeaveCrossing& c)
{
    if (c.onFirstSet)
        return c.atHigh ? 3 : 1;
    return c.atHigh ? 0 : 2;
}

Cxy<float> CellTestMidpoint(const Cxy<float>& a, const Cxy<float>& b)
{
    if (a.x == b.x && a.y == b.y)
        return a;
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Checked access for links. A successor still at -1 fails here with the caller's location number
// instead of reading out of bounds.
const SWeaveCrossing& At(const std::vector<SWeaveCrossing>& crossings, std::int32_t i, int line)
{
    if (i < 0 || static_cast<std::size_t>(i) >= crossings.size())
        Fail(line);
    return crossings[static_cast<std::size_t>(i)];
}
}  // namespace

// The cell a crossing leads into, as (i, j), where cell i lies between x fibres i-1 and i, and j
// likewise for y fibres. The low end on x fibre 4 with cross 7 gives (5, 7) and the high end gives
// (4, 7). Travel therefore keeps the covered stretch on its left.
std::pair<std::int32_t, std::int32_t> CrossingKey(const SWeaveCrossing& c)
{
    const std::int32_t f = c.fibre + (c.onFirstSet != c.atHigh ? 1 : 0);
    return c.onFirstSet ? std::pair{f, c.cross} : std::pair{c.cross, f};
}

// The cell a crossing comes out of, on the other side of the same fibre. For the low end on x
// fibre 4 with cross 7 that is (4, 7), while CrossingKey gives (5, 7). A loop continues from a
// crossing to one whose source cell equals its key.
std::pair<std::int32_t, std::int32_t> CrossingSourceCell(const SWeaveCrossing& c)
{
    const std::int32_t f = c.fibre + (c.onFirstSet == c.atHigh ? 1 : 0);
    return c.onFirstSet ? std::pair{f, c.cross} : std::pair{c.cross, f};
}

// Orders by entered cell alone, which puts all crossings entering one cell next to each other.
// LinkCrossings searches and CollectCellBoundary scans on that basis.
bool WeaveCrossingLess(const SWeaveCrossing& a, const SWeaveCrossing& b)
{
    return CrossingKey(a) < CrossingKey(b);
}

// Orders entries clockwise round the cell, starting at the top left corner.
bool CellBoundaryLess(const SCellBoundaryEntry& a, const SCellBoundaryEntry& b)
{
    if (a.side != b.side)
        return a.side < b.side;
    // Clockwise means rising coordinates along the top and left sides and falling ones along the
    // right and bottom, so the interval order flips between them.
    if (a.interval != b.interval)
        return (a.side == 0 || a.side == 3) ? a.interval < b.interval : a.interval > b.interval;
    // Equal side and interval means both ends of one interval lie on this side. Walking clockwise,
    // the entering end is met first on all four sides, so it must sort ahead of the leaving one.
    return a.entering > b.entering;
}

CWeave::CWeave()
{
    cutter.InitEmpty();
}

CWeave::CWeave(const FloatBox& xyBox, float offset, float spacing) : CWeave()
{
    LayOut(xyBox.xmin, xyBox.xmax, xyBox.ymin, xyBox.ymax, offset, spacing);
}

CWeave::CWeave(ToolBoxSet& set, float offset, float spacing) : CWeave(set.region, offset, spacing)
{
}

// The fibres reach past the box by one spacing plus any positive offset; a negative offset does
// not shrink them. With spacing 2 and offset 5, a box from 0 to 100 is laid out from -7 to 107.
// The box member that culls facets and edges is not touched here; SetBoxXY sets it.
void CWeave::LayOut(float xmin, float xmax, float ymin, float ymax, float offset, float spacing)
{
    const float margin = spacing + std::max(offset, 0.0f);
    layoutX = {xmin - margin, xmax + margin};
    layoutY = {ymin - margin, ymax + margin};
    // Each family takes its positions from one axis and its running extent from the other, so both
    // cover the same rectangle.
    xFibres.Layout(layoutX, spacing, layoutY, false);
    yFibres.Layout(layoutY, spacing, layoutX, true);
}

void CWeave::SetBoxXY(float xmin, float xmax, float ymin, float ymax)
{
    box[0] = xmin;
    box[1] = xmax;
    box[2] = ymin;
    box[3] = ymax;
}

void CWeave::CopyLayout(const CWeave& other)
{
    chordTolerance = other.chordTolerance;
    xFibres.CopyLayout(other.xFibres);
    yFibres.CopyLayout(other.yFibres);
    cutter = other.cutter;
    upward = other.upward;
    sliceHeight = other.sliceHeight;
    userKind = other.userKind;
    std::copy(std::begin(other.box), std::end(other.box), std::begin(box));
    layoutX = other.layoutX;
    layoutY = other.layoutY;
}

// Takes over the intervals and slice data but leaves this weave's cutter, chord tolerance and
// upward flag as they are, unlike CopyLayout.
void CWeave::CopyIntervals(const CWeave& other)
{
    xFibres.CopyIntervals(other.xFibres);
    yFibres.CopyIntervals(other.yFibres);
    sliceHeight = other.sliceHeight;
    userKind = other.userKind;
    std::copy(std::begin(other.box), std::end(other.box), std::begin(box));
    layoutX = other.layoutX;
    layoutY = other.layoutY;
}

// ---- borders

void CWeave::CloseBorders()
{
    // With either family empty there is no last fibre to index below.
    if (xFibres.count < 1 || yFibres.count < 1)
        return;
    const std::int32_t lastX = xFibres.count - 1;
    const std::int32_t lastY = yFibres.count - 1;
    // Whether every fibre of the set is covered at the given running coordinate. One open fibre is
    // enough to say no.
    const auto allCover = [](const CFibreSet& set, float at) {
        for (std::int32_t i = set.count - 1; i >= 0; --i)
            if (!ContainsPoint(set.Fibre(i), at))
                return false;
        return true;
    };
    const auto whole = [](const CFibreSet& set) {
        SFibreInterval iv = PointInterval(set.crossLo);
        iv.high = set.crossHi;
        return iv;
    };
    // When all x fibres are covered at their high end, the last y fibre is taken as covered over
    // its whole length. This comes before the matching below, which then sees the added interval.
    if (allCover(xFibres, xFibres.crossHi))
        yFibres.Fibre(lastY).Add(whole(yFibres));
    if (allCover(yFibres, yFibres.crossHi))
        xFibres.Fibre(lastX).Add(whole(xFibres));
    // Only crossings on the first and last fibre of each family are matched here. Corners are
    // visited twice, which is harmless because a matched pair is left alone.
    for (std::int32_t i = lastX; i >= 0; --i) {
        MatchBorderCrossing(i, lastY);
        MatchBorderCrossing(i, 0);
    }
    for (std::int32_t j = lastY; j >= 0; --j) {
        MatchBorderCrossing(lastX, j);
        MatchBorderCrossing(0, j);
    }
    // Joining comes last because the intervals and points added above may abut existing ones, and
    // touching neighbours would otherwise count as separate intervals with ends of their own.
    for (std::int32_t i = 0; i < xFibres.count; ++i)
        JoinTouching(xFibres.Fibre(i));
    for (std::int32_t j = 0; j < yFibres.count; ++j)
        JoinTouching(yFibres.Fibre(j));
}

// Makes both fibres agree on whether their crossing point is covered. If only one covers it, the
// other gains a zero-length interval there; coverage is added and never taken away.
void CWeave::MatchBorderCrossing(std::int32_t xIndex, std::int32_t yIndex)
{
    FibreIntervalList& a = xFibres.Fibre(xIndex);
    FibreIntervalList& b = yFibres.Fibre(yIndex);
    const bool inA = ContainsPoint(a, b.position);
    const bool inB = ContainsPoint(b, a.position);
    if (inA == inB)
        return;
    if (inB)
        a.Add(PointInterval(b.position));
    else
        b.Add(PointInterval(a.position));
}

// ---- slicing

void CWeave::SliceAtHeight(double z, EvaBoxSet& surfaces, LiveWorkUnit& unit)
{
    // Facet and edge heights are measured from this member, so it has to be stored before any of
    // them is visited.
    sliceHeight = z;
    // Facets at or below the slice add nothing, but an area wholly above it
    // still blocks the cutter: the box's own height range (collapsed to the
    // slice, or a placeholder once fitted) must not drop it.
    const FloatBox reach{6, box[0], box[1], box[2], box[3], static_cast<float>(z), FLT_MAX};
    VisitSliceFacets(*this, surfaces, unit, reach);
    if (surfaces.toolBoxSet)
        SliceToolBoxSetAtZ(*this, *surfaces.toolBoxSet);
}

// Culls a facet by box and height, then adds its blocked stretches to both families. The box test
// uses the bare facet, without the cutter's reach.
void CWeave::AddFacetContacts(const Cxyz<float>& p0, const Cxyz<float>& p1, const Cxyz<float>& p2)
{
    const std::pair<float, float> xs{std::min({p0.x, p1.x, p2.x}), std::max({p0.x, p1.x, p2.x})};
    const std::pair<float, float> ys{std::min({p0.y, p1.y, p2.y}), std::max({p0.y, p1.y, p2.y})};
    const float top = std::max({p0.z, p1.z, p2.z});
    if (RangesMiss(xs, {box[0], box[1]}) || RangesMiss(ys, {box[2], box[3]}))
        return;
    const double dz = top - sliceHeight;
    // A facet that only touches the slice is dropped too, and the negated form also rejects a
    // height that is not a number.
    if (!(dz > 0))
        return;
    // The radius is taken at the facet's highest corner and serves as the reach for the whole
    // facet.
    const double rho = cutter.RadiusAtHeight(dz, -1);
    // Only a reach beyond the cutter's own radius gets this extra test, which drops facets whose
    // widened extent misses the laid-out area.
    if (rho > cutter.radius) {
        const auto f = static_cast<float>(rho);
        if (RangesMiss({xs.first - f, xs.second + f}, layoutX) ||
            RangesMiss({ys.first - f, ys.second + f}, layoutY))
            return;
    }
    const Cxyz<float> p[3] = {p0, p1, p2};
    AddFibreFacet(xFibres, xs, rho, ys, p, false);
    AddFibreFacet(yFibres, ys, rho, xs, p, false);
}

void CWeave::AddEdgeContacts(const Cxyz<float>& p0, const Cxyz<float>& p1)
{
    AddEdgeContactsTo(&xFibres, p0, p1);
}

void CWeave::AddEdgeContactsToYFibres(const Cxyz<float>& p0, const Cxyz<float>& p1)
{
    AddEdgeContactsTo(nullptr, p0, p1);
}

// Shared by both edge entry points; a null x set means only the y fibres receive the edge. The
// height difference is taken from the higher end, and its sign flips when the weave works upward.
void CWeave::AddEdgeContactsTo(CFibreSet* x, const Cxyz<float>& p0, const Cxyz<float>& p1)
{
    const std::pair<float, float> xs{std::min(p0.x, p1.x), std::max(p0.x, p1.x)};
    const std::pair<float, float> ys{std::min(p0.y, p1.y), std::max(p0.y, p1.y)};
    if (RangesMiss(xs, {box[0], box[1]}) || RangesMiss(ys, {box[2], box[3]}))
        return;
    const double higher = std::max(p0.z, p1.z);
    const double dh = upward ? sliceHeight - higher : higher - sliceHeight;
    if (!(dh >= 0))
        return;
    const double rho = cutter.RadiusAtHeight(dh, -1);
    const Cxyz<float> p[2] = {p0, p1};
    if (x)
        AddFibreFacet(*x, xs, rho, ys, p, true);
    AddFibreFacet(yFibres, ys, rho, xs, p, true);
}

// Adds to each fibre within reach the stretch blocked by one facet or edge. posRange is the
// shape's extent across the fibres and runRange its extent along them. For an edge only two points
// are read from p.
void CWeave::AddFibreFacet(CFibreSet& set, std::pair<float, float> posRange, double rho,
                           std::pair<float, float> runRange, const Cxyz<float>* p, bool edge)
{
    // The small margin widens only the choice of fibres, so rounding cannot lose one at the rim.
    // The exact test on room below still rejects those out of reach.
    const auto reach = static_cast<float>(rho + 0.003);
    std::int32_t first = 0;
    std::int32_t last = -1;
    if (!set.CrossingRange(first, last, posRange.first - reach, posRange.second + reach))
        return;
    const bool alongX = set.runsAlongX;
    const Cxy<float> across = alongX ? Cxy<float>{0, 1} : Cxy<float>{1, 0};
    const Cxy<float> along = alongX ? Cxy<float>{1, 0} : Cxy<float>{0, 1};
    const std::pair<float, float> extent{set.crossLo, set.crossHi};
    const int corners = edge ? 2 : 3;
    double heights[3] = {0, 0, 0};
    for (int k = 0; k < corners; ++k)
        heights[k] = p[k].z - sliceHeight;
    if (edge) {
        // Working upward, both ends take the slice's height above the higher end, so the edge is
        // treated as level. At zero height a cutter of kind kBallCutter adds nothing, while other
        // kinds go on.
        if (upward) {
            heights[0] = heights[1] = sliceHeight - std::max(p[0].z, p[1].z);
            if (!(heights[0] > 0) && cutter.kind == kBallCutter)
                return;
        } else if (!(heights[0] > 0) && !(heights[1] > 0)) {
            return;
        }
    }
    for (std::int32_t i = first; i <= last; ++i) {
        FibreIntervalList& fibre = set.Fibre(i);
        const double d = DistanceOutside(fibre.position, posRange);
        // Half the chord that a circle of radius rho cuts at distance d. With rho 5 and d 3, room
        // is 16 and h is 4, so a run range of 10 to 12 widens to 6 to 16. A fibre passing through
        // posRange has d 0 and gets the full rho.
        const double room = rho * rho - d * d;
        if (room < 0)
            continue;
        const auto h = static_cast<float>(std::sqrt(room));
        // If the fibre already covers this widest possible stretch in one interval, the costlier
        // contact calculation is skipped.
        if (Contains(fibre, runRange.first - h, runRange.second + h))
            continue;
        Cxyz<double> v[3];
        // Corners are restated in the fibre's own frame: distance along it, offset from it, and
        // height relative to the slice. The same contact code then serves both families.
        for (int k = 0; k < corners; ++k) {
            const double a = alongX ? p[k].x : p[k].y;
            const double c = (alongX ? p[k].y : p[k].x) - static_cast<double>(fibre.position);
            v[k] = {a, c, heights[k]};
        }
        SFibreContactSpan span(cutter);
        const bool found = edge ? span.AddEdge(v[0], v[1]) : span.AddFacet(v[0], v[1], v[2]);
        if (!found)
            continue;
        const SFibreInterval iv = MakeFibreInterval(span, extent, across, along);
        // Empty and zero-length results are discarded, so no stray point intervals come from here.
        if (iv.low < iv.high)
            fibre.Add(iv);
    }
}

// Each chord goes through AddEdgeContacts as an edge of its own, so culling applies per chord and
// part of an arc may add contacts while the rest is dropped.
void CWeave::AddArcContacts(const Cxyz<double>& start, const Cxyz<double>& centre,
                            const Cxyz<double>& end, bool sense, double tolerance)
{
    ForEachFlatArcChord(sense, start, centre, end, tolerance, nullptr,
                        [this](const Cxyz<double>& a, const Cxyz<double>& b) {
                            AddEdgeContacts(ToFloatPoint(a), ToFloatPoint(b));
                        });
}

void CWeave::AddArc3DContacts(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                              const Cxyz<double>& end, double tolerance)
{
    ForEachVerticalArcChord(sense, start, centre, end, tolerance, nullptr,
                            [this](const Cxyz<double>& a, const Cxyz<double>& b) {
                                AddEdgeContacts(ToFloatPoint(a), ToFloatPoint(b));
                            });
}

// ---- weaving

void CWeave::Weave(bool mergeAll)
{
    std::int32_t f = 0;
    for (std::int32_t i = 0;; ++i) {
        const bool settled = (i % 2 == 0) ? xFibres.ReconcileWith(yFibres, mergeAll)
                                          : yFibres.ReconcileWith(xFibres, mergeAll);
        // Holds the number of passes up to and including the last one that changed something. If
        // pass 0 changes and passes 1 and 2 do not, f is 1 and the return comes at i equal to 2.
        // If nothing changes at all, it comes at i equal to 1.
        if (!settled)
            f = i + 1;
        // One unchanged pass proves only that one family agrees, so the
        // eleventh fails whatever it did.
        if (i == 10)
            Fail(41);
        if (f + 2 <= i + 1)
            return;
    }
}

// Links every crossing to its successor in the loop. Both vectors are appended to and indexed from
// zero, so they should arrive empty. Each link takes a free slot, so every crossing ends up with
// exactly one successor and one predecessor, which is what makes the chains close. Links are
// indices into the sorted vector, which must not be reordered afterwards.
void CWeave::LinkCrossings(std::vector<SWeaveCrossing>& crossings,
                           std::vector<std::int32_t>& ambiguous, bool mergeAll)
{
    Weave(mergeAll);
    CollectCrossings(xFibres, crossings, yFibres.count - 1);
    CollectCrossings(yFibres, crossings, xFibres.count - 1);
    std::sort(crossings.begin(), crossings.end(), WeaveCrossingLess);
    const auto size = static_cast<std::int32_t>(crossings.size());
    // True when crossing j exists, has no successor yet and enters the given cell.
    const auto free = [&](std::int32_t j, const std::pair<std::int32_t, std::int32_t>& cell) {
        return j < size && crossings[static_cast<std::size_t>(j)].next == -1 &&
               CrossingKey(crossings[static_cast<std::size_t>(j)]) == cell;
    };
    for (std::int32_t n = 0; n < size; ++n) {
        // Crossing n leaves this cell, so its predecessor must be a crossing that enters the same
        // cell.
        const auto cell = CrossingSourceCell(crossings[static_cast<std::size_t>(n)]);
        const auto it = std::lower_bound(
            crossings.begin(), crossings.end(), cell,
            [](const SWeaveCrossing& c, const std::pair<std::int32_t, std::int32_t>& k) {
                return CrossingKey(c) < k;
            });
        auto j = static_cast<std::int32_t>(it - crossings.begin());
        // A cell without a free entering crossing cannot come out of a
        // settled weave; linking past it would join another cell's loop.
        if (j >= size || CrossingKey(crossings[static_cast<std::size_t>(j)]) != cell)
            Fail(60);
        if (crossings[static_cast<std::size_t>(j)].next != -1) {
            // The second link in a cell finds the first slot taken and the next one free, and that
            // is when the cell is recorded. A third or later link finds both taken and searches
            // on, so a cell is listed once, by its first crossing.
            if (free(j + 1, cell)) {
                ambiguous.push_back(j);
                ++j;
            } else {
                j += 2;
                while (j < size && !free(j, cell) &&
                       CrossingKey(crossings[static_cast<std::size_t>(j)]) == cell)
                    ++j;
                if (!free(j, cell))
                    Fail(61);
            }
        }
        crossings[static_cast<std::size_t>(j)].next = n;
    }
}

// Lists what enters and leaves one cell, in clockwise order. The scan only runs forward, so first
// must be the lowest index for that cell. Each leaving crossing is found as the successor of an
// entering one, so links must already exist.
void CWeave::CollectCellBoundary(const std::vector<SWeaveCrossing>& crossings, std::int32_t first,
                                 std::vector<SCellBoundaryEntry>& out) const
{
    out.clear();
    const auto key = CrossingKey(At(crossings, first, 70));
    for (auto i = static_cast<std::size_t>(first);
         i < crossings.size() && CrossingKey(crossings[i]) == key; ++i) {
        const SWeaveCrossing& c = crossings[i];
        out.push_back({EnteringSide(c), static_cast<std::int32_t>(i), 1, c.interval});
        const SWeaveCrossing& next = At(crossings, c.next, 71);
        out.push_back({LeavingSide(next), c.next, 0, next.interval});
    }
    std::sort(out.begin(), out.end(), CellBoundaryLess);
}

// On an x fibre the fixed position is x and the interval end is y; on a y fibre the roles swap.
Cxy<float> CWeave::CrossingPoint(const SWeaveCrossing& c) const
{
    const CFibreSet& set = c.onFirstSet ? xFibres : yFibres;
    const FibreIntervalList& fibre = set.Fibre(c.fibre);
    const SFibreInterval& iv = fibre[static_cast<std::size_t>(c.interval)];
    const float v = c.atHigh ? iv.high : iv.low;
    return c.onFirstSet ? Cxy<float>{fibre.position, v} : Cxy<float>{v, fibre.position};
}

// Chooses how the covered stretches on a cell's border are paired. Clockwise, an entering entry
// and the leaving one after it bound one covered stretch. Linking forward to that neighbour keeps
// stretches apart, while linking back to the preceding leaving entry joins them. Only links within
// the cell change, so each crossing keeps one predecessor.
void CWeave::ResolveCell(std::vector<SWeaveCrossing>& crossings, std::int32_t first,
                         std::vector<SWeaveLinkSegment>* links, EvaBoxSet* surfaces,
                         const WeaveExtraSets* extra, bool separate)
{
    std::vector<SCellBoundaryEntry> entries;
    CollectCellBoundary(crossings, first, entries);
    const auto n = static_cast<std::int32_t>(entries.size());
    // Marks the entering crossings as belonging to a resolved cell; record later replaces this
    // where a tested segment joined two stretches.
    for (const SCellBoundaryEntry& e : entries)
        if (e.entering)
            crossings[static_cast<std::size_t>(e.crossing)].mark = -2;
    const auto link = [&](std::int32_t from, std::int32_t to) {
        crossings[static_cast<std::size_t>(entries[static_cast<std::size_t>(from)].crossing)].next =
            entries[static_cast<std::size_t>(to)].crossing;
    };
    // Without surfaces nothing can be tested, so the separate flag alone decides for the whole
    // cell. With four entries, joined gives 0 to 3 and 2 to 1, separate gives 0 to 1 and 2 to 3.
    if (surfaces == nullptr) {
        for (std::int32_t e = 0; e < n; ++e) {
            if (!entries[static_cast<std::size_t>(e)].entering)
                continue;
            const std::int32_t k = separate ? (e + 1) % n : (e == 0 ? n - 1 : e - 1);
            link(e, k);
        }
        return;
    }
    // After this, even positions enter and odd ones leave, as the pairings below assume. The front
    // entry must be an entering one for the cell lookup too, since a leaving crossing's key names
    // the neighbouring cell.
    if (n > 0 && !entries.front().entering)
        std::rotate(entries.begin(), entries.begin() + 1, entries.end());
    const auto point = [&](std::int32_t e) {
        return CrossingPoint(
            crossings[static_cast<std::size_t>(entries[static_cast<std::size_t>(e)].crossing)]);
    };
    // Named members rather than a structured binding: a lambda below uses them.
    const std::pair<std::int32_t, std::int32_t> cell =
        CrossingKey(crossings[static_cast<std::size_t>(entries.front().crossing)]);
    const std::int32_t cellI = cell.first;
    const std::int32_t cellJ = cell.second;
    // The cutter is blocked along the whole test segment: the two covered
    // stretches belong to one region.
    const auto test = [&](const Cxy<float>& a, const Cxy<float>& b, SWeaveLinkSegment& segment) {
        SSideProfileSegment probe(*this, a, b, cellI, cellJ);
        if (!probe.HasChord())
            return false;
        probe.Profile(*surfaces);
        if (extra != nullptr)
            for (ToolBoxSet* set : *extra)
                if (set != nullptr)
                    ProfileToolBoxSetSides(probe, *set);
        segment = {probe.chordStart, probe.chordEnd};
        // Connected means one interval reaching from end to end of the chord; a gap anywhere
        // leaves more than one interval or a short one.
        return probe.intervals.size() == 1 &&
               EqualFloats(probe.intervals.front().low, probe.chordRange.first) &&
               EqualFloats(probe.intervals.front().high, probe.chordRange.second);
    };
    // Stores the segment that proved a connection and points the given entering crossings at its
    // index, or at -1 when the caller wants no list.
    const auto record = [&](const SWeaveLinkSegment& segment,
                            std::initializer_list<std::int32_t> on) {
        std::int32_t index = -1;
        if (links != nullptr) {
            index = static_cast<std::int32_t>(links->size());
            links->push_back(segment);
        }
        for (std::int32_t e : on)
            crossings[static_cast<std::size_t>(entries[static_cast<std::size_t>(e)].crossing)]
                .mark = index;
    };
    if (n == 4) {
        SWeaveLinkSegment s;
        // Tests from the middle of one covered stretch to the middle of the other. If it is
        // blocked throughout, each entry is paired across to the other stretch.
        if (test(CellTestMidpoint(point(0), point(1)), CellTestMidpoint(point(2), point(3)), s)) {
            link(0, 3);
            link(2, 1);
            record(s, {0, 2});
        } else {
            link(0, 1);
            link(2, 3);
        }
        return;
    }
    if (n == 6) {
        const Cxy<float> m01 = CellTestMidpoint(point(0), point(1));
        const Cxy<float> m23 = CellTestMidpoint(point(2), point(3));
        const Cxy<float> m45 = CellTestMidpoint(point(4), point(5));
        SWeaveLinkSegment s1, s2, s3;
        const bool t1 = test(m01, m23, s1);
        const bool t2 = test(m01, m45, s2);
        const bool t3 = test(m23, m45, s3);
        const int connected = int(t1) + int(t2) + int(t3);
        // All three stretches form one region, so each entering crossing links back to the
        // preceding leaving one and is marked with the segment between the two stretches it links:
        // 0 to 5 joins the first and third, which is s2.
        if (connected == 3) {
            link(0, 5);
            link(2, 1);
            link(4, 3);
            record(s2, {0});
            record(s1, {2});
            record(s3, {4});
        } else if (connected == 1 && t1) {
            link(0, 3);
            link(2, 1);
            link(4, 5);
            record(s1, {0, 2});
        } else if (connected == 1 && t2) {
            link(0, 5);
            link(4, 1);
            link(2, 3);
            record(s2, {0, 4});
        } else if (connected == 1 && t3) {
            link(2, 5);
            link(4, 3);
            link(0, 1);
            record(s3, {2, 4});
        } else {
            link(0, 1);
            link(2, 3);
            link(4, 5);
        }
        return;
    }
    // Any other number of entries is kept separate without testing.
    for (std::int32_t e = 0; e < n; ++e)
        if (entries[static_cast<std::size_t>(e)].entering)
            link(e, (e + 1) % n);
}

// Numbers the loops by writing the loop index into the interval ends they pass, then groups loops
// that face each other across uncovered gaps. Ends must hold kNoLoop on entry, as an end with a
// number is taken as already walked. The return value counts all loops, including those that land
// in no group.
std::int32_t CWeave::CollectLoops(WeaveLoopGroups& groups,
                                  const std::vector<SWeaveCrossing>& crossings)
{
    const auto endMark = [&](const SWeaveCrossing& c) -> std::int32_t& {
        CFibreSet& set = c.onFirstSet ? xFibres : yFibres;
        if (c.fibre < 0 || c.fibre >= set.count)
            Fail(80);
        FibreIntervalList& fibre = set.Fibre(c.fibre);
        if (c.interval < 0 || static_cast<std::size_t>(c.interval) >= fibre.size())
            Fail(81);
        SFibreInterval& iv = fibre[static_cast<std::size_t>(c.interval)];
        return c.atHigh ? iv.highLoop : iv.lowLoop;
    };
    std::vector<std::int32_t> loopFirst;
    for (std::size_t q = 0; q < crossings.size(); ++q) {
        if (endMark(crossings[q]) != kNoLoop)
            continue;
        const auto loop = static_cast<std::int32_t>(loopFirst.size());
        loopFirst.push_back(static_cast<std::int32_t>(q));
        auto c = static_cast<std::int32_t>(q);
        // A loop that does not come back within every crossing is broken.
        for (std::size_t steps = 0;; ++steps) {
            if (steps > crossings.size())
                Fail(82);
            endMark(crossings[static_cast<std::size_t>(c)]) = loop;
            c = At(crossings, c, 83).next;
            // Checks the successor before it is used as an index in the next round.
            At(crossings, c, 84);
            if (c == static_cast<std::int32_t>(q))
                break;
        }
    }
    const auto loops = static_cast<std::int32_t>(loopFirst.size());
    // Each loop keeps the index of its group in groups.
    std::vector<std::int32_t> groupOf(loopFirst.size(), -1);
    for (std::int32_t l = 0; l < loops; ++l) {
        if (groupOf[static_cast<std::size_t>(l)] != -1)
            continue;
        const SWeaveCrossing& c =
            crossings[static_cast<std::size_t>(loopFirst[static_cast<std::size_t>(l)])];
        const FibreIntervalList& fibre = (c.onFirstSet ? xFibres : yFibres).Fibre(c.fibre);
        // The high end before a gap and the low end after it border the same uncovered stretch, so
        // their loops belong together. A loop that meets no such gap on a scanned fibre enters no
        // group.
        for (std::size_t k = 1; k < fibre.size(); ++k) {
            const std::int32_t a = fibre[k - 1].highLoop;
            const std::int32_t b = fibre[k].lowLoop;
            // An end without a crossing carries no loop number, so gaps next to it cannot tie two
            // loops together.
            if (a < 0 || b < 0 || a >= loops || b >= loops)
                continue;
            auto& ga = groupOf[static_cast<std::size_t>(a)];
            auto& gb = groupOf[static_cast<std::size_t>(b)];
            if (ga == -1) {
                ga = static_cast<std::int32_t>(groups.size());
                groups.push_back({{a, loopFirst[static_cast<std::size_t>(a)]}});
                if (b != a) {
                    groups.back().push_back({b, loopFirst[static_cast<std::size_t>(b)]});
                    gb = ga;
                }
            } else if (gb == -1) {
                groups[static_cast<std::size_t>(ga)].push_back(
                    {b, loopFirst[static_cast<std::size_t>(b)]});
                gb = ga;
            }
        }
    }
    return loops;
}

// Reports grouped loops point by point, with the flag set on the first point of each. The first
// point is not repeated at the end, so a caller that needs a closed curve must close it, as
// ExtractLoops does.
void CWeave::VisitLoops(
    const std::function<void(bool first, const Cxy<float>&, const SCutterContact&)>& visit)
{
    std::vector<SWeaveCrossing> crossings;
    std::vector<std::int32_t> ambiguous;
    LinkCrossings(crossings, ambiguous, true);
    // Without surfaces and with separate off, covered stretches sharing a cell are joined.
    for (std::int32_t cell : ambiguous)
        ResolveCell(crossings, cell, nullptr, nullptr, nullptr, false);
    WeaveLoopGroups groups;
    CollectLoops(groups, crossings);
    const auto at = [&](std::int32_t i, bool first) {
        const SWeaveCrossing& c = crossings[static_cast<std::size_t>(i)];
        const SFibreInterval& iv =
            (c.onFirstSet ? xFibres : yFibres).Fibre(c.fibre)[static_cast<std::size_t>(c.interval)];
        visit(first, CrossingPoint(c), c.atHigh ? iv.highContact : iv.lowContact);
    };
    for (const WeaveLoopGroup& group : groups)
        for (const auto& [loop, first] : group) {
            at(first, true);
            std::int32_t c = crossings[static_cast<std::size_t>(first)].next;
            // The step limit stops the walk even if the links never lead back to the first
            // crossing.
            for (std::size_t steps = 0; c != first && steps <= crossings.size(); ++steps) {
                at(c, false);
                c = crossings[static_cast<std::size_t>(c)].next;
            }
        }
}

// Writes each visited loop as its own pass at height 0.
void CWeave::ExtractLoops(CPipeThinToolpath& toolpath)
{
    PipePoint start{};
    bool open = false;
    // Repeats the start point to close the chain. The end of a loop shows only when the next one
    // starts, so this runs before each new pass and once more after the visit for the last loop.
    const auto close = [&] {
        if (!open)
            return;
        toolpath.AddPoint(start, false);
        toolpath.EndChain();
    };
    VisitLoops([&](bool first, const Cxy<float>& p, const SCutterContact&) {
        const PipePoint point{p.x, p.y, 0};
        if (!first) {
            toolpath.AddPoint(point, false);
            return;
        }
        close();
        start = point;
        open = true;
        toolpath.StartPass(point, false, kLoopPassKind, false);
    });
    close();
}

// Feeds the moves of a toolpath in as edges, with arcs split into chords. A toolpath without a
// positive chord tolerance uses 0.01.
void CWeave::AddPassEdges(const CPipeThinToolpath& toolpath)
{
    const double tolerance = toolpath.chordTolerance > 0 ? toolpath.chordTolerance : 0.01;
    const auto addMove = [&](const CCurveSegBase& move) {
        // Moves whose signal is zero or negative add no contacts.
        if (move.signal <= 0)
            return;
        if (move.kind == CCurveSegBase::kStraight) {
            AddEdgeContacts(ToFloatPoint(move.Start()), ToFloatPoint(move.End()));
        } else if (move.kind == CCurveSegBase::kArc) {
            const double radius = move.arc.radius;
            const double sweep = std::abs(move.sweep);
            // Chords within the tolerance of the arc, and never fewer than
            // one per quarter turn.
            double step = sweep;
            // An arc of radius 10 at tolerance 0.01 gets a step of about 0.0894 radians, so a
            // quarter turn takes 18 chords. A radius no larger than the tolerance takes one chord.
            if (radius > tolerance)
                step = 2 * std::acos(1 - tolerance / std::max(radius, tolerance));
            // The clamp keeps at least one chord for a zero sweep and caps the work at 4096,
            // beyond which chords become coarser than the tolerance asks.
            const auto n = static_cast<std::int32_t>(
                std::clamp(std::ceil(sweep / std::max(step, 1e-6)), 1.0, 4096.0));
            PipePoint a = move.Start();
            for (std::int32_t k = 1; k <= n; ++k) {
                // The last chord ends on the move's own end point rather than a computed one, so
                // rounding leaves no gap there.
                const PipePoint b = k == n ? move.End() : move.PointAt(double(k) / n);
                AddEdgeContacts(ToFloatPoint(a), ToFloatPoint(b));
                a = b;
            }
        }
    };
    for (const CPipeThinPass& pass : toolpath.passes)
        for (const CThinSeg& seg : pass.segs) {
            // Pieces stand in for their segment: the segment itself is used only when it has none,
            // otherwise the same path would be added twice.
            if (seg.pieces.empty())
                addMove(seg);
            for (const CCurveSegBase& piece : seg.pieces)
                addMove(piece);
        }
}
