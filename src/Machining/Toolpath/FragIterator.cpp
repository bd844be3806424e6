/*
 * Steps along a stretch of one toolpath pass and unpacks its grid codes into lines and arcs, which
 * the later methods sum, box, write out or measure. The constructors bind the arrays, set
 * direction and ends, then rewind, which loads the first segment. Next moves currentIndex and
 * calls LoadSegment, which reads the walk's ends, wrapCount and the fixed height to fill the
 * record. Methods that run over the walk begin at the current segment and use the walk up, so a
 * second run needs a rewind first. An arc's centre takes a grid position of its own between its
 * two vertices.
 */
#include "Machining/Toolpath/FragIterator.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Geometry/ArcSpan3D.h"
#include "Geometry/FloatBox.h"
#include "Geometry/PolygonCheck.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/GeometrySink.h"
#include "Tessellation/MeasureVectorRange.h"

namespace {

// Chord height of the chords that stand for helical arcs in the area sum.
constexpr double kClockwiseChordTolerance = 0.001;  // mm

// A walk goes past its start index at most this often: a wrap flag on an
// open pass, whose end index is never met, still ends.
constexpr std::uint64_t kMaxStartPasses = 3;

// The vector a segment reports when the toolpath does not carry one for every point.
const Cxyz<double> kUp{0, 0, 1};

// The identity is tested first so that unrotated points come back unchanged, without rounding from
// the quaternion arithmetic.
Cxyz<double> Rotated(const Quaternion& rotation, const Cxyz<double>& p)
{
    return IsIdentityQuaternion(rotation) ? p : QuaternionRotate(rotation, p);
}

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

double XYLength(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}
}  // namespace

// The list copies every plain field and view by hand, so a field added to the class must be added
// here too or the moved walk gets its default. The toolpath reference is handed over in the body.
CFragIterator::CFragIterator(CFragIterator&& other)
    : kind(other.kind), start(other.start), end(other.end), centre(other.centre),
      radius(other.radius), startVector(other.startVector), endVector(other.endVector),
      loaded(other.loaded), mustWrap(other.mustWrap), backwards(other.backwards),
      passIndex(other.passIndex), wrapCount(other.wrapCount), currentIndex(other.currentIndex),
      walkStart(other.walkStart), walkEnd(other.walkEnd), m_fragEvaluator(other.m_fragEvaluator),
      m_points(other.m_points), m_vectors(other.m_vectors), m_grid(other.m_grid),
      m_hasVectors(other.m_hasVectors), m_startFeedFactor(other.m_startFeedFactor),
      m_endFeedFactor(other.m_endFeedFactor), m_fixedHeightOn(other.m_fixedHeightOn),
      m_fixedHeight(other.m_fixedHeight)
{
    TransferEntityReference(m_toolpath, other.m_toolpath);
}

// A frag's start and end are kept in grid order, whatever its direction. A reversed frag from
// index 2 to 7, walked with reverse false, therefore gets backwards true, begins at 7 and finishes
// at 2; with reverse true the two flags cancel and it runs from 2 to 7.
CFragIterator::CFragIterator(const CFragQueries& frag, bool reverse) : m_fragEvaluator(&frag)
{
    const CToolpathFrag& f = frag.GetFrag();
    backwards = reverse != f.reversed;
    walkStart = backwards ? f.end : f.start;
    walkEnd = backwards ? f.start : f.end;
    OpenToolpath(frag.GetFragDatabase(), f.toolpathKey, f.passIndex);
    Rewind();
}

CFragIterator::CFragIterator(const CFragQueries& frag, const FragPosition& from,
                             bool inFragDirection)
    : m_fragEvaluator(&frag)
{
    const CToolpathFrag& f = frag.GetFrag();
    backwards = inFragDirection ? f.reversed : !f.reversed;
    walkStart = from;
    walkEnd = backwards ? f.start : f.end;
    OpenToolpath(frag.GetFragDatabase(), f.toolpathKey, f.passIndex);
    Rewind();
}

