#include "plans/Pattern/EvaGridPassesPlan.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Quaternion.h"
#include "Display/EvaTessArea.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Toolpath/FragBoundaryTrim.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/FragSetMeasures.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Pattern/PatternMessages.h"
#include "plans/Stepover/SurfaceTrimming.h"

using namespace MachParam;

namespace {
const Quaternion kIdentity{0, 0, 0, 1};

// A clip band of no width finds no crossing, so a pass crossing the
// boundary would be kept or dropped whole; the band never goes below this.
// Coarser than float spacing of the pattern points at 1 m.
constexpr double kLeastClipBand = 1e-4;  // mm

// A drop this much farther from every vertex than the cutter's radius
// cannot meet the model: coarser than float spacing of coordinates at 1 m.
constexpr double kReachSlack = 1e-3;  // mm

// A drop started below its highest contact ends at that contact whatever the
// start: contacts only raise the tip, every one the lower start would find
// higher than the raised start is still found, in the same order, and the
// first at the highest height still wins. The walk only passes over more of
// what cannot reach the start. So the drops of a pass start where the
// contacts found just before hold the cutter at least, less this much for
// the rounding of that bound.
constexpr double kStartSlack = 1e-6;  // mm

// The drops a segment may take: a sampling that settles needs a few for
// each least spacing along it (the bisection down to that spacing, then the
// chords halved), so this many for each means one that never settles, with
// a floor for short segments and a ceiling for long ones. A least spacing
// finer than float coordinates at 1 m (6e-5 mm) tells no stored points
// apart, so the count is taken at no finer spacing than this.
constexpr double kDropsPerLeastSpacing = 16;
constexpr double kFinestCountedSpacing = 1e-4;  // mm
constexpr std::uint64_t kLeastDropsPerSegment = 4096;
constexpr std::uint64_t kMaxDropsPerSegment = 50'000'000;
// How far ahead of an anchor the thinning looks for the farthest point
// that needs no split from it.
constexpr std::size_t kThinOutReach = 64;
// The relative spacing of doubles, with room for the sums a spacing test
// takes of them.
constexpr double kHeightResolution = 1e-13;

CGridVal GridCode(FGridC& grid, std::uint64_t position)
{
    return GetGridPoint(grid, position);
}

Cxyz<double> GridPoint(const FMsArray& points, FGridC& grid, std::uint64_t position)
{
    const Cxyz<float> p = points.Point(GridCode(grid, position).PointIndex());
    return {p.x, p.y, p.z};
}

SCutterContact WithoutFlag(const SCutterContact& contact)
{
    return {contact.direction, contact.code & ~InRegionFlag};
}

bool Flagged(const CSCutL& point)
{
    return (point.contact.code & InRegionFlag) != 0;
}

void SetFlag(CSCutL& point, bool on)
{
    if (on)
        point.contact.code |= InRegionFlag;
    else
        point.contact.code &= ~InRegionFlag;
}

// How the XY distance of the two compares with the limit (-1 nearer, 0 as
// far, 1 farther, 2 unordered when either is not a number), as their hypot
// would: the squared distance decides
// wherever its rounding cannot, and hypot, which costs as much as a few
// dozen products, only settles what lies within that rounding of the limit.
int CompareXYDistance(const CSCutL& a, const CSCutL& b, double limit)
{
    const double dx = a.position.x - b.position.x, dy = a.position.y - b.position.y;
    const double d2 = dx * dx + dy * dy, l2 = limit * limit;
    constexpr double kLeast = 1e-200;  // squares below this may have lost digits
    constexpr double kRounding = 1e-9;
    if (std::isfinite(d2) && std::isfinite(l2) && d2 > kLeast && l2 > kLeast && limit > 0) {
        if (d2 < l2 * (1 - kRounding))
            return -1;
        if (d2 > l2 * (1 + kRounding))
            return 1;
    }
    // Along an axis, as raster passes at right angles run, hypot is exact.
    const double d = dy == 0 ? std::fabs(dx) : (dx == 0 ? std::fabs(dy) : std::hypot(dx, dy));
    return d < limit ? -1 : (d > limit ? 1 : (d == limit ? 0 : 2));
}

Cxy<double> Midpoint(const CSCutL& a, const CSCutL& b)
{
    return {(a.position.x + b.position.x) * 0.5, (a.position.y + b.position.y) * 0.5};
}

// Whether a drop halfway between the two lands at neither: two points as
// close as doubles allow have no place between them.
bool HasPlaceBetween(const CSCutL& a, const CSCutL& b)
{
    const Cxy<double> m = Midpoint(a, b);
    const auto same = [&](const CSCutL& p) { return m.x == p.position.x && m.y == p.position.y; };
    return !same(a) && !same(b);
}

bool FiniteXY(const FloatBox& box)
{
    return std::isfinite(box.xmin) && std::isfinite(box.xmax) && std::isfinite(box.ymin) &&
           std::isfinite(box.ymax);
}

// The box of every vertex a drop on the set can meet, empty (count 0) when
// there is none; none at all when a drop may meet more than the areas'
// vertices, edges and facets (stock models, an attached tool box set, a
// member that is no area) or an area's vertices cannot be read. A vertex
// that is not finite bounds no facet a drop can rest on.
std::optional<FloatBox> FacetVertexBox(EvaBoxSet& set)
{
    if (!set.stockModels.empty() || set.toolBoxSet)
        return std::nullopt;
    FloatBox box{};
    for (std::uint64_t i = 0; i < set.GetCount(); ++i) {
        const auto* area = dynamic_cast<const EvaTessArea*>(set.GetMember(i));
        if (!area)
            return std::nullopt;
        if (!area->HasPreparedPoints()) {
            const FloatBox& stored = area->GetAreaBox();
            if (stored.count == 0 || !FiniteXY(stored))
                return std::nullopt;
            box.Merge(stored);
            continue;
        }
        const Cxyz<float>* v = area->GetActiveVertices();
        for (std::size_t k = 0; k < area->GetActiveVertexCount(); ++k)
            if (std::isfinite(v[k].x) && std::isfinite(v[k].y) && std::isfinite(v[k].z))
                box.Extend(v[k]);
    }
    return box;
}

// The parameters in [0, 1] between which P + t (Q - P) lies inside the box
// in x and y, or none when it misses the box or is not finite; a segment of
// no length lies inside or not at all. Liang-Barsky: each side bounds t on
// one side where p t <= q.
std::optional<std::pair<double, double>> ClipToBox(const Cxy<double>& P, const Cxy<double>& Q,
                                                   const FloatBox& box)
{
    if (box.count == 0)
        return std::nullopt;
    const double dx = Q.x - P.x, dy = Q.y - P.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {P.x - box.xmin, box.xmax - P.x, P.y - box.ymin, box.ymax - P.y};
    double lo = 0, hi = 1;
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(p[k]) || !std::isfinite(q[k]))
            return std::pair<double, double>{0, 1};
        if (p[k] == 0) {
            if (q[k] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
    }
    if (lo > hi)
        return std::nullopt;
    return std::pair<double, double>{lo, hi};
}

FloatBox GrownXY(FloatBox box, float by)
{
    box.xmin -= by;
    box.xmax += by;
    box.ymin -= by;
    box.ymax += by;
    return box;
}

// The region cut to the reach in x and y; a region that misses the reach
// keeps the reach's nearest edge, so that the cells still have a place.
FloatBox CutToReach(FloatBox region, const FloatBox& reach)
{
    if (!(region.xmin <= region.xmax && region.ymin <= region.ymax))
        return region;
    region.xmin = std::clamp(region.xmin, reach.xmin, reach.xmax);
    region.xmax = std::clamp(region.xmax, reach.xmin, reach.xmax);
    region.ymin = std::clamp(region.ymin, reach.ymin, reach.ymax);
    region.ymax = std::clamp(region.ymax, reach.ymin, reach.ymax);
    return region;
}

}  // namespace

