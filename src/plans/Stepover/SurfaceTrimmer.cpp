/*
 * Splits toolpath frags into the stretches where a cutter touches the surfaces and the stretches
 * where it is clear, and keeps one of the two. TrimFrag is the core: it scans for contact, joins,
 * extends and merges the stretches, then takes the complement; TrimPassList, Trim and TrimPieces
 * feed it from database keys, point grids and existing pieces. Stretches carry both exact
 * positions and distances along the frag, which CTrimmedFrag converts. For horizontal passes,
 * PrepareLevel slices the surfaces into loops that can answer clearance without a drop test. Setup
 * must come before SetupLevels, which reads its settings.
 */
#include "plans/Stepover/SurfaceTrimmer.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/ArcSpan2D.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessLinear.h"
#include "Templates/EntityHolder.h"

namespace {
// Bisection halves the bracket; past this many halvings a double bracket
// has no width left, whatever the tolerance.
constexpr int kMaxBisections = 64;
// Pass points are floats: a point this far below its level still counts as
// on it.
constexpr double kLevelSlack = 1e-4;  // mm

// Helices are sampled along their arc; vertical arcs and arcs of no known
// form along their chord.
bool SampledAsArc(const CFragIterator& walk)
{
    return IsHelicalKind(walk.kind) && walk.radius > 0;
}

// A chord segment gets a span too, with its arc flag off; PointAt and SegmentLength do not use it
// then.
ArcSpan2D SegmentArc(CFragIterator& walk)
{
    const bool asArc = SampledAsArc(walk);
    return {walk.centre.x, walk.centre.y, walk.radius, walk.start.x,
            walk.start.y,  walk.end.x,    walk.end.y,  asArc && walk.IsHelixSegment()};
}

// Gives the segment ends back unchanged for t at or beyond 0 and 1, so neighbouring segments agree
// exactly on their common vertex.
Cxyz<double> PointAt(const CFragIterator& walk, const ArcSpan2D& arc, double t)
{
    const Cxyz<double>& s = walk.start;
    const Cxyz<double>& e = walk.end;
    if (t <= 0)
        return s;
    if (t >= 1)
        return e;
    // Equal heights skip the blend, whose rounding could shift a horizontal segment slightly off
    // its level.
    const double z = s.z == e.z ? s.z : (1 - t) * s.z + t * e.z;
    if (SampledAsArc(walk)) {
        const Cxy<double> q = arc.PointAtParameter(t);
        return {q.x, q.y, z};
    }
    if (s.x == e.x && s.y == e.y)
        return {s.x, s.y, z};
    return {s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), z};
}

double SegmentLength(const CFragIterator& walk, const ArcSpan2D& arc)
{
    // Unrolls the helix into a right triangle: an arc 3 mm long in plan that climbs 4 mm measures
    // 5 mm. The sign of the sweep does not matter to hypot.
    if (SampledAsArc(walk))
        return std::hypot(arc.SweepAngle() * walk.radius, walk.end.z - walk.start.z);
    return Length(walk.end - walk.start);
}

bool IsFinitePoint(const Cxyz<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool IsBadLength(double value)
{
    // Written as a negated comparison so that NaN, which fails every ordering, is rejected
    // together with negative values.
    return !(value >= 0) || !std::isfinite(value);
}

// Whether b lies after a going round a closed frag of length loop.
double GapAlong(const CTrimmedFrag& frag, double fromEnd, double toStart)
{
    // On a closed frag of length 100, from an end at 95 to a start at 5 gives -90 and, once round
    // the seam, 10. On an open frag a negative result stays and means overlap.
    double gap = toStart - fromEnd;
    if (gap < 0 && frag.IsClosed())
        gap += frag.Length();
    return gap;
}

// An interval's end, unwrapped: a seam stretch ends past the loop length.
double UnwrappedEnd(const CTrimmedFrag& frag, const FragInterval& interval)
{
    // On a loop of 100 the stretch from 90 to 10 ends at 110, so lengths and overlaps can be
    // computed by plain subtraction.
    return interval.to < interval.from ? interval.to + frag.Length() : interval.to;
}

void SortByStart(FragIntervalList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const FragInterval& a, const FragInterval& b) { return a.from < b.from; });
}

// A whole closed loop scanned from its start: a run that reaches the end
// and one that left the start are one run over the seam, kept last.
void JoinAtSeam(const CTrimmedFrag& frag, FragIntervalList& list)
{
    if (!frag.IsClosed() || list.size() < 2)
        return;
    const FragInterval& first = list.front();
    const FragInterval& last = list.back();
    if (!(first.start == frag.Start()) || !(last.end == frag.End()))
        return;
    // Copied out before the list is changed, since first and last refer into it. On a loop of 100
    // the runs 0-10, 40-50 and 90-100 become 40-50 and 90 to 10.
    const FragInterval seam{last.start, first.end, last.from, first.to};
    list.pop_back();
    list.erase(list.begin());
    list.push_back(seam);
}