CFragIterator::CFragIterator(const CFragQueries& frag, const FragPosition& from,
                             const FragPosition& to)
    : CFragIterator(frag, from, to, frag.GetFrag().reversed)
{
}

CFragIterator::CFragIterator(const CFragQueries& frag, const FragPosition& from,
                             const FragPosition& to, bool walkBackwards)
    : m_fragEvaluator(&frag)
{
    const CToolpathFrag& f = frag.GetFrag();
    backwards = walkBackwards;
    walkStart = from;
    walkEnd = to;
    OpenToolpath(frag.GetFragDatabase(), f.toolpathKey, f.passIndex);
    Rewind();
}

// Holds no toolpath reference, so the caller must keep the arrays alive for the whole walk. The
// grid alone selects the pass; the pass number is only recorded. With no frag evaluator, Rewind
// would do nothing, hence the rewind on the grid.
CFragIterator::CFragIterator(const FMsArray& points, const FMsArray& vectors, const FGridC& grid,
                             std::uint64_t pass, const FragPosition& from, const FragPosition& to,
                             bool walkBackwards)
{
    backwards = walkBackwards;
    passIndex = pass;
    walkStart = from;
    walkEnd = to;
    ResetSegment();
    Bind(points, vectors, grid);
    RewindOnGrid();
}

CFragIterator::CFragIterator(CEntityDatabase& database, CEntityKey toolpathKey, std::uint64_t pass)
{
    // Must come first: the ends below are read through the grid and points that this binds.
    OpenToolpath(database, toolpathKey, pass);
    walkStart = {0, {}, FragPosition::kStart};
    walkEnd = {0, {}, FragPosition::kEnd};
    // An empty pass leaves both ends at index 0 with zero points; LoadSegment then loads nothing
    // and Next answers false.
    if (m_grid.count != 0) {
        walkStart.point = VertexPoint(Code(0));
        // On a closed pass both ends name position 0, so the walk has to go round to finish. An
        // open pass of 6 positions ends at index 5.
        walkEnd.index = m_grid.closed ? 0 : m_grid.count - 1;
        walkEnd.point = VertexPoint(Code(walkEnd.index));
    }
    RewindOnGrid();
}

CFragIterator::~CFragIterator() = default;

void CFragIterator::OpenToolpath(CEntityDatabase& database, CEntityKey toolpathKey,
                                 std::uint64_t pass)
{
    passIndex = pass;
    ResetSegment();
    // The reference is taken before the views are bound, since they point into the toolpath's own
    // arrays.
    m_toolpath.Acquire(&database, toolpathKey);
    const CTessLinearBase& toolpath = *m_toolpath;
    if (pass >= toolpath.passes.size())
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    // Boundaries of the older linear kinds carry no vectors.
    const auto* withAxes = dynamic_cast<const CTessToolpath*>(&toolpath);
    Bind(FMsArray(toolpath.points), withAxes ? FMsArray(withAxes->toolAxes) : FMsArray(),
         FGridC(toolpath.passes[pass]));
}

void CFragIterator::Bind(const FMsArray& points, const FMsArray& vectors, const FGridC& grid)
{
    m_points = points;
    m_vectors = vectors;
    m_grid = grid;
    // Vectors are used only when there is one per point, because VectorAt looks them up with the
    // point's index. A toolpath without them, or with a differing count, reports kUp throughout.
    m_hasVectors = m_vectors.PointCount() == m_points.PointCount();
}

// Clears the record but not the walk, so LoadSegment can call it at each step and a failed load
// never shows the previous segment's values.
void CFragIterator::ResetSegment()
{
    kind = kSegmentNone;
    start = end = centre = {};
    radius = 0;
    startVector = endVector = kUp;
    loaded = false;
    m_startFeedFactor = m_endFeedFactor = 0;
}

void CFragIterator::Rewind()
{
    if (!m_fragEvaluator)
        return;
    RewindWith(m_fragEvaluator->GetFrag().wraps);
}

