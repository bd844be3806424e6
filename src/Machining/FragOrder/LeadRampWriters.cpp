#include "Machining/FragOrder/LeadRampWriters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "Geometry/GridC.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Geometry/MsArray.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

namespace {
// A closed pass walked round this often has given all the length it has.
constexpr int kMaxCurveWraps = 3;
// A profile ramp's walk along an open frag ends after this many steps, or
// its own count of steps where that is more: a pass so short that keeping
// the ramp's slope would take more turns on it is a point to the cutter,
// which the ramp enters as a plunge whatever its slope, and a walk to and
// fro along it ten thousand times over would only hold the cutter rubbing
// on the spot. The walk ends too when a step goes less than the share
// below of its length.
constexpr std::int32_t kMaxRampWalkSteps = 1000;
constexpr double kShortestRampStep = 1e-9;
constexpr double kTwoPi = 6.283185307179586476925;

Cxyz<double> PointOf(const FMsArray& points, const CGridVal& code)
{
    const Cxyz<float> p = points.Point(code.PointIndex());
    return {p.x, p.y, p.z};
}

// The angle swept from a to b about c in the turning direction, in (0, 2 pi].
double SweepAngle(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c,
                  bool clockwise)
{
    const double from = std::atan2(a.y - c.y, a.x - c.x);
    const double to = std::atan2(b.y - c.y, b.x - c.x);
    double sweep = clockwise ? from - to : to - from;
    while (sweep <= 0)
        sweep += kTwoPi;
    return sweep;
}

Cxyz<double> Unit(const Cxyz<double>& v)
{
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? Cxyz<double>{v.x / l, v.y / l, v.z / l} : Cxyz<double>{0, 0, 0};
}

// A squared distance this much over the square of the nearest yet is
// farther however its root rounds: the square rounds by a few parts in
// 1e16, the root by less.
constexpr double kSquaredSlack = 1 + 1e-9;

// The distance from (x, y) to the segment when it may be less than nearest;
// otherwise nearest. Most segments of a loop lie farther, and their root
// is not taken.
double NearerSegmentDistance(double x, double y, const Cxyz<double>& a, const Cxyz<double>& b,
                             double nearest)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    // A segment of no length is its point.
    double t = squared > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / squared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
    if (ex * ex + ey * ey > nearest * nearest * kSquaredSlack)
        return nearest;
    return std::min(nearest, std::hypot(ex, ey));
}
}  // namespace

CPassBoundaries::CPassBoundaries(CEntityDatabase& database, CEntityKey toolpath)
{
    CEntityHolderR<CTessLinearBase> held(&database, toolpath);
    const FMsArray points(held->points);
    for (const GridC& pass : held->passes) {
        if (!pass.closed)
            continue;
        FGridC grid(pass);
        std::vector<Cxyz<double>> loop;
        for (std::uint64_t p = 0; p < grid.count; ++p) {
            const CGridVal value = GetGridPoint(grid, p);
            if (value.IsArcCentre())
                continue;
            const Cxyz<float> point = points.Point(value.PointIndex());
            loop.push_back({point.x, point.y, point.z});
        }
        if (loop.size() >= 3)
            m_loops.push_back(std::move(loop));
    }
}

double CPassBoundaries::InteriorDistance(double x, double y) const
{
    // Infinite rather than the largest number: its square is taken, and an
    // overflow traps.
    double nearest = std::numeric_limits<double>::infinity();
    bool inside = false;
    for (const std::vector<Cxyz<double>>& loop : m_loops)
        for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
            const Cxyz<double>& a = loop[j];
            const Cxyz<double>& b = loop[i];
            nearest = NearerSegmentDistance(x, y, a, b, nearest);
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
    if (m_loops.empty())
        return -std::numeric_limits<double>::max();
    return inside ? nearest : -nearest;
}