// Logs the key of the offending frag and then throws, so callers do not continue past it.
void RaiseBadFrag(CEntityDatabase& database, CEntityKey key)
{
    CString text;
    LoadMessageText(text, kMsgBadInputData);
    CLogFilePtr(kLogError, &database).AppendString(text).AppendText(" Frag ").AppendUnsigned(key);
    ThrowSourceLocationException(kMsgBadInputData);
}
}  // namespace

// Keeps a pointer to the queries object, which must outlive this one. Start, end, closedness and
// length are all read from a walk over the whole frag.
CTrimmedFrag::CTrimmedFrag(const CFragQueries& frag) : m_frag(&frag)
{
    CFragIterator whole(frag, false);
    m_start = whole.walkStart;
    m_end = whole.walkEnd;
    m_closed = whole.IsEmptyWalk();
    m_length = MeasureFragLength(whole, false);
}

// Builds the same view from a bare point array and grid. The grid needs at least one point,
// because the last index is count - 1; Trim skips empty grids before it gets here.
CTrimmedFrag::CTrimmedFrag(const FMsArray& points, const FGridC& grid, std::uint64_t pass)
    : m_points(points), m_grid(grid), m_pass(pass)
{
    FGridC view(grid);
    auto vertex = [&](std::uint64_t i) {
        const Cxyz<float> p = m_points.Point(GetGridPoint(view, i).PointIndex());
        return Cxyz<double>{p.x, p.y, p.z};
    };
    m_closed = grid.closed;
    m_start = {0, vertex(0), FragPosition::kStart};
    // Five points end at index 4 when open and back at index 0 when closed. Start and end of a
    // loop then share a point and differ by their position code.
    const std::uint64_t last = m_closed ? 0 : grid.count - 1;
    m_end = {last, vertex(last), FragPosition::kEnd};
    CFragIterator whole = Whole();
    m_length = MeasureFragLength(whole, false);
}

CFragIterator CTrimmedFrag::Walk(const FragPosition& from, const FragPosition& to) const
{
    if (m_frag)
        return CFragIterator(*m_frag, from, to);
    return CFragIterator(m_points, FMsArray(), m_grid, m_pass, from, to, false);
}

CFragIterator CTrimmedFrag::Whole() const
{
    if (m_frag)
        return CFragIterator(*m_frag, false);
    return Walk(m_start, m_end);
}

// Distance from the frag's start, by measuring the walk up to the position. On a loop the seam
// could mean 0 or the full length; the kEnd code decides, and other seam positions count as 0.
double CTrimmedFrag::DistanceTo(const FragPosition& position) const
{
    if (position == m_start ||
        (m_closed && AreSeamEquivalent(position, m_start) && position.code != FragPosition::kEnd))
        return 0;
    if (position == m_end)
        return m_length;
    CFragIterator walk = Walk(m_start, position);
    // Rounding in the partial walk must not push a position beyond the frag's end.
    return std::min(MeasureFragLength(walk, false), m_length);
}

// The reverse of DistanceTo. Distances outside the frag clamp to the exact start and end
// positions, which keeps IsWhole able to recognise them.
FragPosition CTrimmedFrag::At(double distance) const
{
    if (distance <= 0)
        return m_start;
    if (distance >= m_length)
        return m_end;
    CFragIterator walk = Whole();
    Cxyz<double> axis{0, 0, 1};
    double left = distance;
    return FindFragPositionAtDistance(walk, left, axis);
}

// Compares positions, not distances. TrimPassList relies on this to reuse the original frag
// instead of creating a copy of its full range.
bool CTrimmedFrag::IsWhole(const FragInterval& interval) const
{
    return interval.start == m_start && interval.end == m_end;
}

void CSurfaceTrimmer::Setup(const SSurfaceTrimSettings& settings, ISurfaceContact* contact)
{
    // Resolution and tolerance must be positive and finite, since they set the sampling step and
    // end the bisection. The last three are refused only when NaN: zero or less is a valid way to
    // switch off the joining or the coarse pass. The check precedes the assignment, so a rejected
    // call leaves the earlier settings in force.
    const bool bad = !(settings.resolution > 0) || !std::isfinite(settings.resolution) ||
                     !(settings.tolerance > 0) || !std::isfinite(settings.tolerance) ||
                     IsBadLength(settings.extension) || std::isnan(settings.joinGap) ||
                     std::isnan(settings.fragmentAllowance) ||
                     std::isnan(settings.defragmentThickness);
    if (bad)
        ThrowSourceLocationException(kMsgBadInputData);
    m_settings = settings;
    m_contact = contact;
}

