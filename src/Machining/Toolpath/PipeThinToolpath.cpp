/*
 * Builds toolpath passes from lines, plan arcs, vertical arcs, helices and whole frags. A pass is
 * a run of thin segments, each holding the pieces it stands for plus one base segment as their
 * chord. A producer starts a pass, adds moves, then calls EndChain; a move runs from lastPoint to
 * its new end and then advances lastPoint, so call order matters. Compound moves are broken into
 * simpler ones that reach CPipeThinPass::AddSegment. The last thin segment of a pass can be a
 * marker, kOpen or kChainEnd, which the next call fills, removes or replaces.
 */
#include "Machining/Toolpath/PipeThinToolpath.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/MathConstants.h"
#include "Core/Messages.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Geometry/ChordCount.h"
#include "Geometry/GridVal.h"
#include "Geometry/PointFunctions.h"

namespace {

// Squared distance (mm^2, single precision) below which an arc end sits on
// its centre and the arc has no usable radius.
constexpr float kDegenerateRadiusSquared = 5e-5f;
// Pseudo-angle at which an arc is nearly a full turn (about 353.7 degrees).
constexpr double kLargeCirclePseudoAngle = 3.9;
// Pseudo-angle above which an arc is split at its middle (about 173.7 degrees).
constexpr double kSplitArcPseudoAngle = 1.9;
// A helix step never exceeds a third of a turn.
const double kHelixStepAngle = TwoPi / 3;

Cxy<double> Plan(const PipePoint& p)
{
    return {p.x, p.y};
}

// Exact comparison without a tolerance: ends that differ only by rounding count as different
// points.
bool SamePoint(const PipePoint& a, const PipePoint& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool IsFinite(const PipePoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool IsFinite(const Cxy<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The default arguments are evaluated at the call, so the exception names the caller's line and
// not this one.
void RequireFinite(bool finite, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!finite)
        ThrowSourceLocationException(kMsgBadInputData, file, line);
}

float SquaredPlanDistanceF(const PipePoint& p, const Cxy<double>& c)
{
    // The difference is taken in double and narrowed afterwards, so large coordinates do not lose
    // the small offset first.
    const float dx = static_cast<float>(p.x - c.x);
    const float dy = static_cast<float>(p.y - c.y);
    return dx * dx + dy * dy;
}
}  // namespace

CCurveSegBase CCurveSegBase::Straight(const PipePoint& start, const PipePoint& end,
                                      std::int32_t signal)
{
    CCurveSegBase seg(kStraight);
    seg.signal = signal;
    seg.points[0] = start;
    seg.points[1] = end;
    return seg;
}

CCurveSegBase CCurveSegBase::Arc(const PipePoint& start, const Cxy<double>& centre,
                                 const PipePoint& end, bool clockwise, std::int32_t signal)
{
    // An end 0.007 mm from the centre gives 4.9e-5, under the limit, and the move becomes a
    // straight line; callers may therefore get back a segment that is not an arc.
    if (SquaredPlanDistanceF(start, centre) < kDegenerateRadiusSquared ||
        SquaredPlanDistanceF(end, centre) < kDegenerateRadiusSquared)
        return Straight(start, end, signal);
    CCurveSegBase seg(kArc);
    seg.signal = signal;
    seg.arc.centreX = centre.x;
    seg.arc.centreY = centre.y;
    // The radius comes from the start point alone; the end's distance from the centre is not
    // compared with it.
    seg.arc.radius = ::Length(Plan(start) - centre);
    seg.arc.startX = start.x;
    seg.arc.startY = start.y;
    seg.arc.endX = end.x;
    seg.arc.endY = end.y;
    seg.arc.clockwise = clockwise;
    seg.startHeight = start.z;
    seg.endHeight = end.z;
    // Coinciding ends, height included, mean no turn here and not a full circle.
    seg.sweep = SamePoint(start, end) ? 0 : seg.arc.SweepAngle();
    return seg;
}

// Stores the real points and also a flat copy of the arc in its own plane, with u as abscissa and
// height as ordinate, measured from the centre. With s = (5, 0, 0) and t = (0, 0, 5), n is (0,
// -25, 0), u is (-1, 0), and the flat arc runs clockwise from (-5, 0) to (0, 5), a quarter turn.
CCurveSegBase CCurveSegBase::VerticalArc(const PipePoint& start, const PipePoint& centre,
                                         const PipePoint& end, bool direction)
{
    CCurveSegBase seg(kVerticalArc);
    seg.points = {start, centre, end};
    seg.verticalArcFlag = direction;
    const PipePoint s = start - centre;
    const PipePoint t = end - centre;
    const PipePoint n = Cross(s, t);
    double horizontal = std::hypot(n.x, n.y);
    // When start, centre and end lie on one line, n is zero; dividing by 1 keeps u finite.
    if (horizontal == 0)
        horizontal = 1;
    // The plane's horizontal axis, perpendicular to the normal's plan part.
    const Cxy<double> u{n.y / horizontal, -n.x / horizontal};
    const double su = s.x * u.x + s.y * u.y;
    const double tu = t.x * u.x + t.y * u.y;
    seg.arc.centreX = 0;
    seg.arc.centreY = 0;
    seg.arc.startX = su;
    seg.arc.startY = s.z;
    seg.arc.endX = tu;
    seg.arc.endY = t.z;
    seg.arc.radius = std::hypot(su, s.z);
    // The sign of the cross product picks the direction that goes the shorter way round. The
    // direction argument is only stored and has no part in this.
    seg.arc.clockwise = su * t.z - tu * s.z < 0;
    seg.sweep = seg.arc.SweepAngle();
    seg.startHeight = start.z;
    seg.endHeight = end.z;
    return seg;
}

double CCurveSegBase::SquaredLength() const
{
    switch (kind) {
    case kStraight:
        return LengthSquared(points[1] - points[0]);
    case kArc: {
        const double along = arc.radius * sweep;
        const double rise = endHeight - startHeight;
        // A climbing arc is measured as if unrolled: radius 2, sweep 2 and rise 3 give 16 + 9 =
        // 25, a length of 5.
        return along * along + rise * rise;
    }
    case kVerticalArc: {
        const double along = arc.radius * sweep;
        return along * along;
    }
    default:
        // Kinds without geometry, such as the markers, report -1, which Length passes on.
        return -1;
    }
}

double CCurveSegBase::Length() const
{
    // A negative squaredLength means not computed yet. Once filled it is reused, so code that
    // alters the geometry in place must reset it.
    if (squaredLength < 0)
        squaredLength = SquaredLength();
    return squaredLength < 0 ? -1 : std::sqrt(squaredLength);
}

PipePoint CCurveSegBase::Start() const
{
    if (kind == kArc)
        return {arc.startX, arc.startY, startHeight};
    // A vertical arc must answer from points, because its arc member holds coordinates in the
    // arc's own plane.
    return points[0];
}

PipePoint CCurveSegBase::End() const
{
    switch (kind) {
    case kArc:
        return {arc.endX, arc.endY, endHeight};
    case kVerticalArc:
        return points[2];
    default:
        return points[1];
    }
}

PipePoint CCurveSegBase::PointAt(double t) const
{
    // The ends are returned as stored, so a parameter at or beyond 0 or 1 gives the exact end
    // point without rounding.
    if (t <= 0)
        return Start();
    if (t >= 1)
        return End();
    if (kind == kArc) {
        const Cxy<double> p = arc.PointAtParameter(t);
        // Height changes linearly with the parameter: from 0 to 4, t = 0.25 gives height 1.
        return {p.x, p.y, startHeight + (endHeight - startHeight) * t};
    }
    return points[0] + (points[1] - points[0]) * t;
}

void CCurveSegBase::Split(const PipePoint& point, CCurveSegBase& first, CCurveSegBase& second) const
{
    if (kind == kArc) {
        const Cxy<double> centre = arc.Centre();
        // Both halves go through Arc again, so radius and sweep are recomputed from the new ends,
        // and a half that ends too close to the centre turns straight.
        first = Arc(Start(), centre, point, arc.clockwise, signal);
        second = Arc(point, centre, End(), arc.clockwise, signal);
        return;
    }
    first = Straight(Start(), point, signal);
    second = Straight(point, End(), signal);
}

// Keeps the pieces before the position and moves the rest to the end of tail. With three pieces
// and position {1, 0.5}, this segment keeps piece 0 and the first half of piece 1, and tail gets
// the second half and piece 2. When it returns false, neither list has changed.
bool CThinSeg::TakePieces(SSplitPosition position, CThinSeg& tail)
{
    // A cut before the first piece would leave this thin segment empty.
    if (position.piece >= pieces.size() || (position.piece == 0 && position.parameter <= 0))
        return false;
    auto it = std::next(pieces.begin(), static_cast<std::ptrdiff_t>(position.piece));
    if (position.parameter > 0 && position.parameter < 1) {
        CCurveSegBase first, second;
        it->Split(it->PointAt(position.parameter), first, second);
        *it = first;
        it = pieces.insert(std::next(it), second);
    } else if (position.parameter > 0) {
        // A parameter of 1 or more cuts after the piece; 0 leaves the iterator in place and cuts
        // before it.
        ++it;
    }
    // A cut after the last piece leaves nothing to move.
    if (it == pieces.end())
        return false;
    // splice relinks the list nodes without copying. Both chords are rebuilt afterwards because
    // each depends on the final piece lists.
    tail.pieces.splice(tail.pieces.cend(), pieces, it, pieces.cend());
    RebuildChord();
    tail.RebuildChord();
    return true;
}

void CThinSeg::RebuildChord()
{
    // Assigning through the base reference replaces only the chord geometry and leaves the piece
    // list alone.
    CCurveSegBase& own = *this;
    if (pieces.size() == 1) {
        // A lone piece is taken over as it is, so the base can be an arc; several pieces get a
        // straight chord from first start to last end.
        own = pieces.front();
    } else if (!pieces.empty()) {
        own = Straight(pieces.front().Start(), pieces.back().End(), 1);
    }
    // Deviations measured against the former pieces no longer hold, so they return to their
    // starting values.
    lineDeviation = {-1, {}};
    straightness = {-1, {}};
    arcDeviation = {0, {}};
}

// Returns the signal the pieces share, or 0 when they differ. An empty list gives -1, the same as
// pieces that are all -1.
std::int32_t CThinSeg::PiecesSignal() const
{
    if (pieces.empty())
        return -1;
    const std::int32_t first = pieces.front().signal;
    for (const CCurveSegBase& piece : pieces)
        if (piece.signal != first)
            return 0;
    return first;
}

// In mode 0 every piece gets a thin segment of its own, followed by a fresh kOpen one for the next
// piece. In other modes pieces gather in the last thin segment, and its base is set when the chain
// ends. The pass must already hold a segment to write into.
void CPipeThinPass::AddSegment(const CCurveSegBase& segment)
{
    CThinSeg& last = segs.back();
    last.pieces.push_back(segment);
    if (settings.mode != 0)
        return;
    static_cast<CCurveSegBase&>(last) = last.pieces.front();
    segs.emplace_back(CCurveSegBase::kOpen);
}

// Ends the chain and returns whether it closed on itself. Only a chain left open gets a kChainEnd
// marker, which ContinueChain later looks for.
bool CPipeThinPass::AddPoint(const PipePoint& point, bool /*value*/, bool flag, bool continueChain)
{
    // In mode 0 the last added piece left an unused kOpen segment behind; it has to go before the
    // back can be taken as the chain's last segment.
    if (!segs.empty() && segs.back().kind == CCurveSegBase::kOpen)
        segs.pop_back();
    if (segs.empty())
        segs.emplace_back(CCurveSegBase::kChainEnd);
    // A chain without moves still gets one zero-length piece, so the front and back lookups below
    // have something to read.
    if (segs.back().pieces.empty()) {
        AddSegment(CCurveSegBase::Straight(point, point, flag ? 1 : -1));
        if (settings.mode == 0)
            segs.pop_back();
    }
    CThinSeg& last = segs.back();
    CCurveSegBase& own = last;
    if (last.pieces.size() == 1)
        own = last.pieces.front();
    else
        own = CCurveSegBase::Straight(last.pieces.front().Start(), last.pieces.back().End(),
                                      flag ? 1 : -1);
    bool closed = false;
    if (settings.mode != 0)
        closed = SamePoint(own.Start(), own.End());
    else
        closed = segs.size() > 1 && !continueChain && SamePoint(segs.front().Start(), own.End());
    if (!closed)
        segs.emplace_back(CCurveSegBase::kChainEnd);
    return closed;
}

// Prepares the pass for more moves. The argument works both ways: when the pass already has an end
// point, it replaces the caller's point, so that the next move joins on without a gap.
void CPipeThinPass::ContinueChain(PipePoint& point)
{
    if (!segs.empty() && segs.back().kind == CCurveSegBase::kChainEnd) {
        // With nothing but the marker there is no earlier end, and the caller's point stands.
        if (segs.size() > 1)
            point = std::prev(segs.end(), 2)->End();
        segs.pop_back();
    } else if (!segs.empty() && segs.back().kind != CCurveSegBase::kOpen) {
        // A chain that closed has no chain end to reopen: it goes on from
        // where it stopped.
        point = segs.back().End();
    }
    // Whichever way the chain ended, AddSegment must find a segment to fill: a marker in an empty
    // pass, a new kOpen one in mode 0, or the existing last segment in other modes.
    if (segs.empty())
        segs.emplace_back(CCurveSegBase::kChainEnd);
    else if (settings.mode == 0 && segs.back().kind != CCurveSegBase::kOpen)
        segs.emplace_back(CCurveSegBase::kOpen);
}

CPipeThinToolpath::CPipeThinToolpath(const CPipeThinSettings& mainSettings,
                                     const CPipeThinSettings& alternate)
{
    Init(mainSettings, alternate);
}

// Resets tolerances, plane, counters and flags but leaves passes that are already built; Clear
// drops those and keeps the settings.
void CPipeThinToolpath::Init(const CPipeThinSettings& mainSettings,
                             const CPipeThinSettings& alternate)
{
    settings = mainSettings;
    alternateSettings = alternate;
    horizontal = false;
    planeDirection = {0, 0};
    height = 0;
    measuredPass = -1;
    pointTolerance = 0.0003;
    chordTolerance = static_cast<float>(0.01);
    flagChanges = 0;
    verticalArcs = 0;
    largeCircle = false;
}

void CPipeThinToolpath::Clear()
{
    passes.clear();
    passKinds.clear();
}

bool CPipeThinToolpath::IsHorizontal() const
{
    return horizontal && planeDirection.x == 0 && planeDirection.y == 0;
}

CPipeThinPass& CPipeThinToolpath::LastPass()
{
    // A move before any pass start is a producer's fault.
    if (passes.empty())
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return passes.back();
}

// Adds to both lists together, so passKinds[i] describes passes[i]. The initial kChainEnd segment
// is what the first AddSegment fills.
void CPipeThinToolpath::AppendPass(std::int32_t kind)
{
    passKinds.push_back(kind);
    passes.emplace_back(kind == kAlternatePassKind ? alternateSettings : settings);
    passes.back().segs.emplace_back(CCurveSegBase::kChainEnd);
}

void CPipeThinToolpath::StartPass(const PipePoint& point, bool value, std::int32_t kind,
                                  bool continuePass)
{
    RequireFinite(IsFinite(point));
    PipePoint start = point;
    // When an existing pass is continued, kind is ignored and start may be moved to that pass's
    // last end.
    if (continuePass && !passes.empty())
        passes.back().ContinueChain(start);
    else
        AppendPass(kind);
    continueChain = continuePass;
    lastPoint = start;
    passValue = pointFlag = value;
}

double CPipeThinToolpath::BeginPass(const Cxy<double>& point, bool value, std::int32_t kind)
{
    RequireFinite(IsFinite(point));
    // The index is taken before the pass is appended: with two passes present, the new one is
    // number 2.
    if (kind == kMeasuredPassKind)
        measuredPass = static_cast<std::int64_t>(passes.size());
    AppendPass(kind);
    continueChain = false;
    lastPoint = {point.x, point.y, height};
    passValue = pointFlag = value;
    return height;
}

// Goes on with the last pass if there is one, and otherwise opens a general pass.
void CPipeThinToolpath::StartPassOfKind(const PipePoint& point)
{
    RequireFinite(IsFinite(point));
    PipePoint start = point;
    if (passes.empty())
        AppendPass(kGeneralPassKind);
    else
        passes.back().ContinueChain(start);
    continueChain = true;
    lastPoint = start;
    passValue = pointFlag = true;
}

bool CPipeThinToolpath::EndChain()
{
    return LastPass().AddPoint(lastPoint, passValue, pointFlag, continueChain);
}

// Combines the flags at both ends of a move into 1 or -1. With flags true then false, andRule
// gives -1 and the or rule gives 1, while switchRule takes the new flag. Equal flags give the same
// result under each rule.
std::int32_t CPipeThinToolpath::SignalTo(bool flag) const
{
    bool positive = false;
    if (switchRule && flag != pointFlag)
        positive = flag;
    else
        positive = andRule ? (pointFlag && flag) : (pointFlag || flag);
    return positive ? 1 : -1;
}

void CPipeThinToolpath::AddSegment(const CCurveSegBase& segment)
{
    LastPass().AddSegment(segment);
}

void CPipeThinToolpath::AddPoint(const PipePoint& point, bool flag)
{
    RequireFinite(IsFinite(point));
    if (flag != pointFlag)
        ++flagChanges;
    // An exact repeat is dropped, so no zero-length line enters the pass.
    if (SamePoint(point, lastPoint))
        return;
    // SignalTo compares against the old pointFlag, so it must run before the updates below.
    AddSegment(CCurveSegBase::Straight(lastPoint, point, SignalTo(flag)));
    lastPoint = point;
    pointFlag = flag;
}

void CPipeThinToolpath::AddArc(const PipePoint& end, const Cxy<double>& centre, bool clockwise,
                               bool flag)
{
    RequireFinite(IsFinite(end) && IsFinite(centre));
    if (flag != pointFlag)
        ++flagChanges;
    AddSegment(CCurveSegBase::Arc(lastPoint, centre, end, clockwise, SignalTo(flag)));
    lastPoint = end;
    pointFlag = flag;
}

// Adds a plan arc, split in two when it turns further than about 173.7 degrees.
void CPipeThinToolpath::AddArcPoint(const PipePoint& end, const Cxy<double>& centre, double radius,
                                    bool clockwise, bool keepLargeCircle, bool flag)
{
    RequireFinite(IsFinite(end) && IsFinite(centre) && !std::isnan(radius));
    const Cxy<double> chord = Plan(end) - Plan(lastPoint);
    // Ends this close in plan become a line, so a full circle cannot be passed as one arc;
    // AddHelix sends smaller steps. The check also keeps the chord length usable as a divisor
    // below.
    if (::Length(chord) < pointTolerance) {
        AddPoint(end, flag);
        return;
    }
    const Cxy<double> s = Plan(lastPoint) - centre;
    const Cxy<double> e = Plan(end) - centre;
    // Flipping the sign for clockwise arcs measures the turn along the direction of travel. From
    // (1, 0) to (0, 1) about the origin is a quarter turn counter-clockwise but three quarters
    // clockwise, which is split.
    const double sigma = clockwise ? -Cross(s, e) : Cross(s, e);
    const double turn = PseudoAngle({Dot(s, e), sigma});
    // This only raises a flag; the arc is still added.
    if (turn >= kLargeCirclePseudoAngle && !keepLargeCircle)
        largeCircle = true;
    if (turn > kSplitArcPseudoAngle) {
        // A radius of -1 asks for the distance from centre to end.
        if (radius == -1)
            radius = ::Length(e);
        RequireFinite(std::isfinite(radius));
        const Cxy<double> normal =
            clockwise ? Cxy<double>{-chord.y, chord.x} : Cxy<double>{chord.y, -chord.x};
        // The normal points to the middle of the travelled side. Counter-clockwise from (1, 0) to
        // (-1, 0) about the origin, the chord is (-2, 0), the normal (0, 2) and the middle (0, 1).
        const Cxy<double> middle = centre + normal * (radius / ::Length(chord));
        const double z = lastPoint.z != end.z ? (lastPoint.z + end.z) / 2 : lastPoint.z;
        AddArc({middle.x, middle.y, z}, centre, clockwise, flag);
    }
    // After a split lastPoint is the middle, so this adds just the second half.
    AddArc(end, centre, clockwise, flag);
}

void CPipeThinToolpath::AddVerticalArc(const PipePoint& end, const PipePoint& centre,
                                       bool direction)
{
    RequireFinite(IsFinite(end) && IsFinite(centre));
    if (::Length(end - lastPoint) >= pointTolerance) {
        ++verticalArcs;
        AddSegment(CCurveSegBase::VerticalArc(lastPoint, centre, end, direction));
        lastPoint = end;
        return;
    }
    AddPoint(end, true);
}

// Splits a vertical arc that passes through the centre's height, so each part stays above or below
// it. An end exactly at that height needs no split.
void CPipeThinToolpath::AddVerticalArcPoint(const PipePoint& end, const PipePoint& centre,
                                            double radius, bool direction)
{
    RequireFinite(IsFinite(end) && IsFinite(centre) && !std::isnan(radius));
    if (radius == -1)
        radius = ::Length(centre - end);
    RequireFinite(std::isfinite(radius));
    const double a = lastPoint.z - centre.z;
    const double b = end.z - centre.z;
    if (!((a > 0 && b < 0) || (a < 0 && b > 0))) {
        AddVerticalArc(end, centre, direction);
        return;
    }
    const Cxy<double> toCentre = Plan(lastPoint) - Plan(centre);
    const Cxy<double> toEnd = Plan(lastPoint) - Plan(end);
    // The longer plan offset gives the steadier direction when start and centre, or start and end,
    // nearly coincide in plan.
    Cxy<double> u = LengthSquared(toCentre) >= LengthSquared(toEnd) ? toCentre : toEnd;
    double length = ::Length(u);
    if (length == 0) {
        // Straight above or below both: any horizontal direction crosses
        // the centre's height one radius out.
        u = {1, 0};
        length = 1;
    }
    u = u / length;
    const PipePoint first{centre.x + radius * u.x, centre.y + radius * u.y, centre.z};
    const PipePoint second{centre.x - radius * u.x, centre.y - radius * u.y, centre.z};
    const PipePoint reference = (direction && a >= 0) || (!direction && a <= 0) ? end : lastPoint;
    // Two points of the circle lie at the centre's height, and the one nearer the reference wins.
    // With centre at the origin, radius 5, start (3, 0, 4) and end (-4, 0, -3), a true direction
    // measures from the end and takes (-5, 0, 0); a false one measures from the start and takes
    // (5, 0, 0).
    const PipePoint crossing =
        LengthSquared(first - reference) < LengthSquared(second - reference) ? first : second;
    AddVerticalArc(crossing, centre, a > 0);
    // Uses a from the original start, since the call above has moved lastPoint to the crossing.
    // The two parts get opposite flags.
    AddVerticalArc(end, centre, a < 0);
}

void CPipeThinToolpath::AddHelix(const Cxy<double>& start, double startHeight,
                                 const Cxy<double>& end, double endHeight,
                                 const Cxy<double>& centre, double radius, bool clockwise,
                                 double stepPerTurn, bool continuePass)
{
    RequireFinite(IsFinite(start) && IsFinite(end) && IsFinite(centre) &&
                  std::isfinite(startHeight) && std::isfinite(endHeight) && std::isfinite(radius) &&
                  std::isfinite(stepPerTurn) && stepPerTurn > 0);
    const auto angleOf = [&](const Cxy<double>& p) {
        double angle = std::atan2(p.y - centre.y, p.x - centre.x);
        if (angle < 0)
            angle += TwoPi;
        return angle;
    };
    double startAngle = angleOf(start);
    const double endAngle = angleOf(end);
    double travel = 0;
    // Shifting the start by a full turn where needed makes travel the angle in the given
    // direction, from zero up to less than one turn.
    if (clockwise) {
        if (startAngle < endAngle)
            startAngle += TwoPi;
        travel = startAngle - endAngle;
    } else {
        if (startAngle > endAngle)
            startAngle -= TwoPi;
        travel = endAngle - startAngle;
    }
    // Adds whole turns until the drop per turn stays within stepPerTurn. A drop of 10 at 4 per
    // turn with a quarter turn of travel gives trunc(2.5 - 0.25 + 1) = 3, so 3.25 turns of about
    // 3.08 each. A climb gets no extra turns.
    double turns = std::trunc((startHeight - endHeight) / stepPerTurn - travel / TwoPi + 1);
    if (turns < 1)
        turns = 0;
    // Moving the start back by the extra turns lets plain interpolation towards endAngle cover
    // them all.
    startAngle += clockwise ? turns * TwoPi : -turns * TwoPi;
    const double total = travel + turns * TwoPi;
    if (total == 0)
        return;
    // For 3.25 turns this is trunc(9.75 + 1) = 10 steps of 117 degrees, small enough that
    // AddArcPoint does not split them.
    const double steps = std::trunc(total / kHelixStepAngle + 1);
    // More steps than a pass can hold points.
    if (steps > static_cast<double>(CGridVal::kMaxPointIndex))
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    const auto count = static_cast<std::int64_t>(steps);
    // The pass starts only after the checks, so a rejected helix leaves the passes unchanged.
    StartPass({start.x, start.y, startHeight}, true, kGeneralPassKind, continuePass);
    for (std::int64_t i = 1; i < count; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(count);
        const double angle = (1 - f) * startAngle + f * endAngle;
        const double z =
            startHeight == endHeight ? startHeight : (1 - f) * startHeight + f * endHeight;
        AddArcPoint({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), z},
                    centre, radius, clockwise, false, true);
    }
    // The last step uses the given end rather than a computed one, so rounding does not shift it.
    AddArcPoint({end.x, end.y, endHeight}, centre, radius, clockwise, false, true);
    EndChain();
}

// Walks the frag into one new pass and returns the number of loaded elements, which can differ
// from the number of segments because arcs may be split.
std::int32_t CPipeThinToolpath::AppendFrag(const CFragQueries& frag, bool keepMode, bool backwards)
{
    CFragIterator walk(frag, backwards);
    // Elements that are not loaded are skipped, so the start comes from the first loaded one.
    bool any = walk.loaded;
    while (!any && walk.Next())
        any = walk.loaded;
    if (!keepMode && frag.IsFlat()) {
        horizontal = true;
        planeDirection = {0, 0};
        height = frag.GetPlanarHeight();
    }
    const bool flat = IsHorizontal();
    // Without any loaded element the pass begins at the frag's start point, and EndChain gives it
    // a single zero-length piece.
    const PipePoint start = any ? walk.start : frag.GetFragStartPoint();
    if (flat)
        BeginPass({start.x, start.y}, true, kGeneralPassKind);
    else
        StartPass(start, true, kGeneralPassKind, false);
    std::int32_t walked = 0;
    while (any) {
        if (walk.loaded) {
            ++walked;
            PipePoint end = walk.end;
            const PipePoint centre = walk.centre;
            // In a flat pass ends are pinned to the common height, the same one BeginPass used for
            // the start.
            if (flat)
                end.z = height;
            if (IsHelicalKind(walk.kind))
                AddArcPoint(end, {centre.x, centre.y}, walk.radius, walk.IsHelixSegment(), false,
                            true);
            else if (IsVerticalArcKind(walk.kind))
                AddVerticalArcPoint(end, centre, walk.radius, walk.IsVerticalArcOfKind6());
            else
                AddPoint(end, true);
        }
        if (!walk.Next())
            break;
    }
    EndChain();
    return walked;
}

namespace {
// Rounding can push a value slightly below zero; that yields 0 instead of NaN.
double PositiveRoot(double value)
{
    return value > 0 ? std::sqrt(value) : 0;
}

// A zero vector comes back as zero, not as a unit vector.
Cxy<double> UnitOrOne(const Cxy<double>& v)
{
    const double l = ::Length(v);
    return l > 0 ? v / l : v;
}

double PlanSweep(const PipePoint& centre, double radius, const PipePoint& from, const PipePoint& to,
                 bool clockwise)
{
    const ArcSpan2D arc{centre.x, centre.y, radius, from.x, from.y, to.x, to.y, clockwise};
    return arc.SweepAngle();
}
}  // namespace

// Follows a plan arc with short straight moves whose height comes from a vertical profile circle.
// The cursor, profileCentre, profilePosition and profileAngle arguments are updated in place and
// carry state out to the caller; count receives the number of steps.
void CPipeThinToolpath::AddRampArc(const PipePoint& start, const PipePoint& end,
                                   const PipePoint& centre, double radius, bool clockwise,
                                   PipePoint& cursor, PipePoint& out, PipePoint& profileCentre,
                                   double profileRadius, std::int32_t& count, bool final,
                                   double& profilePosition, double& profileAngle)
{
    RequireFinite(IsFinite(start) && IsFinite(end) && IsFinite(centre) && IsFinite(cursor) &&
                  std::isfinite(radius) && radius > 0 && std::isfinite(profileRadius) &&
                  profileRadius > 0 && std::isfinite(profilePosition) &&
                  std::isfinite(profileAngle));
    const double l = profileRadius;
    double& m = profilePosition;
    // Reads m anew on each call, so the result of rise depends on how far m has advanced.
    const auto offset = [&] { return final ? m - l : l - m; };
    // The height of the profile circle at a plan distance along the turn.
    const auto rise = [&](double along) {
        // With l = 10 and a horizontal distance of 6 from the lowest point, the height is (1 -
        // 0.8) * 10 = 2.
        const double x = (along + offset()) / l;
        return (1 - PositiveRoot(1 - x * x)) * l;
    };

    const double z0 = rise(PlanSweep(centre, radius, start, end, clockwise) * radius);
    const Cxy<double> u = UnitOrOne(Plan(end) - Plan(start));
    profileCentre = {cursor.x + (l - m) * u.x, cursor.y + (l - m) * u.y,
                     cursor.z + PositiveRoot(l * l - (l - m) * (l - m))};
    const double d = PositiveRoot(l * l - (l - z0) * (l - z0));
    // The point of the profile circle at height z0 above its lowest point: l = 10 and z0 = 2 put
    // it 6 sideways and 8 below the centre.
    const PipePoint v{profileCentre.x - d * u.x, profileCentre.y - d * u.y,
                      profileCentre.z - (l - z0)};

    const PipePoint toCursor = cursor - profileCentre;
    const PipePoint toV = v - profileCentre;
    const double lengths = ::Length(toCursor) * ::Length(toV);
    // Clamping the cosine keeps rounding from taking acos outside its domain.
    double range = lengths > 0 ? std::acos(std::clamp(Dot(toCursor, toV) / lengths, -1.0, 1.0)) : 0;
    range = std::clamp(range, 0.0, Pi / 2);
    const ArcSpan2D planArc{centre.x, centre.y, radius, start.x, start.y, end.x, end.y, clockwise};
    // The larger count serves both curves, the profile range and the plan arc, at the same chord
    // tolerance.
    const int n = std::max(SegmentCountForArc(l, range, chordTolerance),
                           planArc.SegmentCount(chordTolerance));
    count = n;

    double phi = final ? Pi / 2 - profileAngle : profileAngle;
    PipePoint previous = start;
    for (int i = 1; i <= n; ++i) {
        phi += range / n;
        // The final step keeps this value and so lands on the given end in plan.
        PipePoint q = end;
        if (i < n) {
            double a = final ? ((1 - std::cos(phi)) * l - m) / radius
                             : (std::sin(phi) * l - (l - m)) / radius;
            if (clockwise)
                a = TwoPi - a;
            const double sx = start.x - centre.x;
            const double sy = start.y - centre.y;
            q = {centre.x + sx * std::cos(a) - sy * std::sin(a),
                 centre.y + sx * std::sin(a) + sy * std::cos(a), start.z};
        }
        const double along = PlanSweep(centre, radius, previous, q, clockwise) * radius;
        const PipePoint point{q.x, q.y, q.z + rise(along)};
        AddPoint(point, true);
        Cxy<double> w = UnitOrOne(Plan(q) - Plan(previous));
        if (!final)
            w = -w;
        profileCentre = {cursor.x + (l - m) * w.x, cursor.y + (l - m) * w.y,
                         cursor.z + PositiveRoot(l * l - (l - m) * (l - m))};
        profileAngle = std::clamp(profileAngle + (final ? -range / n : range / n), 0.0, Pi / 2);
        m += final ? along : -along;
        cursor = point;
        previous = q;
    }
    out = cursor;
}