SLeadSide ChooseLeadSide(const ILeadBoundaries& boundaries, double clearance,
                         const Cxyz<double>& point, const Cxyz<double>& direction, double offset)
{
    const double length = std::hypot(direction.x, direction.y);
    // No direction in XY: the normal is taken as the x axis's, so both sides
    // are still offered.
    const double ux = length > 0 ? direction.x / length : 1;
    const double uy = length > 0 ? direction.y / length : 0;
    const Cxyz<float> left{static_cast<float>(point.x - offset * uy),
                           static_cast<float>(point.y + offset * ux), static_cast<float>(point.z)};
    const Cxyz<float> right{static_cast<float>(point.x + offset * uy),
                            static_cast<float>(point.y - offset * ux), static_cast<float>(point.z)};
    const double leftRoom = boundaries.InteriorDistance(left.x, left.y);
    if (offset - clearance <= leftRoom)
        return {left, 0, true};
    const double rightRoom = boundaries.InteriorDistance(right.x, right.y);
    if (offset - clearance <= rightRoom)
        return {right, 1, true};
    if (leftRoom > rightRoom)
        return {left, 0, false};
    return {right, 1, false};
}

bool SameFragPosition(const FragPosition& a, const FragPosition& b)
{
    return AreSeamEquivalent(a, b);
}