double LengthAlongPass(const FMsArray& points, const FGridC& grid, const FragPosition& from,
                       const FragPosition& to)
{
    if (SamePassPosition(from, to))
        return 0;
    const FMsArray vectors;
    CFragIterator walk(points, vectors, grid, 0, from, to, false);
    return MeasureFragLength(walk, false);
}

bool SamePassPosition(const FragPosition& a, const FragPosition& b)
{
    const auto normal = [](std::uint64_t i) { return i == 0 ? 1 : i; };
    return normal(a.index) == normal(b.index) && a.point == b.point && a.code == b.code;
}

EvaGridPassesPlan::EvaGridPassesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachiningBasePlan(database, planKey),
      m_spacing(StepControl().minHorizontalChange, StepControl().maxHorizontalChange,
                StepControl().contactPointChordChange, StepControl().maxVerticalChange, GetCutter(),
                -1, -1),
      m_chordTest(-1, -1, -1, -1, GetCutter(), -1, -1)
{
    m_spacing.cuspLimit = StepControl().machTolerance;
    m_chordTest.chordTolerance = StepControl().machTolerance;
}

EvaGridPassesPlan::~EvaGridPassesPlan() = default;

bool EvaGridPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    // The constraint plan is read whatever the run makes: a missing or
    // mistyped one fails the run before anything is written.
    if (GetBoolParameter(EnableTrimToBoundaries))
        ResolveConstraintBoundaries();
    bool result = false;
    {
        LiveWorkUnit child(unit, 0.9f);
        result = ComputePasses(child);
    }
    if (GetBoolParameter(ShaftProfileEnable)) {
        LiveWorkUnit child(unit, 1.0f);
        ApplyShaftProfile(child);
    }
    CommitFragAdjacency();
    return result;
}