// Mode 1 asks for the larger cutter of the coarse pass, mode 0 for the cutter of the fine pass. A
// point that is not finite raises before it can reach a comparison.
bool CSurfaceTrimmer::Contact(const Cxyz<double>& point, int mode)
{
    if (!IsFinitePoint(point))
        ThrowSourceLocationException(kMsgBadInputData);
    // Deep inside the loops of the level the larger cutter is clear: the
    // coarse pass answers such points without a drop.
    if (mode == 1 && LevelAnswers(point.z) && m_levelCovers[1]) {
        const double f = m_levels.flatRadius[1];
        // The search reaches 1 mm past the flat radius, so depths above the threshold can be
        // found: with a radius of 5 it looks 6 mm far and answers clear above 5.
        if (InsideDistance(point.x, point.y, std::max(f, 0.01) + 1.0) > f) {
            ++levelAnswers;
            return false;
        }
    }
    ++dropTests;
    return m_contact->InContact(point, mode);
}

// Tells whether the loops may speak for a point at this height. Callers must ask before they use
// m_loops. With the level at 10, a point at 9.99995 still qualifies and one at 9.9 does not.
bool CSurfaceTrimmer::LevelAnswers(double z) const
{
    return m_perLevel && m_levelPrepared && m_levelActive && m_loopsValid &&
           z >= m_levelHeight - kLevelSlack;
}

double CSurfaceTrimmer::InsideDistance(double x, double y, double searchRadius) const
{
    return MeasureInteriorDistance2D(x, y, searchRadius, *m_loops->set);
}

// Returns true when the loops prove the entire segment clear; false means undecided, and the
// caller samples it. The flag deep goes in as the answer for the start when knownStart is set, and
// comes out as the answer for the end.
bool CSurfaceTrimmer::IsSegmentClear(CFragIterator& walk, int mode, bool knownStart, bool& deep)
{
    const double f = m_levels.flatRadius[mode == 1 ? 1 : 0];
    const double d = std::max(f, 0.01);
    // Slightly more than d, so that a depth just over the flat radius can be told from one equal
    // to it. A flat radius of 0 gives 0.01 and 0.011.
    const double e = d + 0.001;
    if (!knownStart)
        deep = InsideDistance(walk.start.x, walk.start.y, e) > f;
    IntervalList near;
    RadialCrossingList crossings;
    if (SampledAsArc(walk)) {
        MeasureRadSegsArc2D m(SegmentArc(walk), d, &near, &crossings);
        VisitToolBoxSet(*m_loops->set, m);
    } else {
        MeasureRadSegs2D m({walk.start.x, walk.start.y}, {walk.end.x, walk.end.y}, d, nullptr,
                           &near, &crossings);
        VisitToolBoxSet(*m_loops->set, m);
    }
    // No loop within reach: the segment stays on the side of its start.
    if (near.empty() && crossings.empty())
        return deep;
    // Measured at the end point so the next segment can start from it without a second query.
    deep = InsideDistance(walk.end.x, walk.end.y, e) > f;
    return false;
}

void CSurfaceTrimmer::SetupLevels(SSurfaceTrimLevels levels)
{
    m_levels = std::move(levels);
    m_slice = m_levels.weave;
    m_sliceHeight = m_levels.sliceHeight;
    // Keeping the exterior keeps what is clear: it never works per level.
    m_perLevel = m_levels.surfaces != nullptr && !m_settings.keepExterior;
    const double ball = m_levels.weave.cutter.radius;
    // The level loops can replace a drop test for a cutter whose reach is no more than its flat
    // radius plus the weave's ball. With a flat radius of 5 and a ball of 1, a reach of 6
    // qualifies and 6.5 does not.
    for (int m = 0; m < 2; ++m)
        m_levelCovers[m] = m_levels.reach[m] <= m_levels.flatRadius[m] + ball + 1e-9;
    // Loops of an earlier setup belong to other surfaces or cutters, so the next level has to be
    // sliced afresh.
    m_loops.reset();
    m_loopsValid = m_levelPrepared = m_levelActive = false;
}