Cxyz<double> InterpolatePoints(float fraction, const Cxyz<double>& a, const Cxyz<double>& b)
{
    if (a == b)
        return a;
    const double t = fraction;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

bool ProfileRampPositions(const CFragQueries& frag, std::int32_t steps, double stepLength,
                          std::vector<SRampPosition>& out, bool startAtExit, double span)
{
    // The ramp's heights are fractions of the start's remaining count: a ramp
    // takes at least one step, so that count is never 0.
    steps = std::max(steps, 1);
    const bool closed = frag.GetFrag().closed;
    const FragPosition entry = frag.GetFragStartPosition();
    const FragPosition exit = frag.GetFragEndPosition();
    bool forwards = !(closed || startAtExit);
    const bool outwards = forwards;
    // How far the walk stands from where it began.
    double along = 0;
    FragPosition position = forwards ? entry : exit;
    std::vector<SRampPosition> walked{{position, static_cast<double>(steps)}};
    // A closed frag of no length would go round for ever: every step comes
    // back to where it started, so one round is enough.
    const int kMaxSeamCrossings = 3;
    // The steps still to go. A step that goes its full length takes a whole
    // one off, so that a ramp of full steps keeps whole counts.
    double remaining = steps;
    // Each turn at the span may cut a step short, one more step a turn.
    const std::int32_t most = std::max(steps, kMaxRampWalkSteps) * (std::isfinite(span) ? 2 : 1);
    for (std::int32_t walk = 0; remaining > 0 && stepLength > 0 && walk < most; ++walk) {
        const double full = std::min(1.0, remaining) * stepLength;
        const bool away = forwards == outwards;
        const double length = !closed && away ? std::min(full, std::max(span - along, 0.0)) : full;
        const bool turns = length < full;
        double left = forwards ? length : -length;
        Cxyz<double> axis;
        position = frag.OffsetFragPosition(position, left, axis);
        for (int crossings = 0; closed && left != 0 && crossings < kMaxSeamCrossings; ++crossings) {
            // Round the seam: the walk goes on from the other end, the same
            // point of the loop.
            position = forwards ? entry : exit;
            position = frag.OffsetFragPosition(position, left, axis);
        }
        const double gone = length - std::abs(left);
        along += away ? gone : -gone;
        if (left == 0 && !turns)
            remaining = remaining > 1 ? remaining - 1 : 0;
        else
            remaining = std::max(0.0, remaining - gone / stepLength);
        // A step that ended on an end of an open frag, or at the span: the
        // next runs back.
        if (!closed && (left != 0 || turns || SameFragPosition(position, forwards ? exit : entry)))
            forwards = !forwards;
        if (!SameFragPosition(position, walked.back().position))
            walked.push_back({position, remaining});
        // A frag of no length gives no step any way to go: the walk would
        // turn on the spot.
        if (!(gone > kShortestRampStep * stepLength))
            break;
    }
    // A walk stopped before its length, on a frag far shorter than a step:
    // the ramp comes down over what it went, steeper than its steps would
    // on a longer frag but no steeper than they would turning at its ends.
    if (remaining > 0 && remaining < steps)
        for (SRampPosition& p : walked)
            p.remaining = (p.remaining - remaining) * steps / (steps - remaining);
    out.insert(out.end(), walked.rbegin(), walked.rend());
    return closed || startAtExit;
}

SCurveWalkEnd WalkCurveForLength(std::vector<SLeadChainEntry>& chain, const FMsArray& points,
                                 FGridC grid, std::uint64_t start, double length, double scale,
                                 bool backwards)
{
    SCurveWalkEnd end;
    if (grid.count == 0 || start >= grid.count)
        return end;
    Cxyz<double> current = PointOf(points, GetGridPoint(grid, start));
    chain.push_back({current.x, current.y, current.z, 0});
    end.point = current;
    std::uint64_t position = start;
    int wraps = 0;
    double walked = 0;
    // The next position along the walk; false at an open pass's end or
    // after the last wrap of a closed one.
    const auto step = [&](std::uint64_t& p) {
        if (!backwards) {
            if (p + 1 < grid.count) {
                ++p;
                return true;
            }
            if (!grid.closed || ++wraps > kMaxCurveWraps || grid.count < 2)
                return false;
            p = 1;  // the last position repeats the first
            return true;
        }
        if (p > 0) {
            --p;
            return true;
        }
        if (!grid.closed || ++wraps > kMaxCurveWraps || grid.count < 2)
            return false;
        p = grid.count - 2;
        return true;
    };
    for (;;) {
        if (!step(position))
            return end;
        CGridVal code = GetGridPoint(grid, position);
        std::optional<Cxyz<double>> centre;
        bool clockwise = false;
        if (code.IsArcCentre()) {
            centre = PointOf(points, code);
            clockwise = (code.Kind() == 4) != backwards;
            if (!step(position))
                return end;
            code = GetGridPoint(grid, position);
        }
        const Cxyz<double> vertex = PointOf(points, code);
        if (vertex == current)
            continue;
        const double radius = centre ? std::hypot(current.x - centre->x, current.y - centre->y) : 0;
        const double sweep = centre ? SweepAngle(current, vertex, *centre, clockwise) : 0;
        const double stepLength =
            (centre ? sweep * radius : std::hypot(vertex.x - current.x, vertex.y - current.y)) *
            scale;
        if (centre)
            chain.push_back({centre->x, centre->y, centre->z, clockwise ? -1 : 1});
        if (stepLength > 0 && walked + stepLength >= length) {
            const double t = (length - walked) / stepLength;
            Cxyz<double> point;
            if (centre) {
                const double a = std::atan2(current.y - centre->y, current.x - centre->x) +
                                 (clockwise ? -1 : 1) * t * sweep;
                point = {centre->x + radius * std::cos(a), centre->y + radius * std::sin(a),
                         current.z + t * (vertex.z - current.z)};
                const double sense = clockwise ? -1 : 1;
                end.direction = Unit({-sense * std::sin(a), sense * std::cos(a), 0});
            } else {
                point = {current.x + t * (vertex.x - current.x),
                         current.y + t * (vertex.y - current.y),
                         current.z + t * (vertex.z - current.z)};
                end.direction =
                    Unit({vertex.x - current.x, vertex.y - current.y, vertex.z - current.z});
            }
            chain.push_back({point.x, point.y, length, 0});
            end.point = point;
            end.reached = true;
            return end;
        }
        walked += stepLength;
        chain.push_back({vertex.x, vertex.y, vertex.z, 0});
        current = vertex;
        end.point = current;
    }
}

bool WritePointArcChain(CPipeThinToolpath& toolpath, const std::vector<SLeadChainEntry>& chain)
{
    if (chain.empty())
        return false;
    const auto pointOf = [](const SLeadChainEntry& e) { return PipePoint{e.x, e.y, e.z}; };
    toolpath.StartPassOfKind(pointOf(chain.front()));
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const SLeadChainEntry& entry = chain[i];
        // A centre with nothing after it has no arc to make.
        if (entry.direction == 0 || i + 1 == chain.size()) {
            if (entry.direction == 0)
                toolpath.AddPoint(pointOf(entry), true);
            continue;
        }
        const SLeadChainEntry& end = chain[++i];
        const double radius = std::hypot(end.x - entry.x, end.y - entry.y);
        toolpath.AddArcPoint(pointOf(end), {entry.x, entry.y}, radius, entry.direction == -1, false,
                             true);
    }
    return toolpath.EndChain();
}