void CFragIterator::RewindOnGrid()
{
    RewindWith(m_grid.closed);
}

// Both ends are normalized before currentIndex is taken from them, because no segment ends at
// position 0 and LoadSegment would load nothing there. The index and wrapCount must be set before
// the load, which uses them to recognise the first and last segments.
void CFragIterator::RewindWith(bool wrapFlag)
{
    CTessLinearBase::NormalizePositionIndex(walkStart, m_grid);
    CTessLinearBase::NormalizePositionIndex(walkEnd, m_grid);
    mustWrap = false;
    if (wrapFlag) {
        // MustWrap is given the ends in grid order, so a backward walk swaps them.
        const FragPosition& lower = backwards ? walkEnd : walkStart;
        const FragPosition& upper = backwards ? walkStart : walkEnd;
        mustWrap = MustWrap(m_points, m_grid, lower, upper, wrapFlag);
    }
    currentIndex = walkStart.index;
    wrapCount = 0;
    LoadSegment();
}

CGridVal CFragIterator::Code(std::uint64_t position)
{
    // Positions come from stored frags: one outside the pass must not be read.
    if (position >= m_grid.count)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return GetGridPoint(m_grid, position);
}

// The fixed height replaces z as the point is read, for vertices and arc centres alike, so the
// stored points stay untouched.
Cxyz<double> CFragIterator::VertexPoint(const CGridVal& code) const
{
    if (code.PointIndex() >= m_points.PointCount())
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    const Cxyz<float> p = m_points.Point(code.PointIndex());
    return {p.x, p.y, m_fixedHeightOn ? m_fixedHeight : static_cast<double>(p.z)};
}

// Makes no index check of its own. LoadSegment reads the same codes through VertexPoint first,
// which throws on an index past the points, and m_hasVectors means that the vectors are equally
// many.
Cxyz<double> CFragIterator::VectorAt(const CGridVal& code) const
{
    const Cxyz<float> v = m_vectors.Point(code.PointIndex());
    return {v.x, v.y, v.z};
}

// The arc kind is stored in the centre's code, one position before the segment's end vertex. 0
// means that no centre lies there, so the segment is a line.
int CFragIterator::DataNibbleBeforeCurrent()
{
    if (currentIndex == 0 || currentIndex > m_grid.count)
        return 0;
    const CGridVal code = Code(currentIndex - 1);
    return code.IsArcCentre() ? code.Kind() : 0;
}

// Works from the grid codes alone and so never answers kSegmentHelix; LoadSegment decides that
// once it knows both heights.
std::int32_t CFragIterator::ComputeKind()
{
    switch (DataNibbleBeforeCurrent()) {
    case 0:
        return kSegmentLine;
    case 4:
    case 5:
        return kSegmentHorizontalArc;
    case 6:
    case 7:
        return kSegmentVerticalArc;
    default:
        return kSegmentArc;
    }
}

bool CFragIterator::IsFirstSegment() const
{
    return currentIndex == walkStart.index && wrapCount == 0;
}

// When a walk that must wrap starts and ends on index 2, the first visit has wrapCount 0 and is
// first but not last; leaving makes it 1, and the second visit is last but not first. Without the
// wrap, one visit is both, and both of its ends are cut.
bool CFragIterator::IsLastSegment() const
{
    return currentIndex == walkEnd.index && (wrapCount == 1 || !mustWrap);
}