// Slices the surfaces for one pass height and makes that level the active one. Without level work,
// settings or a trimmer that is switched on it returns at once and leaves the level state alone.
void CSurfaceTrimmer::PrepareLevel(double height, LiveWorkUnit& unit)
{
    if (!m_perLevel || !IsSetUp() || m_skip)
        return;
    const CutterProfile& profile = m_slice.cutter.profile;
    const double top = profile.empty() ? 0.0 : profile.back().height;
    m_slice.CopyIntervals(m_levels.weave);
    m_slice.box[4] = static_cast<float>(height - m_levels.margin - 0.1);
    // Uses the height of the previous slice, so it must run before m_sliceHeight is replaced. For
    // height 10, margin 0.5, previous slice 12 and a profile 3 high, the box runs from 9.4 to 15.1
    // and the new slice lies at 9.5.
    m_slice.box[5] = static_cast<float>(m_sliceHeight + top + 0.1);
    m_sliceHeight = height - m_levels.margin;
    {
        LiveWorkUnit child(unit, 1.0f);
        m_slice.SliceAtHeight(m_sliceHeight, *m_levels.surfaces, child);
    }
    auto loops = std::make_shared<SLevelLoops>();
    m_loopsValid = BuildLevelLoops(m_slice, *loops);
    // On failure the old loops stay in place, but m_loopsValid is false and LevelAnswers keeps
    // them from being used.
    if (m_loopsValid)
        m_loops = std::move(loops);
    m_levelHeight = height;
    // Set even when no loops came out, so the same height is not sliced again for each pass; its
    // points are then drop tested.
    m_levelPrepared = true;
    m_levelActive = true;
    unit.SetProgress(1.0f);
}

// Turns the slice into closed-off rows of points and builds a box set over them for distance
// queries. Returns false when no row has at least two points.
bool CSurfaceTrimmer::BuildLevelLoops(CWeave& weave, SLevelLoops& loops)
{
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    const CPipeThinSettings main{1, 0.001, std::cos(179.5 * kDegree), 0,
                                 0, true,  std::cos(0.0001),          std::sin(0.0001)};
    const CPipeThinSettings alternate{0, 0, 0, 0, 0, false, 1.0, 0};
    CPipeThinToolpath toolpath(main, alternate);
    toolpath.pointTolerance = 0.0003;
    weave.ExtractLoops(toolpath);
    toolpath.FinishPasses();
    toolpath.ToValueGrids(loops.points, loops.grids, true);
    toolpath.Clear();
    loops.rows.clear();
    for (const TGridC& grid : loops.grids)
        if (FGridC(grid).count >= 2)
            loops.rows.emplace_back(grid);
    if (loops.rows.empty())
        return false;
    // The set receives the address of the rows, so the vector must be complete first: growing it
    // later could move its storage.
    loops.set = std::make_unique<ToolBoxSetRaw>(FMsArray(loops.points), loops.rows.data(),
                                                static_cast<std::uint32_t>(loops.rows.size()), -1,
                                                true, false, true);
    loops.set->BuildToolBoxSetRoundEverything(false, -1.0f, 1.0f);
    return true;
}

// Sorts the collection's frags into those on a horizontal plane, paired with their height, and the
// rest. GetInputToolpath then numbers them in that order.
void CSurfaceTrimmer::CollectLevelInputs(CEntityDatabase& database, CEntityKey collection)
{
    m_levelInputs.clear();
    m_otherInputs.clear();
    std::vector<CEntityKey> keys;
    {
        CEntityHolderR<CTessCollection> source(&database, collection);
        keys = source->GetMembers().Elements();
    }
    for (const CEntityKey key : keys) {
        CEntityKey toolpathKey = kNoEntity;
        {
            CEntityHolderR<CToolpathFrag> frag(&database, key);
            toolpathKey = frag->toolpathKey;
        }
        const CEntityHolderR<CTessLinearBase> toolpath(&database, toolpathKey);
        const auto& points = toolpath->points;
        // The height is stored negated so that an ascending sort puts the highest level first: 5,
        // 12 and 8 become -12, -8, -5. Frags of equal height end up side by side and share one
        // slice.
        if (points.planar && points.HasZeroDirection())
            m_levelInputs.emplace_back(-static_cast<float>(points.offset), key);
        else
            m_otherInputs.push_back(key);
    }
    std::sort(m_levelInputs.begin(), m_levelInputs.end());
}

CEntityKey CSurfaceTrimmer::GetInputToolpath(std::size_t i, LiveWorkUnit& unit)
{
    if (i < m_levelInputs.size()) {
        const double height = -static_cast<double>(m_levelInputs[i].first);
        // A new slice is made for the first input, after a height change or when none exists, so
        // starting over at 0 always refreshes the level.
        if (i == 0 || !m_levelPrepared || height != m_levelHeight)
            PrepareLevel(height, unit);
        m_levelActive = m_levelPrepared;
        return m_levelInputs[i].second;
    }
    LeaveLevel();
    // Indices past the level inputs continue into the others; one beyond both lists raises
    // std::out_of_range.
    return m_otherInputs.at(i - m_levelInputs.size());
}