double EvaGridPassesPlan::RequireStepover()
{
    const double stepover = GetRealParameter(MachStepover);
    // The checks of the plan may have been bypassed by a macro: a stepover
    // of 0 divides by zero and a negative one never reaches the far side.
    if (!(stepover > 0) || !std::isfinite(stepover))
        throw CPlanAbortException(kMsgPatternStepoverNotPositive);
    return stepover;
}

Cxy<double> EvaGridPassesPlan::PatternPoint(std::uint32_t index) const
{
    const Cxyz<float> p = PatternPoints.Point(index & CGridVal::kIndexMask);
    return {p.x, p.y};
}

void EvaGridPassesPlan::ExtendPasses(PatternPieces&, const FMsArray&, std::span<const FGridC>) {}

void EvaGridPassesPlan::ClipPassesToBoundaries(PatternPieces& pieces, const FMsArray& points,
                                               std::span<const FGridC> grids, std::size_t first)
{
    EvaToolBoxBoundaries& boundaries = BoundaryToolBoxSet();
    boundaries.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    const double band = std::max(GetRealParameter(TrimBoundaryThickness), kLeastClipBand);
    const double arcTolerance = GetRealParameter(ArcLinearisationTolerance);
    const std::unique_ptr<IFragSetMeasures> measures = MakeFragSetMeasures(boundaries);
    const FMsArray vectors;
    for (std::size_t g = first; g < grids.size(); ++g) {
        PassPieces& out = pieces.emplace_back();
        FGridC grid = grids[g];
        if (grid.count < 2)
            continue;
        const FragPosition from{1, GridPoint(points, grid, 0), FragPosition::kStart};
        const FragPosition to{grid.count - 1, GridPoint(points, grid, grid.count - 1),
                              FragPosition::kEnd};
        CFragIterator walk(points, vectors, grid, 0, from, to, false);
        KeptSpanList kept;
        TrimFragToBoundaries(walk, *measures, kIdentity, band, 0.0, kept, false, arcTolerance);
        for (const KeptSpan& span : kept)
            out.push_back({span.start, span.end, 0, 0});
    }
    ExtendPasses(pieces, points, grids);
    const double gap = GetRealParameter(JoinGaps);
    if (gap != 0)
        JoinPassGaps(pieces, points, grids, gap);
}

void EvaGridPassesPlan::JoinPassGaps(PatternPieces& pieces, const FMsArray& points,
                                     std::span<const FGridC> grids, double gap)
{
    for (std::size_t p = 0; p < pieces.size() && p < grids.size(); ++p) {
        PassPieces& pass = pieces[p];
        for (std::size_t k = 0; k + 1 < pass.size();) {
            PassPiece& earlier = pass[k];
            const PassPiece& later = pass[k + 1];
            if (SamePassPosition(earlier.end, later.start) ||
                LengthAlongPass(points, grids[p], earlier.end, later.start) <= gap + kGapRounding) {
                earlier.end = later.end;
                earlier.mark |= later.mark;
                pass.erase(pass.begin() + static_cast<std::ptrdiff_t>(k + 1));
            } else {
                ++k;
            }
        }
    }
}