namespace {
// The plan length of the walk's current segment.
double SegmentPlanLength(CFragIterator& walk)
{
    if (IsHelicalKind(walk.kind))
        return SweepAngle(walk.start, walk.end, walk.centre, walk.IsHelixSegment()) * walk.radius;
    return std::hypot(walk.end.x - walk.start.x, walk.end.y - walk.start.y);
}

double SectionPlanLength(CFragIterator&& walk)
{
    double length = 0;
    do {
        if (walk.loaded)
            length += SegmentPlanLength(walk);
    } while (walk.Next());
    return length;
}

double FragHeight(const CFragQueries& frag)
{
    return frag.IsFlat() ? frag.GetPlanarHeight() : frag.GetFragStartPosition().point.z;
}

bool WriteProfileRamp(CPipeThinToolpath& toolpath, const CFragQueries& frag,
                      const std::vector<SRampPosition>& positions, double top,
                      std::optional<bool> openFromExit)
{
    if (positions.empty())
        return false;
    const FragPosition& first = positions.front().position;
    toolpath.StartPass({first.point.x, first.point.y, top}, true,
                       CPipeThinToolpath::kGeneralPassKind, false);
    // The start's count; a ramp of no steps stays at the top rather than
    // dividing by it.
    const double count = positions.back().remaining;
    const double level = FragHeight(frag);
    const bool flat = frag.IsFlat();
    const auto share = [&](const SRampPosition& p) { return count > 0 ? p.remaining / count : 0; };
    const auto offset = [&](const SRampPosition& p) {
        const double v = share(p);
        if (flat)
            return (top == level ? top : (1 - v) * top + v * level) - p.position.point.z;
        return (1 - v) * (top - first.point.z);
    };
    const CToolpathFrag& f = frag.GetFrag();
    const auto atEnd = [&](const SRampPosition& p) {
        return SameFragPosition(p.position, frag.GetFragStartPosition()) ||
               SameFragPosition(p.position, frag.GetFragEndPosition());
    };
    // A closed ramp is written in the loop's own direction. An open one
    // undoes the walk that placed it, last step first: that walk set out on
    // from the entry, or back from the exit, and turned at each end it met.
    bool backwards = false;
    if (openFromExit) {
        backwards = !*openFromExit;
        for (std::size_t i = 1; i + 1 < positions.size(); ++i)
            if (atEnd(positions[i]))
                backwards = !backwards;
    }
    for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
        const SRampPosition& from = positions[i];
        const SRampPosition& to = positions[i + 1];
        if (openFromExit && i > 0 && atEnd(from))
            backwards = !backwards;
        const bool gridBackwards = backwards != f.reversed;
        const double length =
            SectionPlanLength(CFragIterator(frag, from.position, to.position, gridBackwards));
        CFragIterator section(frag, from.position, to.position, gridBackwards);
        WriteFragWithHeightRamp(toolpath, section, offset(from), offset(to), length);
    }
    return toolpath.EndChain();
}
}  // namespace