bool CFragIterator::LoadSegment()
{
    ResetSegment();
    loaded = true;
    // A pass too short for the segment, or a position past it: nothing to walk.
    if (currentIndex == 0 || currentIndex >= m_grid.count) {
        loaded = false;
        return false;
    }
    kind = ComputeKind();
    // An arc needs a vertex and a centre before its end; at index 1 the subtraction below would
    // run under zero.
    if (IsAnyArcKind(kind) && currentIndex < 2) {
        loaded = false;
        return false;
    }
    // Steps over the centre: an arc whose end is at position 5 has its centre at 4 and its other
    // vertex at 3, while a line ending at 5 starts at 4.
    const std::uint64_t previous = currentIndex - (IsAnyArcKind(kind) ? 2 : 1);
    const CGridVal previousCode = Code(previous);
    const CGridVal currentCode = Code(currentIndex);
    const CGridVal& startCode = backwards ? currentCode : previousCode;
    const CGridVal& endCode = backwards ? previousCode : currentCode;

    start = VertexPoint(startCode);
    // The walk may begin inside a segment, so its own point replaces the vertex. The same holds
    // for the end below. Vectors and feed factors still come from the whole segment's vertices and
    // are not interpolated to the cut.
    if (IsFirstSegment()) {
        start = walkStart.point;
        if (m_fixedHeightOn)
            start.z = m_fixedHeight;
    }
    end = VertexPoint(endCode);
    if (IsLastSegment()) {
        end = walkEnd.point;
        if (m_fixedHeightOn)
            end.z = m_fixedHeight;
    }
    m_startFeedFactor = startCode.Factor();
    m_endFeedFactor = endCode.Factor();
    if (m_hasVectors) {
        startVector = VectorAt(startCode);
        endVector = VectorAt(endCode);
    }
    if (IsAnyArcKind(kind)) {
        centre = VertexPoint(Code(currentIndex - 1));
        radius = SegmentRadius();
        // An arc without radius is walked as a line between its ends.
        if (radius == 0)
            kind = kSegmentLine;
    }
    // Only loaded tells callers to skip such a segment; its kind, ends, vectors and feed factors
    // remain filled in.
    if (PointsEqualConverted(start, end)) {
        loaded = false;
        return false;
    }
    // Runs after the radius is known. Under a fixed height both ends share one z, so every helical
    // arc stays flat.
    if (IsHelicalKind(kind) && end.z != start.z)
        kind = kSegmentHelix;
    return true;
}

// True does not promise that Next will succeed: Next also gives up on ends outside the pass, on
// passes of fewer than two positions and after too many passes over the start.
bool CFragIterator::HasNext() const
{
    return !(currentIndex == walkEnd.index && (wrapCount != 0 || !mustWrap));
}

// True means that the walk moved, not that the new segment is usable, so callers must test loaded
// after each step.
bool CFragIterator::Next()
{
    if (!HasNext())
        return false;
    // Ends outside the pass (an unset or corrupt position) would never be
    // met, nor passed a third time: such a walk has nothing further.
    if (walkStart.index >= m_grid.count || walkEnd.index >= m_grid.count)
        return false;
    // Counted before moving, so that a walk returning to its start index is no longer taken for a
    // fresh one.
    if (currentIndex == walkStart.index)
        ++wrapCount;
    if (wrapCount >= kMaxStartPasses || m_grid.count < 2)
        return false;
    if (!backwards) {
        // The last position is followed by the segment that leaves position 0. With 6 positions,
        // index 5 becomes 0 and then 1, or 2 if position 1 is a centre.
        if (currentIndex + 1 >= m_grid.count)
            currentIndex = 0;
        ++currentIndex;
        if (currentIndex < m_grid.count && Code(currentIndex).IsArcCentre())
            ++currentIndex;
    } else {
        // A position past the pass (from a stored frag) walks back from its end.
        if (currentIndex >= m_grid.count)
            currentIndex = m_grid.count;
        --currentIndex;
        if (currentIndex > 0 && Code(currentIndex).IsArcCentre())
            --currentIndex;
        // No segment ends at position 0, so a backward walk goes on from the last position. With 6
        // positions and a centre at 1, index 2 steps to 1, then 0, then 5.
        if (currentIndex == 0)
            currentIndex = m_grid.count - 1;
    }
    LoadSegment();
    return true;
}

// Helical arcs are measured in XY only, so a height difference between centre and end does not
// enlarge the radius.
double CFragIterator::SegmentRadius() const
{
    if (IsHelicalKind(kind))
        return std::hypot(end.x - centre.x, end.y - centre.y);
    return Length(end - centre);
}