void EvaGridPassesPlan::BuildPassPolylines(const PatternPieces& pieces,
                                           std::span<const PassLine> lines, const FMsArray& points,
                                           std::span<const FGridC> grids)
{
    const FMsArray vectors;
    auto append = [&](PatternPolyline& polyline, const Cxyz<double>& p) {
        const std::size_t index = PatternPoints.PointCount();
        if (index >= kMaxPatternPoints)
            throw CPlanAbortException(kMsgPatternTooManyPoints);
        PatternPoints.AppendPoint(
            {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        polyline.push_back(static_cast<std::uint32_t>(index));
    };
    for (std::size_t i = 0; i < pieces.size() && i < grids.size(); ++i) {
        if (pieces[i].empty())
            continue;
        PassPolylineList& pass = PassPolylines.emplace_back();
        if (!lines.empty())
            PassLines.push_back(lines[i]);
        for (const PassPiece& piece : pieces[i]) {
            PatternPolyline& polyline = pass.emplace_back();
            CFragIterator walk(points, vectors, grids[i], 0, piece.start, piece.end, false);
            bool first = true;
            do {
                if (!walk.loaded)
                    continue;
                if (first)
                    append(polyline, walk.start);
                first = false;
                append(polyline, walk.end);
            } while (walk.Next());
            // A piece of no length is one point of the pattern.
            if (first)
                append(polyline, piece.start.point);
        }
    }
}

bool EvaGridPassesPlan::InReach(const Cxy<double>& at) const
{
    // A point that is not finite is left to the drop, which refuses it.
    if (!m_reach || !std::isfinite(at.x) || !std::isfinite(at.y))
        return true;
    const FloatBox& r = *m_reach;
    return r.count > 0 && r.xmin <= at.x && at.x <= r.xmax && r.ymin <= at.y && at.y <= r.ymax;
}

CSCutL EvaGridPassesPlan::Drop(const Cxy<double>& at)
{
    if (!InReach(at)) {
        CSCutL floor = m_floorDrop;
        floor.position.x = at.x;
        floor.position.y = at.y;
        return floor;
    }
    ++m_drops;
    if (!m_liftStarts) {
        const SCutterLocation drop = DropCutterAt(at, m_dropStart);
        return {drop.tip, WithoutFlag(drop.contact)};
    }
    const CCutter& cutter = DroppedCutter();
    EvaBoxSet& set = Surfaces();
    const double start = LiftedStart(at, cutter);
    CToolDropPos drop = set.DropCutterPos(at.x, at.y, start, cutter);
    // Nothing above the start: the start was not below the highest contact,
    // whose place the drop must still name.
    if (start > m_dropStart && !(drop.TipZ > start))
        drop = set.DropCutterPos(at.x, at.y, m_dropStart, cutter);
    if (drop.TipZ > m_dropStart) {
        m_recentContacts[m_recentNext] = drop.ContactPoint;
        m_recentNext = (m_recentNext + 1) % m_recentContacts.size();
    }
    CSCutL out;
    out.position = {drop.X, drop.Y, drop.TipZ};
    EncodeContactPoint(out.contact, drop.ContactPoint - out.position, drop.ContactNormal,
                       drop.Segment, drop.ContactByNormal != 0, cutter);
    out.contact = WithoutFlag(out.contact);
    return out;
}

const CCutter& EvaGridPassesPlan::DroppedCutter() const
{
    return dropThroughBoxSet ? GetCutter() : probeCutter;
}

double EvaGridPassesPlan::LiftedStart(const Cxy<double>& at, const CCutter& cutter) const
{
    // A point the cutter touched is a point of the model: wherever it lies
    // within the cutter's reach of the axis, the tip stands at least as high
    // as the cutter touching that point alone.
    const double reach2 = cutter.profileRadiusSquared.back();
    double start = m_dropStart;
    for (const Cxyz<double>& c : m_recentContacts) {
        // The profile stands above the tip: a point no higher than the start
        // cannot raise it.
        if (!(c.z - kStartSlack > start))
            continue;
        const double d2 = (c.x - at.x) * (c.x - at.x) + (c.y - at.y) * (c.y - at.y);
        if (d2 <= reach2)
            start = std::max(start, c.z - cutter.HeightAtRadiusSquared(d2) - kStartSlack);
    }
    return start;
}

bool EvaGridPassesPlan::NeedsSplit(const CSCutL& a, const CSCutL& b) const
{
    return m_spacing.NeedsSplit({a.position, WithoutFlag(a.contact)},
                                {b.position, WithoutFlag(b.contact)});
}

double EvaGridPassesPlan::NextParameter(double t, const Cxy<double>& d, double length,
                                        const CSCutL& at) const
{
    const Cxyz<float> normal = DecodeContactNormal(WithoutFlag(at.contact), GetCutter());
    return m_spacing.NextSampleFraction(t, d.x, d.y, length, normal);
}

void EvaGridPassesPlan::ProjectPasses(ProjectedPasses& output, LiveWorkUnit& unit)
{
    const std::size_t p = PassPolylines.size();
    for (std::size_t i = 0; i < p; ++i) {
        LiveWorkUnit child(unit, static_cast<float>(i + 1) / static_cast<float>(p));
        PassCutLists& lists = output.emplace_back();
        for (const PatternPolyline& polyline : PassPolylines[i]) {
            lists.emplace_back();
            for (std::size_t j = 1; j < polyline.size(); ++j) {
                if (ProjectWithinReach(lists.back(), PatternPoint(polyline[j - 1]),
                                       PatternPoint(polyline[j]), j != 1))
                    continue;
                // The cut ends where the sampling settled and starts again at
                // the next segment, so that the linking goes round the part
                // that could not be sampled.
                TellUnsettledSampling();
                lists.emplace_back();
            }
        }
        child.SetProgress(-1.0f);
    }
}

bool EvaGridPassesPlan::ProjectWithinReach(CutList& list, const Cxy<double>& P,
                                           const Cxy<double>& Q, bool continuing)
{
    const std::optional<std::pair<double, double>> inside =
        m_reach ? ClipToBox(P, Q, *m_reach) : std::optional<std::pair<double, double>>{{0, 1}};
    if (inside && inside->first == 0 && inside->second == 1)
        return ProjectSegment(list, P, Q, continuing);
    // Beyond the reach the cutter rests on the floor all along: the ends of
    // that stretch are all its samples, and the sampling starts afresh where
    // the segment enters the reach.
    if (!continuing || list.empty())
        list.push_back(Drop(P));
    if (inside) {
        const Cxy<double> d{Q.x - P.x, Q.y - P.y};
        const Cxy<double> from{P.x + inside->first * d.x, P.y + inside->first * d.y};
        const Cxy<double> to{P.x + inside->second * d.x, P.y + inside->second * d.y};
        if (!ProjectSegment(list, from, to, inside->first == 0))
            return false;
        if (inside->second == 1)
            return true;
    }
    list.push_back(Drop(Q));
    return true;
}

std::uint64_t EvaGridPassesPlan::DropsAllowed(double length) const
{
    const double counted =
        std::max(std::min(StepControl().minHorizontalChange, StepControl().machTolerance),
                 kFinestCountedSpacing);
    const double drops =
        static_cast<double>(kLeastDropsPerSegment) + kDropsPerLeastSpacing * length / counted;
    // Not a number (a spacing that is none) takes the ceiling.
    return drops < static_cast<double>(kMaxDropsPerSegment) ? static_cast<std::uint64_t>(drops)
                                                            : kMaxDropsPerSegment;
}

bool EvaGridPassesPlan::ProjectSegment(CutList& list, const Cxy<double>& P, const Cxy<double>& Q,
                                       bool continuing)
{
    const Cxy<double> d{Q.x - P.x, Q.y - P.y};
    const double L = std::hypot(d.x, d.y);
    const double hMin = StepControl().minHorizontalChange;
    const std::uint64_t allowed = DropsAllowed(L);
    std::uint64_t made = 0;
    // A height whose doubles are coarser than the tolerance (a stray vertex
    // far up) can never settle: every pair about it needs a split, down to
    // the last bit of the positions.
    const double finestHeight = StepControl().machTolerance / kHeightResolution;
    bool unresolved = false;
    auto drop = [&](const Cxy<double>& at) {
        ++made;
        CSCutL cut = Drop(at);
        if (!(std::fabs(cut.position.z) <= finestHeight))
            unresolved = true;
        return cut;
    };
    const auto outOfDrops = [&] { return made >= allowed || unresolved; };
    if (!continuing || list.empty())
        list.push_back(drop(P));
    const auto first = std::prev(list.end());
    auto at = [&](double t) { return L == 0 ? P : Cxy<double>{P.x + t * d.x, P.y + t * d.y}; };
    auto parameterOf = [&](const CSCutL& g) {
        return L == 0 ? 0.5 : ((g.position.x - P.x) * d.x + (g.position.y - P.y) * d.y) / (L * L);
    };

    // Every point up to the last one is settled when a step begins; a step
    // that runs out of drops is taken back to it.
    bool settled = true;
    double t = 0;
    double next = NextParameter(0, d, L, list.back());
    for (;;) {
        next = std::min(std::max(next, t), 1.0);
        const auto A = std::prev(list.end());
        if (outOfDrops()) {
            settled = false;
            break;
        }
        list.push_back(drop(at(next)));
        const auto B = std::prev(list.end());
        if (!NeedsSplit(*A, *B)) {
            t = next;
            if (t >= 1)
                break;
            next = NextParameter(t, d, L, *B);
            continue;
        }

        // Refine backwards from the new point: halve every pair that needs
        // it, and drop the points a later one makes redundant.
        auto C = B;
        while (C != A && settled) {
            const auto D = std::prev(C);
            if (NeedsSplit(*D, *C) && HasPlaceBetween(*D, *C)) {
                if (outOfDrops()) {
                    settled = false;
                    break;
                }
                list.insert(C, drop(Midpoint(*D, *C)));
                continue;
            }
            const auto last = std::prev(list.end());
            if (D != A && !NeedsSplit(*D, *last))
                list.erase(C, last);
            C = D;
        }
        if (!settled) {
            list.erase(std::next(A), list.end());
            break;
        }

        // Thin out: from each anchor, jump to the farthest point that still
        // needs no split from it.
        for (auto E = A; E != std::prev(std::prev(list.end())) && E != std::prev(list.end());) {
            const auto beforeLast = std::prev(std::prev(list.end()));
            // The farthest within reach: a run of points that all need splits
            // from each other (a step that settled only at the last bits of
            // its positions) must not cost its length squared.
            auto F = E;
            for (std::size_t k = 0; k < kThinOutReach && F != beforeLast; ++k)
                ++F;
            bool found = false;
            for (; F != E; --F)
                if (!NeedsSplit(*E, *F)) {
                    found = true;
                    break;
                }
            if (found && std::next(E) != F) {
                list.erase(std::next(E), F);
                E = F;
            } else {
                E = std::next(E);
            }
        }

        const double tB = next;
        const auto last = std::prev(list.end());
        const auto G = std::prev(last);
        if (G != list.begin()) {
            const auto H = std::prev(G);
            const double s = parameterOf(*G);
            const double sNext = NextParameter(s, d, L, *G);
            // A refined point crowding the one before it: step on from it
            // instead, unless that would only repeat the drop just made.
            if (CompareXYDistance(*H, *G, hMin) < 0 && sNext >= t && sNext < tB) {
                list.pop_back();
                t = s;
                next = sNext;
                continue;
            }
        }
        t = tB;
        if (t >= 1)
            break;
        next = NextParameter(t, d, L, list.back());
    }
    // The points kept are settled chord by chord all the same: the cut
    // follows them.
    return SettleChords(list, first, allowed) && settled;
}

bool EvaGridPassesPlan::SettleChords(CutList& list, CutList::iterator from, std::uint64_t allowed)
{
    // The spacing test bounds the cusp by the contact normals at the ends,
    // which a crease between them hides, and it takes no chord shorter than
    // the least spacing apart, however steep: every chord is checked against
    // the drop halfway along it and halved until it keeps the tolerance or
    // is as short as the least spacing. A chord the cutter could gouge by
    // more than the tolerance is halved on until it cannot, the path taken
    // to turn between the ends where their tangents lie on both sides of
    // it: a chord from the top edge of a wall to its foot cuts into the edge
    // by as much as it leaves the edge short of where the cutter falls
    // clear, which two least spacings would otherwise allow.
    const double tolerance = StepControl().machTolerance;
    const double hMin = StepControl().minHorizontalChange;
    const CCutter& cutter = GetCutter();
    std::uint64_t made = 0;
    for (auto a = from; a != list.end() && std::next(a) != list.end();) {
        const auto b = std::next(a);
        const bool shortest = CompareXYDistance(*a, *b, 2 * hMin) <= 0;
        const bool safe =
            CompareXYDistance(*a, *b, tolerance) <= 0 ||
            ChordSagitta(Length(b->position - a->position), cutter.cornerRadius) <= tolerance;
        if ((shortest && safe) || !HasPlaceBetween(*a, *b)) {
            a = b;
            continue;
        }
        // A chord that is not known to be safe is not cut: the list ends
        // before it.
        if (made >= allowed) {
            list.erase(b, list.end());
            return false;
        }
        ++made;
        const CSCutL mid = Drop(Midpoint(*a, *b));
        const double off = mid.position.z - (a->position.z + b->position.z) * 0.5;
        bool split = !shortest && std::abs(off) > tolerance;
        if (!safe && !split)
            split = off > tolerance ||
                    m_chordTest.ChordMayGouge({a->position, WithoutFlag(a->contact)},
                                              {b->position, WithoutFlag(b->contact)}, true);
        if (split)
            list.insert(b, mid);
        else
            a = b;
    }
    return true;
}

void EvaGridPassesPlan::TellUnsettledSampling()
{
    if (m_unsettledTold)
        return;
    m_unsettledTold = true;
    CLogFilePtr(kLogWarning, GetDatabase()).AppendString(MessageText(kMsgPatternSamplingUnsettled));
}

bool EvaGridPassesPlan::AcceptedInMode(const CSCutL& point, bool secondary)
{
    SCutterLocation location{point.position, WithoutFlag(point.contact)};
    return AdjustContactPoint(location, secondary) >= 0;
}

void EvaGridPassesPlan::MarkCutPoints(CutList& list)
{
    if (list.empty())
        return;
    // Runs: a point inside the primary limits flags itself and, when no
    // point since the previous one left both limits, the run before it.
    auto runStart = list.begin();
    bool rejected = false;
    for (auto p = list.begin(); p != list.end(); ++p) {
        SetFlag(*p, false);
        if (AcceptedInMode(*p, false)) {
            if (!rejected)
                for (auto q = runStart; q != p; ++q)
                    SetFlag(*q, true);
            SetFlag(*p, true);
            runStart = std::next(p);
            rejected = false;
        } else if (!AcceptedInMode(*p, true)) {
            rejected = true;
        }
    }
    if (!rejected)
        for (auto q = runStart; q != list.end(); ++q)
            SetFlag(*q, true);

    // Transitions: bisect towards the place where the flag changes, until
    // the pair straddling it is shorter than the least spacing.
    const double hMin = StepControl().minHorizontalChange;
    for (auto X = list.begin(); X != list.end() && std::next(X) != list.end();) {
        const auto Y = std::next(X);
        const bool fx = Flagged(*X);
        const bool fy = Flagged(*Y);
        if (fx == fy) {
            X = Y;
            continue;
        }
        bool side = fx;
        for (auto U = X; U != Y;) {
            const auto V = std::next(U);
            const bool clean =
                side == fx && AcceptedInMode(*U, false) == fx && AcceptedInMode(*V, false) == fy;
            if (CompareXYDistance(*U, *V, hMin) <= 0 || !HasPlaceBetween(*U, *V) ||
                (!NeedsSplit(*U, *V) && !clean)) {
                if (U != X)
                    SetFlag(*U, side);
                if (clean)
                    side = fy;
                U = V;
            } else {
                list.insert(V, Drop(Midpoint(*U, *V)));
            }
        }
        X = Y;
    }

    // Walls: a steep step between two close points, not both inside, is
    // machined when the secondary limits take in walls.
    const double lower = contactHighTolerance;
    const double upper = contactLowTolerance;
    if (lower > 0 || upper < 0 || (lower <= 1 && 1 <= upper && rasterStepoverMode == 0))
        return;
    const double zStep = StepControl().maxVerticalChange;
    for (auto a = list.begin(); a != list.end() && std::next(a) != list.end(); ++a) {
        const auto b = std::next(a);
        if ((Flagged(*a) && Flagged(*b)) || CompareXYDistance(*a, *b, hMin) == 1 ||
            !(std::abs(a->position.z - b->position.z) > zStep))
            continue;
        bool wall = true;
        if (rasterStepoverMode != 0) {
            wall = false;
            for (const CSCutL* p : {&*a, &*b}) {
                const Cxyz<float> n = DecodeContactNormal(WithoutFlag(p->contact), GetCutter());
                double length = std::hypot(double(n.x), double(n.y));
                if (length == 0)
                    length = 1;
                const double along = (n.x * rasterDirection[0] + n.y * rasterDirection[1]) / length;
                if (std::abs(along) >= rasterStepoverLimits[0])
                    wall = true;
            }
        }
        if (wall) {
            SetFlag(*a, true);
            SetFlag(*b, true);
        }
    }
}

void EvaGridPassesPlan::WriteCutList(const CutList& list, bool hasLine, const PassLine&)
{
    if (list.empty())
        return;
    thinToolpath.andRule = m_strictSegments;
    // A straight pass: every segment takes the flag of its end point.
    thinToolpath.switchRule = hasLine;
    const double lift = thickness;
    bool first = true;
    for (const CSCutL& p : list) {
        const PipePoint point{p.position.x, p.position.y, p.position.z + lift};
        if (first)
            thinToolpath.StartPass(point, Flagged(p), CPipeThinToolpath::kGeneralPassKind, false);
        else
            thinToolpath.AddPoint(point, Flagged(p));
        first = false;
    }
    thinToolpath.EndChain();
}

void EvaGridPassesPlan::PrepareModel(LiveWorkUnit& unit)
{
    EvaBoxSet& surfaces = Surfaces();
    const CCutter& dropped = DroppedCutter();
    const auto reach = static_cast<float>(
        (dropped.profile.empty() ? 0.0 : dropped.profile.back().radius) + kReachSlack);
    // The boundaries may reach far beyond the model, where the cells would
    // hold nothing: they are built only where a drop can meet the model.
    surfaces.PrepareVertices();
    m_reach = FacetVertexBox(surfaces);
    FloatBox cells = BoundaryToolBoxSet().region;
    if (m_reach && m_reach->count > 0 && FiniteXY(*m_reach))
        cells = CutToReach(cells, GrownXY(*m_reach, reach));
    surfaces.PrepareForPlan(*this, cells, GetModelMargin(GetCutter(), 0.0), true, unit);
    m_dropStart = surfaces.baseZ;
    // A bulge's contact is reseated after the drop and a smoothed patch's
    // contact point lies off the model: their tips are no bound for the next
    // drop. A cutter the contact code cannot name fails in the drop itself.
    m_liftStarts = dropped.bulgeDepth == 0 && !surfaces.grid.smoothedFacets &&
                   !dropped.profileRadiusSquared.empty() &&
                   dropped.profile.size() <= kMaxContactProfilePoints;
    m_recentContacts.fill({0, 0, -std::numeric_limits<double>::infinity()});
    m_recentNext = 0;

    // Beyond the reach a drop meets nothing and rests where it starts; one
    // drop there gives the contact every such drop has.
    m_reach = FacetVertexBox(surfaces);
    if (!m_reach)
        return;
    if (m_reach->count > 0) {
        if (!FiniteXY(*m_reach)) {
            m_reach.reset();
            return;
        }
        *m_reach = GrownXY(*m_reach, reach);
    }
    const Cxy<double> away = m_reach->count > 0
                                 ? Cxy<double>{double(m_reach->xmax) + 1, double(m_reach->ymax) + 1}
                                 : Cxy<double>{0, 0};
    const SCutterLocation floor = DropCutterAt(away, m_dropStart);
    if (floor.tip.z != m_dropStart) {
        m_reach.reset();
        return;
    }
    m_floorDrop = {floor.tip, WithoutFlag(floor.contact)};
}

bool EvaGridPassesPlan::ComputePasses(LiveWorkUnit& unit)
{
    const std::size_t n = ZBands().size();
    const bool multiLevel = n > 1;
    {
        LiveWorkUnit child(unit, 0.1f);
        PrepareModel(child);
    }

    ProjectedPasses staggered;
    TArray<PassLine> staggeredLines;
    if (multiLevel && StaggerPasses) {
        StaggerPhase = !StaggerPhase;
        BuildPattern();
        {
            LiveWorkUnit child(unit, 0.45f);
            ProjectPasses(staggered, child);
        }
        staggeredLines = PassLines;
        PassLines.clear();
        PatternPoints.floats.clear();
        PassPolylines.clear();
        StaggerPhase = !StaggerPhase;
    }
    ProjectedPasses main;
    BuildPattern();
    {
        LiveWorkUnit child(unit, 0.9f);
        ProjectPasses(main, child);
    }
    if (multiLevel)
        StartFragGroup();

    IPassTrimmer* trimmer = SimultaneousPassTrimmer(*this);
    std::size_t counter = 0;
    EntityList written;
    for (std::size_t m = 0; m < n; ++m) {
        LiveWorkUnit level(unit, 0.9f + 0.1f * static_cast<float>(m + 1) / static_cast<float>(n));
        if (m > 0) {
            StartFragGroup();
            if (CFragAdjacency* adjacency = FragAdjacency())
                adjacency->groupLinks[static_cast<std::int64_t>(m - 1)] =
                    static_cast<std::int64_t>(m);
        }
        currentBand = static_cast<std::int64_t>(m);
        const bool useStaggered = StaggerPasses && multiLevel && m % 2 == 1;
        const ProjectedPasses& passes = useStaggered ? staggered : main;
        const TArray<PassLine>& lines = useStaggered ? staggeredLines : PassLines;
        const double floor = ZBands()[m].lo;
        for (std::size_t k = 0; k < passes.size(); ++k) {
            const bool hasLine = !lines.empty() && k < lines.size();
            const PassLine line = hasLine ? lines[k] : PassLine{};
            thinToolpath.Init(thinSettings, CPipeThinSettings{});
            for (const CutList& source : passes[k]) {
                CutList copy = source;
                if (multiLevel)
                    for (CSCutL& p : copy)
                        if (p.position.z < floor) {
                            p.position.z = floor;
                            p.contact = {};
                        }
                MarkCutPoints(copy);
                WriteCutList(copy, hasLine, line);
            }
            CEntityKey key = kNoEntity;
            EntityList frags;
            LiveWorkUnit write;
            thinToolpath.WriteToolpath(key, Database(), frags, trimmer, kTypeTessToolpathMill,
                                       write, static_cast<std::int32_t>(OutputFrags().Size()));
            // A pass whose cut lists were empty wrote nothing: there is no
            // toolpath to add or to link.
            if (key == kNoEntity)
                continue;
            written.Unite(frags);
            AddOutputFrag(key);
            LinkPass(counter);
            ++counter;
        }
        level.SetProgress(1.0f);
    }
    TrimPasses(written, GetBoolParameter(EnableTrimToBoundaries) ? &TrimBoundaryBoxSet() : nullptr,
               unit);
    return true;
}