FragPosition CSurfaceTrimmer::RefineCrossing(CFragIterator& walk, double low, double high,
                                             bool lowState, int mode)
{
    const ArcSpan2D arc = SegmentArc(walk);
    Cxyz<double> lowPoint = PointAt(walk, arc, low);
    Cxyz<double> highPoint = PointAt(walk, arc, high);
    // Low stays on the old state and high on the new one, and each test halves the gap. From 0.5
    // mm apart with a tolerance of 0.01, six halvings reach 0.0078.
    for (int i = 0; i < kMaxBisections && Length(highPoint - lowPoint) > m_settings.tolerance;
         ++i) {
        const double mid = 0.5 * (low + high);
        const Cxyz<double> p = PointAt(walk, arc, mid);
        if (Contact(p, mode) != lowState) {
            high = mid;
            highPoint = p;
        } else {
            low = mid;
            lowPoint = p;
        }
    }
    // The far side of the change: the position is already on the new state.
    return walk.GetPosition(highPoint);
}

// Walks the span and appends the stretches in contact, in walking order. The state holds the
// answer at the last tested point and pending the start of the stretch now open, so one pass is
// enough.
void CSurfaceTrimmer::ScanSpan(const CTrimmedFrag& frag, const FragInterval& span, int mode,
                               FragIntervalList& out)
{
    const bool whole = frag.IsWhole(span);
    CFragIterator walk = whole ? frag.Whole() : frag.Walk(span.start, span.end);
    // Keeping the exterior keeps what no sample found in contact: a contact
    // narrower than the resolution would keep a colliding stretch, so the
    // samples there lie no further apart than the tolerance.
    double step = m_settings.resolution;
    if (m_settings.keepExterior && mode == 0)
        step = std::min(step, m_settings.tolerance);

    bool state = Contact(span.start.point, mode);
    FragPosition pending = span.start;
    auto close = [&](const FragPosition& end) {
        // A contact that ends where it began has no length and is dropped.
        if (end == pending)
            return;
        out.push_back({pending, end, frag.DistanceTo(pending), frag.DistanceTo(end)});
    };
    // Whether deep holds the answer of the previous segment's end.
    bool deepKnown = false;
    bool deep = false;
    do {
        // In a do-while loop continue still evaluates walk.Next(), so skipped segments do not
        // stall the walk.
        if (!walk.loaded)
            continue;
        // The shortcut applies while the walk is clear. Both ends must be on or above the level,
        // hence the lower one is tested.
        if (!state && m_levelCovers[mode == 1 ? 1 : 0] &&
            LevelAnswers(std::min(walk.start.z, walk.end.z))) {
            const bool clear = IsSegmentClear(walk, mode, deepKnown, deep);
            deepKnown = true;
            if (clear) {
                ++clearSegments;
                continue;
            }
        } else {
            // This segment is sampled without measuring its end against the loops, so the next one
            // has to determine its own start.
            deepKnown = false;
        }
        const ArcSpan2D arc = SegmentArc(walk);
        const double length = SegmentLength(walk, arc);
        const double ratio = length / step;
        // At least one sample falls on every segment, at its end. The cap keeps the conversion to
        // an integer within range for a huge ratio.
        const std::uint64_t n =
            ratio > 1 ? static_cast<std::uint64_t>(std::min(ratio, 1e9)) : std::uint64_t{1};
        double previous = 0;
        for (std::uint64_t k = 1; k <= n; ++k) {
            const double t = k == n ? 1.0 : static_cast<double>(k) / static_cast<double>(n);
            const bool now = Contact(PointAt(walk, arc, t), mode);
            if (now != state) {
                // The change lies between the previous sample and this one. Leaving contact closes
                // the open stretch there; entering it starts a new one.
                const FragPosition crossing = RefineCrossing(walk, previous, t, state, mode);
                if (state)
                    close(crossing);
                else
                    pending = crossing;
                state = now;
            }
            previous = t;
        }
    } while (walk.Next());
    // A contact still open when the walk ends runs to the end of the span.
    if (state)
        close(span.end);
}

// Joins neighbouring runs whose gap is at most the allowance: 10-20, 22-30 and 60-70 with 3 give
// 10-30 and 60-70. The list must be in order along the frag.
FragIntervalList CSurfaceTrimmer::JoinRuns(const CTrimmedFrag& frag, const FragIntervalList& list,
                                           double allowance, bool wholeLoop)
{
    FragIntervalList out;
    if (list.empty())
        return out;
    const std::size_t n = list.size();
    std::size_t first = 0;
    // On a loop of 100 with runs 5-20, 22-40 and 90-98 the gaps are 2, 50 and 7. Starting at 90
    // lets an allowance of 8 join them all into 90 to 40. The longest gap itself is not tested, so
    // it stays open here.
    if (wholeLoop && n > 1) {
        // Round the whole loop the run starts after its longest gap.
        double longest = -1;
        for (std::size_t i = 0; i < n; ++i) {
            const FragInterval& a = list[i];
            const FragInterval& b = list[(i + 1) % n];
            const double gap = GapAlong(frag, a.to, b.from);
            if (gap > longest) {
                longest = gap;
                first = (i + 1) % n;
            }
        }
    }
    FragInterval run = list[first];
    for (std::size_t k = 1; k < n; ++k) {
        const FragInterval& next = list[(first + k) % n];
        if (GapAlong(frag, run.to, next.from) <= allowance) {
            run.end = next.end;
            run.to = next.to;
        } else {
            out.push_back(run);
            run = next;
        }
    }
    out.push_back(run);
    return out;
}