void WriteFragWithHeightRamp(CPipeThinToolpath& toolpath, CFragIterator& section,
                             double startOffset, double endOffset, double rampLength)
{
    const auto raised = [&](Cxyz<double> p, double along) {
        double h = 0;
        if (startOffset != endOffset && rampLength > 0)
            h = std::clamp(along / rampLength, 0.0, 1.0);
        p.z += startOffset + (endOffset - startOffset) * h;
        return p;
    };
    double along = 0;
    bool first = true;
    do {
        if (!section.loaded)
            continue;
        if (first)
            toolpath.AddPoint(raised(section.start, 0), true);
        first = false;
        along += SegmentPlanLength(section);
        const PipePoint end = raised(section.end, along);
        if (IsHelicalKind(section.kind))
            toolpath.AddArcPoint(end, {section.centre.x, section.centre.y}, section.radius,
                                 section.IsHelixSegment(), false, true);
        else
            toolpath.AddPoint(end, true);
    } while (section.Next());
}

bool WriteClosedProfileRamp(CPipeThinToolpath& toolpath, const CFragQueries& frag,
                            const std::vector<SRampPosition>& positions, double top)
{
    return WriteProfileRamp(toolpath, frag, positions, top, std::nullopt);
}

bool WriteOpenProfileRamp(CPipeThinToolpath& toolpath, const CFragQueries& frag,
                          const std::vector<SRampPosition>& positions, double top, bool fromExit)
{
    return WriteProfileRamp(toolpath, frag, positions, top, fromExit);
}

namespace {
// Cut pieces whose ends differ in height by less than this are level (mm).
constexpr double kLevelTolerance = 1e-6;

Cxyz<double> Raised(Cxyz<double> p, double offset)
{
    p.z += offset;
    return p;
}

// How far a lead stands above the cut at the plan length x from where it
// meets it: the quarter of the vertical circle of the radius that touches
// the cut there, and level at the radius beyond that quarter. Never below
// the cut, whatever the length to go.
double LeadRise(double radius, double x)
{
    const double u = std::clamp(x, 0.0, radius);
    return radius - std::sqrt(std::max(0.0, radius * radius - u * u));
}

// The angle at the circle's centre from its lowest point to the lead's
// place x along the cut.
double LeadAngle(double radius, double x)
{
    return radius > 0 ? std::asin(std::clamp(x / radius, 0.0, 1.0)) : 0;
}

// A level straight piece of the cut from the lead's length from to to:
// the circle's arc where the lead is within the radius of the touch
// point, a level move beyond it.
void WriteLevelLeadPiece(CPipeThinToolpath& toolpath, SRollingLead& lead, const Cxyz<double>& start,
                         const Cxyz<double>& end, double from, double to, double radius,
                         double sense, double base)
{
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double l = std::hypot(dx, dy);
    if (!(l > 0) || !(radius > 0) || std::min(from, to) >= radius) {
        toolpath.AddPoint(end, true);
        return;
    }
    // The touch point lies on the piece's line where the length is 0; the
    // place at length x is touch + sense x d.
    const Cxy<double> d{dx / l, dy / l};
    const Cxy<double> touch{start.x - sense * from * d.x, start.y - sense * from * d.y};
    lead.centre = {touch.x, touch.y, base + radius};
    const Cxyz<double> side{touch.x + sense * radius * d.x, touch.y + sense * radius * d.y,
                            base + radius};
    if (from > radius)
        toolpath.AddPoint(side, true);
    if (to > radius) {
        toolpath.AddVerticalArcPoint(side, lead.centre, radius, false);
        toolpath.AddPoint(end, true);
        return;
    }
    toolpath.AddVerticalArcPoint(end, lead.centre, radius, false);
}
}  // namespace