// Gives the whole segment's vertex even where the walk is cut inside it. The kind is computed anew
// because LoadSegment may have turned an arc without radius into a line, and a step of 1 would
// then land on the centre.
Cxyz<double> CFragIterator::GetSegmentStartVertex()
{
    const std::uint64_t previous = currentIndex - (IsAnyArcKind(ComputeKind()) ? 2 : 1);
    return VertexPoint(Code(backwards ? currentIndex : previous));
}

Cxyz<double> CFragIterator::GetSegmentEndVertex()
{
    const std::uint64_t previous = currentIndex - (IsAnyArcKind(ComputeKind()) ? 2 : 1);
    return VertexPoint(Code(backwards ? previous : currentIndex));
}

// Undoes the swap LoadSegment makes for backward walks. The reference is to the record itself, so
// its value changes with the next load.
const Cxyz<double>& CFragIterator::GetLowerVertexVector() const
{
    return backwards ? endVector : startVector;
}

const Cxyz<double>& CFragIterator::GetUpperVertexVector() const
{
    return backwards ? startVector : endVector;
}

// Code 4 walked forwards and code 5 walked backwards both give true. Meaningful on helical arcs
// only: a line walked backwards also answers true, so callers test the kind first.
bool CFragIterator::IsHelixSegment()
{
    return (DataNibbleBeforeCurrent() == 4) != backwards;
}

bool CFragIterator::IsVerticalArcOfKind6()
{
    return DataNibbleBeforeCurrent() == 6;
}

// Uses the straight XY distance between the ends, for arcs too. From (0, 0, 0) to (3, 4, 10) the
// run is 5 and the slope 2.
double CFragIterator::GetSlope() const
{
    const double run = XYLength(start, end);
    if (run == 0)
        return kVerticalSlope;
    return std::abs(end.z - start.z) / run;
}

bool CFragIterator::EndIsExact()
{
    // A vertical planar array stores its points in (u, height) floats, so a
    // vertex read back is not exactly the point that was written.
    if (IsLastSegment() || !m_points.planar || m_points.HasZeroDirection())
        return true;
    return false;
}

bool CFragIterator::IsPlanarWithoutDirection() const
{
    return m_points.planar && m_points.HasZeroDirection();
}

bool CFragIterator::IsEmptyWalk() const
{
    return walkStart.index == walkEnd.index && walkStart.point == walkEnd.point;
}

// The comparisons are exact. A point equal to either end of the segment keeps its coordinates;
// another point is projected onto the grid first and then compared again, as it may have landed on
// an end of the walk.
FragPosition CFragIterator::GetPosition(const Cxyz<double>& point)
{
    const auto codeAt = [this](const Cxyz<double>& p) {
        // The start is tested first, so its code wins where both ends of the walk are the same
        // point.
        if (p == start && start == walkStart.point)
            return walkStart.code;
        if (p == end && end == walkEnd.point)
            return walkEnd.code;
        return FragPosition::kInterior;
    };
    FragPosition position{currentIndex, point, codeAt(point)};
    if (position.code == FragPosition::kInterior && point != start && point != end) {
        CTessLinearBase::ProjectGridPosition(position, m_points, m_grid);
        position.code = codeAt(position.point);
    }
    return position;
}

bool CFragIterator::IsClockwise()
{
    // Twice the signed area: the shoelace sum over chords.
    double area = 0;
    const auto addChord = [&area](const Cxyz<double>& a, const Cxyz<double>& b) {
        area += a.x * b.y - b.x * a.y;
    };
    do {
        if (!loaded)
            continue;
        if (IsLineKind(kind)) {
            addChord(start, end);
        } else if (IsHelicalKind(kind)) {
            const Cxyz<double> axis{0, 0, IsHelixSegment() ? -1.0 : 1.0};
            const ArcSpan3D span(start, centre, end, radius, axis, false);
            const int chords = span.SegmentCount(kClockwiseChordTolerance);
            Cxyz<double> previous = start;
            // The last chord ends on the stored end rather than a computed point, so the next
            // segment joins without a gap in the sum.
            for (int i = 1; i <= chords; ++i) {
                const Cxyz<double> next =
                    i == chords ? end : span.PointAtParameter(double(i) / chords);
                addChord(previous, next);
                previous = next;
            }
        }
    } while (Next());
    // Counter-clockwise loops sum to a positive area: (0, 0), (1, 0), (0, 1) gives 1 and answers
    // false. Zero also answers false, while a NaN sum answers true.
    return !(area >= 0);
}