// Lengthens each stretch at both ends. Open frags clamp: with length 100 and extension 5, 2-30
// becomes 0-35. On a loop of 100 the same stretch runs from 97 round the seam to 35. Overlaps that
// arise are left for Merge.
FragIntervalList CSurfaceTrimmer::Extend(const CTrimmedFrag& frag, const FragIntervalList& list,
                                         double extension)
{
    if (!(extension > 0) || list.empty() || frag.IsWhole(list.front()))
        return list;
    const double loop = frag.Length();
    FragIntervalList out;
    for (const FragInterval& interval : list) {
        double from = interval.from - extension;
        double to = UnwrappedEnd(frag, interval) + extension;
        if (!frag.IsClosed()) {
            from = std::max(from, 0.0);
            to = std::min(to, loop);
            out.push_back({frag.At(from), frag.At(to), from, to});
            continue;
        }
        // A stretch that meets itself covers the loop, which makes the others redundant.
        if (to - from >= loop) {
            out.clear();
            out.push_back(frag.WholeInterval());
            return out;
        }
        // Round the seam: both ends back onto the loop.
        if (from < 0)
            from += loop;
        if (to > loop)
            to -= loop;
        // Uses the stored seam positions at the exact ends, so later comparisons with Start and
        // End hold.
        FragPosition start = from == 0 ? frag.Start() : frag.At(from);
        FragPosition end = to == loop ? frag.End() : frag.At(to);
        out.push_back({start, end, from, to});
    }
    // Wrapping can move a first stretch to the end of the loop, so the order has to be restored.
    SortByStart(out);
    return out;
}

// Unites stretches in order of their start. Mode 0 takes those that overlap and leaves touching
// ones apart; mode 1 also bridges gaps up to joinGap and does nothing when that is zero or less.
FragIntervalList CSurfaceTrimmer::Merge(const CTrimmedFrag& frag, const FragIntervalList& list,
                                        int mode, double joinGap)
{
    if (list.empty())
        return list;
    if (frag.IsWhole(list.front())) {
        FragIntervalList whole;
        whole.push_back(list.front());
        return whole;
    }
    if (mode == 1 && !(joinGap > 0))
        return list;
    const double loop = frag.Length();
    auto joins = [&](double runEnd, double nextStart) {
        return mode == 0 ? nextStart < runEnd : nextStart - runEnd <= joinGap;
    };
    FragIntervalList sorted = list;
    SortByStart(sorted);
    FragIntervalList out;
    FragInterval run = sorted.front();
    double runEnd = UnwrappedEnd(frag, run);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const FragInterval& next = sorted[i];
        const double nextEnd = UnwrappedEnd(frag, next);
        if (joins(runEnd, next.from)) {
            // A stretch inside the current run must not shorten it: 10-50 followed by 20-30 stays
            // 10-50.
            if (nextEnd > runEnd) {
                run.end = next.end;
                run.to = next.to;
                runEnd = nextEnd;
            }
        } else {
            out.push_back(run);
            run = next;
            runEnd = nextEnd;
        }
    }
    // The first run is viewed one loop further on. On a loop of 100, a last run from 90 to 104
    // overlaps a first run of 3-20, seen as 103-120, and the two become 90 to 20.
    if (frag.IsClosed() && !out.empty() && joins(runEnd, out.front().from + loop)) {
        // The last run reaches round the seam into the first.
        const double firstEnd = UnwrappedEnd(frag, out.front()) + loop;
        if (std::max(runEnd, firstEnd) - run.from >= loop) {
            out.clear();
            out.push_back(frag.WholeInterval());
            return out;
        }
        if (firstEnd > runEnd) {
            run.end = out.front().end;
            run.to = out.front().to;
        }
        out.erase(out.begin());
    }
    if (frag.IsClosed() && UnwrappedEnd(frag, run) - run.from >= loop) {
        out.clear();
        out.push_back(frag.WholeInterval());
        return out;
    }
    out.push_back(run);
    return out;
}