void RollLeadAlongFrag(CPipeThinToolpath& toolpath, CFragIterator& walk, SRollingLead& lead,
                       double radius, bool forwards, double heightOffset)
{
    const double sense = forwards ? 1.0 : -1.0;
    do {
        if (!walk.loaded)
            continue;
        const double from = lead.remaining;
        const double to = std::max(0.0, from + sense * SegmentPlanLength(walk));
        double startRise = LeadRise(radius, from);
        double endRise = LeadRise(radius, to);
        if (IsVerticalArcKind(walk.kind)) {
            // The cut bulges between the ends by at most the arc's sagitta:
            // the chord raised by it stays above.
            const double chord = Length(walk.end - walk.start);
            const double sagitta =
                walk.radius -
                std::sqrt(std::max(0.0, walk.radius * walk.radius - chord * chord / 4));
            startRise = endRise = std::max(startRise, endRise) + sagitta;
        }
        const Cxyz<double> start = Raised(walk.start, heightOffset + startRise);
        const Cxyz<double> end = Raised(walk.end, heightOffset + endRise);
        // Each piece starts at its own height over the cut; coming from
        // anywhere higher, the step there is a move straight down.
        toolpath.AddPoint(start, true);
        if (IsHelicalKind(walk.kind))
            toolpath.AddArcPoint(end, {walk.centre.x, walk.centre.y}, walk.radius,
                                 walk.IsHelixSegment(), false, true);
        else if (!IsVerticalArcKind(walk.kind) &&
                 std::abs(walk.end.z - walk.start.z) <= kLevelTolerance)
            WriteLevelLeadPiece(toolpath, lead, start, end, from, to, radius, sense,
                                walk.start.z + heightOffset);
        else
            // Over a sloping cut the rise, convex along the piece, stays
            // under the chord of the raised ends: the chord clears the cut.
            toolpath.AddPoint(end, true);
        lead.angleSum += sense * std::abs(LeadAngle(radius, to) - LeadAngle(radius, from));
        lead.remaining = to;
        lead.point = end;
    } while (walk.Next());
}

void AppendFragLeadArc(CPipeThinToolpath& toolpath, const CFragQueries& frag, const FragPosition& a,
                       const FragPosition& b, const std::optional<Cxyz<double>>& /*start*/,
                       double radius, std::int32_t laps, bool leadOut, double extraLength,
                       double startAngle, double heightOffset)
{
    const bool sectionWalked = !SameFragPosition(a, b);
    const double section = sectionWalked ? SectionPlanLength(CFragIterator(frag, a, b)) : 0;
    // Laps only go round a closed frag; each has a length to walk.
    const double loop = frag.GetFrag().closed ? SectionPlanLength(CFragIterator(frag, false)) : 0;
    if (!(loop > 0))
        laps = 0;
    laps = std::max(laps, 0);
    const double extra = std::max(extraLength, 0.0);
    SRollingLead lead;
    if (leadOut) {
        lead.remaining = extra;
        lead.angleSum = std::acos(-1.0) / 2 - startAngle;
    } else {
        lead.remaining = extra + section + laps * loop;
    }
    lead.point = Raised(a.point, heightOffset + LeadRise(radius, lead.remaining));
    // A lap goes round from the place and back to it.
    const auto lapsFrom = [&](const FragPosition& at, bool forwards) {
        for (std::int32_t lap = 0; lap < laps; ++lap) {
            CFragIterator toEnd(frag, at, true);
            RollLeadAlongFrag(toolpath, toEnd, lead, radius, forwards, heightOffset);
            if (!SameFragPosition(frag.GetFragStartPosition(), at)) {
                CFragIterator fromStart(frag, frag.GetFragStartPosition(), at);
                RollLeadAlongFrag(toolpath, fromStart, lead, radius, forwards, heightOffset);
            }
        }
    };
    if (!leadOut)
        lapsFrom(a, false);
    if (sectionWalked && section > 0) {
        CFragIterator walk(frag, a, b);
        RollLeadAlongFrag(toolpath, walk, lead, radius, leadOut, heightOffset);
    }
    if (leadOut)
        lapsFrom(b, true);
    toolpath.AddPoint(lead.point, true);
}

SLinkerEvaluatorRecord InitEvaluatorRecord(std::int64_t value)
{
    SLinkerEvaluatorRecord record;
    record.value = value;
    return record;
}