void CFragIterator::ExtendBox(FloatBox& box, const Quaternion& rotation)
{
    // A fresh forward walk within one stretch of the grid, lines only;
    // false, with nothing done, for any other walk.
    const auto overLines = [&]() {
        // A fixed height is refused because the loop below takes the walk's end points with their
        // own z.
        if (backwards || mustWrap || wrapCount != 0 || m_fixedHeightOn ||
            currentIndex != walkStart.index)
            return false;
        const std::uint64_t first = walkStart.index;
        const std::uint64_t last = walkEnd.index;
        // Index 0 must be refused, as the scan for centres begins one position before the first
        // segment's end.
        if (first == 0 || first > last || last >= m_grid.count)
            return false;
        for (std::uint64_t i = first - 1; i <= last; ++i)
            if (Code(i).IsArcCentre())
                return false;
        // The segments as LoadSegment gives them: its first from the walk's
        // start, its last to the walk's end; one without length adds nothing.
        // The two vertices these replace are still read, as a walk reads them.
        VertexPoint(Code(first - 1));
        VertexPoint(Code(last));
        bool extended = false;
        // For indices 3 to 6 the points are the walk's start, vertices 3, 4 and 5, and the walk's
        // end; vertices 2 and 6 are replaced.
        Cxyz<double> from = walkStart.point;
        for (std::uint64_t i = first; i <= last; ++i) {
            const Cxyz<double> to = i == last ? walkEnd.point : VertexPoint(Code(i));
            if (!PointsEqualConverted(from, to)) {
                if (!extended)
                    box.Extend(ToFloat(from));
                box.Extend(ToFloat(to));
                extended = true;
            }
            from = to;
        }
        // Left where the walk would have ended.
        if (last != first)
            wrapCount = 1;
        // With wrapCount set as Next would have left it, HasNext answers false and the record
        // holds the last segment.
        currentIndex = last;
        LoadSegment();
        return true;
    };
    // Most walks are plain polylines: bounded vertex by vertex without the
    // segment records, with the same points in the same order.
    if (IsIdentityQuaternion(rotation) && overLines())
        return;
    // Stays true until a segment has added points. From then on each start is the previous end,
    // already in the box. The continue statements below still run Next, which is the loop's
    // condition.
    bool first = true;
    do {
        if (!loaded)
            continue;
        if (IsLineKind(kind)) {
            if (first)
                box.Extend(ToFloat(Rotated(rotation, start)));
            box.Extend(ToFloat(Rotated(rotation, end)));
        } else if (IsHelicalKind(kind)) {
            ExtendBoxByHelixArc(box, IsHelixSegment(), start, centre, end, !first);
        } else if (IsVerticalArcKind(kind)) {
            ExtendBoxByVerticalArc(box, IsVerticalArcOfKind6(), start, centre, end, !first);
        } else {
            // Arcs of no known form add nothing, so the next segment's start
            // is still missing from the box.
            continue;
        }
        first = false;
    } while (Next());
}