// Returns what the list leaves over. On a length of 100, 10-20 and 50-60 leave 0-10, 20-50 and
// 60-100 when open, but 20-50 and 60 to 10 on a loop. An empty list gives the whole frag and a
// whole stretch gives nothing.
FragIntervalList CSurfaceTrimmer::Complement(const CTrimmedFrag& frag, const FragIntervalList& list)
{
    FragIntervalList out;
    if (list.empty()) {
        out.push_back(frag.WholeInterval());
        return out;
    }
    if (frag.IsWhole(list.front()))
        return out;
    const double loop = frag.Length();
    FragIntervalList sorted = list;
    SortByStart(sorted);
    auto gap = [&](const FragInterval& a, const FragInterval& b) {
        // Touching stretches leave nothing between them; the seam test also catches a loop's start
        // and end, which are the same place under different positions.
        if (a.end == b.start || AreSeamEquivalent(a.end, b.start))
            return;
        out.push_back({a.end, b.start, a.to, b.from});
    };
    if (!frag.IsClosed()) {
        const FragInterval& first = sorted.front();
        if (first.from > 0)
            out.push_back({frag.Start(), first.start, 0, first.from});
        for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
            gap(sorted[i], sorted[i + 1]);
        const FragInterval& last = sorted.back();
        if (last.to < loop)
            out.push_back({last.end, frag.End(), last.to, loop});
        return out;
    }
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
        gap(sorted[i], sorted[i + 1]);
    const FragInterval& last = sorted.back();
    const FragInterval& first = sorted.front();
    // With one stretch ending at the seam and another starting there, no remainder lies between
    // last and first.
    const bool meetAtSeam = (last.to == loop || last.to == 0) && first.from == 0;
    if (!meetAtSeam && !(sorted.size() == 1 && UnwrappedEnd(frag, last) - last.from >= loop)) {
        // A last stretch ending at the full length leaves a remainder that starts at 0, so it does
        // not count as one that wraps.
        const double from = last.to >= loop ? 0 : last.to;
        const FragPosition start = last.to >= loop ? frag.Start() : last.end;
        out.push_back({start, first.start, from, first.from});
    }
    SortByStart(out);
    return out;
}

// Returns the kept stretches and, if asked, the removed ones. When the trimmer is not set up the
// whole frag is kept and trimmedOut is left untouched.
FragIntervalList CSurfaceTrimmer::TrimFrag(const CTrimmedFrag& frag, FragIntervalList* trimmedOut,
                                           LiveWorkUnit& unit)
{
    FragIntervalList kept;
    if (!IsSetUp()) {
        kept.push_back(frag.WholeInterval());
        return kept;
    }
    const FragInterval whole = frag.WholeInterval();
    // Coarse stretches with the larger cutter, then the contact stretches
    // inside each of them, joined within it.
    FragIntervalList coarse;
    if (m_settings.defragmentThickness > 0) {
        LiveWorkUnit child(unit, 0.4f);
        ScanSpan(frag, whole, 1, coarse);
        JoinAtSeam(frag, coarse);
    } else {
        coarse.push_back(whole);
    }
    FragIntervalList contacts;
    {
        LiveWorkUnit child(unit, 0.8f);
        for (std::size_t i = 0; i < coarse.size(); ++i) {
            FragIntervalList fine;
            ScanSpan(frag, coarse[i], 0, fine);
            const bool wholeLoop = frag.IsClosed() && frag.IsWhole(coarse[i]);
            if (wholeLoop)
                JoinAtSeam(frag, fine);
            for (const FragInterval& joined :
                 JoinRuns(frag, fine, m_settings.fragmentAllowance, wholeLoop))
                contacts.push_back(joined);
            child.SetProgress(i + 1, coarse.size());
        }
    }
    // The order matters: extension can make stretches overlap, the first merge unites those, and
    // only then are the remaining gaps compared with joinGap.
    contacts = Extend(frag, contacts, m_settings.extension);
    contacts = Merge(frag, contacts, 0, 0);
    contacts = Merge(frag, contacts, 1, m_settings.joinGap);

    // Taken from the finished contacts, so kept and removed parts share their boundary positions.
    // With keepExterior the two change roles: a contact of 40-50 extended by 2 removes 38-52.
    FragIntervalList removed = Complement(frag, contacts);
    if (m_settings.keepExterior)
        std::swap(contacts, removed);
    if (trimmedOut)
        *trimmedOut = std::move(removed);
    kept = std::move(contacts);
    intervals += kept.size();
    unit.SetProgress(1.0f);
    return kept;
}