double CFragIterator::MeasureBetween(const FragPosition& a, const FragPosition& b,
                                     double knownLength) const
{
    // The sum is 1 for the pair 0 and 1, which name the same place: this walk's ends were
    // normalized, while the caller's may not be.
    const auto sameIndex = [](std::uint64_t i, std::uint64_t j) { return i == j || i + j == 1; };
    const auto same = [&](const FragPosition& p, const FragPosition& q) {
        return sameIndex(p.index, q.index) && p.point == q.point && p.code == q.code;
    };
    if (same(walkStart, a) && same(walkEnd, b))
        return knownLength;
    // In an empty walk, two equal positions elsewhere also take the known length.
    if (IsEmptyWalk() && same(a, b))
        return knownLength;
    // Measures in the frag's direction, whichever way this walk runs. The temporary walk follows
    // the grid's closed flag, has no fixed height, and relies on this walk to keep the arrays
    // alive.
    const bool reversed = m_fragEvaluator && m_fragEvaluator->GetFrag().reversed;
    CFragIterator walk(m_points, m_vectors, m_grid, passIndex, a, b, reversed);
    return MeasureFragLength(walk, false);
}

namespace {
// Turns every point on its way to the sink it wraps.
class CRotatingSink : public CGeometrySink
{
public:
    // Keeps references only, so the sink and the rotation must outlive it.
    CRotatingSink(CGeometrySink& sink, const Quaternion& rotation)
        : m_sink(sink), m_rotation(rotation)
    {
    }
    void AddPoint(const Cxyz<double>& point, std::uint64_t tag) override
    {
        m_sink.AddPoint(QuaternionRotate(m_rotation, point), tag);
    }

private:
    CGeometrySink& m_sink;
    const Quaternion& m_rotation;
};
}  // namespace

void CFragIterator::WriteSegments(CGeometrySink& sink, const Quaternion& rotation,
                                  std::uint64_t tagStep, std::uint64_t tagBase)
{
    // Arcs are turned with the lines, point by point, so that the polyline
    // stays joined under a rotation.
    CRotatingSink rotating(sink, rotation);
    CGeometrySink& out = IsIdentityQuaternion(rotation) ? sink : rotating;
    bool first = true;
    do {
        if (!loaded)
            continue;
        // With base 100 and step 10, the points of the segment at index 3 get 130, including the
        // start point if it is the first one written.
        const std::uint64_t tag = tagBase + tagStep * currentIndex;
        if (IsLineKind(kind)) {
            if (first)
                out.AddPoint(start, tag);
            out.AddPoint(end, tag);
        } else if (IsHelicalKind(kind)) {
            PolylineSink::AddHelix(out, IsHelixSegment(), start, centre, end, !first, tag);
        } else if (IsVerticalArcKind(kind)) {
            PolylineSink::AddVerticalArc(out, IsVerticalArcOfKind6(), start, centre, end, !first,
                                         tag);
        } else {
            continue;
        }
        first = false;
    } while (Next());
}

void CFragIterator::VisitPoints(CMeasureVectorRange& visitor, const Quaternion& rotation,
                                std::int64_t stride, std::int64_t offset)
{
    bool first = true;
    do {
        if (!loaded)
            continue;
        // Multiplied in 64 bits and narrowed last; index 3 with stride 4 and offset 1 gives 13.
        // The caller must choose stride and offset so that the result fits 32 bits.
        const auto tag =
            static_cast<std::int32_t>(static_cast<std::int64_t>(currentIndex) * stride + offset);
        if (IsLineKind(kind)) {
            if (first)
                visitor.AddPoint(ToFloat(Rotated(rotation, start)), tag);
            visitor.AddPoint(ToFloat(Rotated(rotation, end)), tag);
        } else if (IsHelicalKind(kind)) {
            VisitArc2D(visitor, IsHelixSegment(), ToFloat(start), ToFloat(centre), ToFloat(end),
                       !first, tag);
        } else if (IsVerticalArcKind(kind)) {
            VisitVerticalArc(visitor, IsVerticalArcOfKind6(), start, centre, end, !first, tag);
        } else {
            // As in ExtendBox: the next segment's start is still owed.
            continue;
        }
        first = false;
    } while (Next());
}

// Does not touch the segment already loaded; a rewind or LoadSegment is needed before its points
// show the new height.
void CFragIterator::SetFixedHeight(bool on, double height)
{
    m_fixedHeightOn = on;
    m_fixedHeight = height;
}