// Trims database frags and returns the resulting keys. An untrimmed frag appears under its
// original key, so the output can contain input entities and must not be treated as newly made
// throughout. When trimming is skipped, the input list comes back as it is.
EntityList CSurfaceTrimmer::TrimPassList(CEntityDatabase& database, const EntityList& keys,
                                         EntityList* trimmedOut, LiveWorkUnit& unit)
{
    if (m_skip)
        return keys;
    EntityList out(true);
    for (CEntityKey key : keys.Elements()) {
        Quaternion identity = IdentityOrientation();
        CFragQueriesHolder holder;
        holder.Assign(CreateEvaluator(database, key, identity, 0));
        const CFragQueries& queries = *holder.Get();
        const CTrimmedFrag frag(queries);
        {
            // Every segment is checked before the scan, so a bad coordinate is reported with its
            // frag key and nothing is created for that frag.
            CFragIterator walk = frag.Whole();
            do {
                if (!IsFinitePoint(walk.start) || !IsFinitePoint(walk.end))
                    RaiseBadFrag(database, key);
            } while (walk.Next());
            if (!std::isfinite(frag.Length()))
                RaiseBadFrag(database, key);
        }
        FragIntervalList removed;
        const FragIntervalList kept = TrimFrag(frag, trimmedOut ? &removed : nullptr, unit);
        const bool reversed = queries.GetFrag().reversed;
        auto write = [&](const FragIntervalList& list, EntityList& into) {
            for (const FragInterval& interval : list) {
                if (frag.IsWhole(interval)) {
                    into.Add(key);
                    continue;
                }
                // An end before the start on a loop means the stretch crosses the seam, which the
                // range creation has to be told.
                const bool wraps = frag.IsClosed() && interval.to < interval.from;
                CEntityKey made = kNoEntity;
                CreateToolpathFragRange(made, database, key, interval.start, interval.end, reversed,
                                        wraps);
                into.Add(made);
            }
        };
        write(kept, out);
        if (trimmedOut)
            write(removed, *trimmedOut);
    }
    return out;
}

// Trims passes held in memory. The result has one row per grid, at the same index; an empty grid
// or one with nothing kept has an empty row.
std::vector<std::vector<FragPositionPair>>
CSurfaceTrimmer::Trim(const FMsArray& points, const std::vector<TGridC>& grids, LiveWorkUnit& unit)
{
    std::vector<std::vector<FragPositionPair>> kept(grids.size());
    if (m_perLevel) {
        // Passes in one horizontal plane are trimmed on their level; any
        // others off every level.
        if (points.planar && points.HasZeroDirection()) {
            if (!m_levelPrepared || points.offset != m_levelHeight) {
                // A separate work unit, so the slicing does not advance the caller's progress.
                LiveWorkUnit preparation;
                PrepareLevel(points.offset, preparation);
            }
            m_levelActive = m_levelPrepared;
        } else {
            LeaveLevel();
        }
    }
    for (std::size_t i = 0; i < grids.size(); ++i) {
        LiveWorkUnit child(unit, static_cast<float>(i + 1) / static_cast<float>(grids.size()));
        const FGridC grid(grids[i]);
        if (grid.count == 0)
            continue;
        const CTrimmedFrag frag(points, grid, i);
        for (const FragInterval& interval : TrimFrag(frag, nullptr, child))
            kept[i].push_back({interval.start, interval.end});
    }
    return kept;
}

// Intersects pieces chosen earlier with what trimming keeps. The frag is trimmed once as a whole
// and each piece is then cut against all kept stretches, so one piece can come out as several. An
// unset first position stands for the whole frag.
std::vector<FragPositionPair>
CSurfaceTrimmer::TrimPieces(const CTrimmedFrag& frag, const std::vector<FragPositionPair>& pieces,
                            LiveWorkUnit& unit)
{
    const FragIntervalList kept = TrimFrag(frag, nullptr, unit);
    const double loop = frag.Length();
    std::vector<FragPositionPair> out;
    for (const FragPositionPair& piece : pieces) {
        FragInterval p = frag.WholeInterval();
        if (!piece.first.IsUnset()) {
            p = {piece.first, piece.second, frag.DistanceTo(piece.first),
                 frag.DistanceTo(piece.second)};
        }
        const double pEnd = UnwrappedEnd(frag, p);
        for (const FragInterval& k : kept) {
            const double kEnd = UnwrappedEnd(frag, k);
            // A stretch over the seam also meets the piece one loop on.
            for (const double shift : {0.0, -loop, loop}) {
                if (shift != 0 && !frag.IsClosed())
                    continue;
                // On a loop of 100, a kept stretch from 90 to 10 is 90-110 and misses a piece of
                // 0-30. Shifted by -100 it is -10 to 10, and the overlap is 0-10.
                const double low = std::max(p.from, k.from + shift);
                const double high = std::min(pEnd, kEnd + shift);
                if (!(high > low))
                    continue;
                auto at = [&](double d, const FragPosition& a, double da, const FragPosition& b,
                              double db) {
                    // A bound that coincides with an existing end reuses that exact position
                    // instead of finding it again by distance. Other distances past the seam fold
                    // back first, so 105 on a loop of 100 becomes 5.
                    if (d == da)
                        return a;
                    if (d == db)
                        return b;
                    return frag.At(frag.IsClosed() ? std::fmod(d, loop) : d);
                };
                out.push_back({at(low, p.start, p.from, k.start, k.from + shift),
                               at(high, p.end, pEnd, k.end, kEnd + shift)});
            }
        }
    }
    return out;
}
