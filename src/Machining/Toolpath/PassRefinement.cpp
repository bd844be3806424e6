/*
 * Cuts the chords of a thinned pass until each one stands for its pieces within the tolerance,
 * length and angle limits. A CThinSeg is both the chord, in its base part, and the list of pieces
 * that chord replaces. RefinePasses first cuts every pass at its sharp turns and then refines it:
 * FindSplit names the place to cut, FitArc may turn the chord into an arc that needs no cut, and
 * the cut-off tail goes into the list right behind its head to be examined in turn.
 * MeasureDeviation leaves its results in the segment, where FindSplit reads them straight away.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Core/MathConstants.h"
#include "Geometry/Segment2D.h"
#include "Geometry/Segment3D.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
// A single arc, or an arc chord, wider than this is cut at its middle.
const double kWidestArc = 170 * Pi / 180;
// Lengths are compared with this relative slack, so that a run that ends
// within it of the limit is not cut into a sliver.
constexpr double kLengthSlack = 1e-4;
// Squared direction length (mm^2) below which a piece has no direction.
constexpr double kNoDirectionSquared = 1e-12;
// A straight run shorter than this many pipe radii is no straight line for
// the thinning to keep whole: it is the wobble of a curve sampled finely,
// such as a pencil corner's staircase of fibre contacts a few microns apart,
// and keeping it would leave the wobble in place as moves of that length.
constexpr double kStraightRunTolerances = 25;
// A deviation point this near an arc piece's end (mm) is that end.
constexpr double kArcEndSnap = 3e-5;
// A fitted arc's chord must be seen from its centre under less than about
// 166 degrees: the cosine bound of (C - E) . (C - S).
constexpr double kFittedArcCosine = -0.97;

Cxy<double> Plan(const PipePoint& p)
{
    return {p.x, p.y};
}

// Asks about the chord when given a CThinSeg, not about its pieces, which may be arcs under a
// straight chord.
bool IsArcChord(const CCurveSegBase& seg)
{
    return seg.kind == CCurveSegBase::kArc;
}

// A piece index equal to the number of pieces means no cut; callers test for it with piece <
// pieces.size().
SSplitPosition NoSplit(const CThinSeg& seg)
{
    return {seg.pieces.size(), 0};
}

double PiecesLength(const CThinSeg& seg)
{
    double total = 0;
    for (const CCurveSegBase& piece : seg.pieces)
        total += piece.Length();
    return total;
}

// The squared cosine of the angle at x between the directions from s and to
// e; 1 when either is zero.
double SquaredStraightness(const PipePoint& x, const PipePoint& s, const PipePoint& e)
{
    const PipePoint a = x - s;
    const PipePoint b = e - x;
    const double la = LengthSquared(a);
    const double lb = LengthSquared(b);
    // At the ends of a run x coincides with s or e. Answering 1, no bend, keeps those ends from
    // being chosen as the sharpest point.
    if (la == 0 || lb == 0)
        return 1;
    const double d = Dot(a, b);
    return d * d / (la * lb);
}

PipePoint Flat(const PipePoint& p)
{
    return {p.x, p.y, 0};
}

// Arc-piece deviation from the straight chord s-e in plan: the value and the
// piece parameter where it occurs.
std::pair<double, double> ArcPieceLineDeviation(const CCurveSegBase& piece, const Cxy<double>& s,
                                                const Cxy<double>& e)
{
    // The distance is returned squared. The candidates are the two points of the circle where its
    // tangent runs parallel to the chord, if they fall within the arc. A half circle of radius 5
    // over the chord (-5,0) to (5,0), bulging upwards, has (0,5) at its middle and returns 25 with
    // parameter 0.5.
    const Cxy<double> start = piece.arc.Start();
    const Cxy<double> end = piece.arc.End();
    const Cxy<double> dir = e - s;
    const double dirLength = ::Length(dir);
    const auto distance = [&](const Cxy<double>& p) {
        return PointSegmentDistanceSquared2D(p, s, e);
    };
    double best = -1;
    double bestParameter = 0;
    if (dirLength > 0) {
        const Cxy<double> normal = RotatedLeft(dir) / dirLength;
        for (const double side : {1.0, -1.0}) {
            const Cxy<double> p = piece.arc.Centre() + normal * (side * piece.arc.radius);
            const double t = piece.arc.ParameterOfPoint(p);
            if (!(t > 0 && t < 1))
                continue;
            const double d = distance(p);
            if (d > best) {
                best = d;
                bestParameter = t;
                if (::Length(p - start) < kArcEndSnap)
                    bestParameter = 0;
                else if (::Length(p - end) < kArcEndSnap)
                    bestParameter = 1;
            }
        }
    }
    // A negative best means that neither candidate fell within the arc, so its ends decide.
    if (best >= 0)
        return {best, bestParameter};
    const auto ahead = [&](const Cxy<double>& x) { return Dot(x - s, dir) > 0; };
    const auto before = [&](const Cxy<double>& x) { return Dot(e - x, dir) > 0; };
    // An arc with both ends behind s or both beyond e counts as no deviation. A chord without
    // length leaves here too, as neither test can hold for it.
    if (!((ahead(start) || ahead(end)) && (before(start) || before(end))))
        return {0, 0};
    const bool startWithin = ahead(start) && before(start);
    const bool endWithin = ahead(end) && before(end);
    const double ds = distance(start);
    const double de = distance(end);
    if (startWithin != endWithin)
        return startWithin ? std::pair{ds, 0.0} : std::pair{de, 1.0};
    return de > ds ? std::pair{de, 1.0} : std::pair{ds, 0.0};
}

// Squared distance from p to the arc, nearest point clamped to its ends.
double ArcDistanceSquared(const ArcSpan2D& arc, const Cxy<double>& p)
{
    return arc.NearestPointClamped(p).distanceSquared;
}

// The unit direction in plan in which the piece is left, or zero if it has no extent in plan. At
// the point right of the centre, where r is (1,0), a clockwise arc leaves along (0,-1) and the
// other along (0,1).
Cxy<double> EndTangent(const CCurveSegBase& piece)
{
    if (piece.kind == CCurveSegBase::kArc) {
        const Cxy<double> r = piece.arc.End() - piece.arc.Centre();
        const Cxy<double> t = piece.arc.clockwise ? Cxy<double>{r.y, -r.x} : RotatedLeft(r);
        const double l = ::Length(t);
        return l > 0 ? t / l : t;
    }
    const Cxy<double> d = Plan(piece.End()) - Plan(piece.Start());
    const double l = ::Length(d);
    return l > 0 ? d / l : d;
}
}  // namespace

// Fills the line deviation for a straight chord or the arc deviation for an arc chord, and the
// straightness for both, each with the position where the worst value occurs. The untouched
// defaults 0, 0 and 1 pass the limits, which is what a vertical arc or a single piece gets. Values
// stay squared until the loop is done, and of equal ones the first is kept.
void CThinSeg::MeasureDeviation()
{
    lineDeviation = {0, {0, 0}};
    arcDeviation = {0, {0, 0}};
    straightness = {1, {0, 0}};
    if (kind == kVerticalArc || pieces.size() == 1)
        return;
    const PipePoint s = Start();
    const PipePoint e = End();
    double line = 0;
    double arcValue = 0;
    double straight = 1;
    std::size_t index = 0;
    const bool arcChord = IsArcChord(*this);
    // Each piece starts where the one before it ended: what was measured at
    // that end serves the next piece's start.
    PipePoint shared{};
    // The flags are needed for the first piece: shared begins as the zero point, and a pass may
    // well start there.
    bool lineShared = false, straightShared = false;
    double sharedLine = 0, sharedStraight = 0;
    for (const CCurveSegBase& piece : pieces) {
        const PipePoint a = piece.Start();
        const PipePoint b = piece.End();
        const bool atShared = a.x == shared.x && a.y == shared.y && a.z == shared.z;
        bool lineEnd = false;
        if (!arcChord) {
            double d = 0;
            double t = 0;
            if (piece.kind == kArc && (a.x != b.x || a.y != b.y || a.z != b.z)) {
                const auto [value, parameter] = ArcPieceLineDeviation(piece, Plan(s), Plan(e));
                d = value;
                t = parameter;
            } else {
                const double da =
                    lineShared && atShared ? sharedLine : SegmentDistanceSquared(a, s, e);
                const double db = SegmentDistanceSquared(b, s, e);
                sharedLine = db;
                lineEnd = true;
                d = std::max(da, db);
                // The distance to a segment is convex along a straight piece, so its largest value
                // lies at one of the ends and nothing between them needs measuring.
                t = db > da ? 1 : 0;
            }
            if (d > line) {
                line = d;
                lineDeviation.position = {index, t};
            }
        } else {
            const Cxy<double> pa = Plan(a);
            const Cxy<double> pb = Plan(b);
            const double da = ArcDistanceSquared(arc, pa);
            const double db = ArcDistanceSquared(arc, pb);
            double d = std::max(da, db);
            double t = db > da ? 1 : 0;
            // The middle of a long piece may cut inside the arc.
            const Cxy<double> nearest =
                LerpPoint2D(std::clamp(Dot(arc.Centre() - pa, pb - pa) /
                                           std::max(LengthSquared(pb - pa), 1e-300),
                                       0.0, 1.0),
                            pa, pb);
            // Negative where the piece cuts inside. With radius 10 about the origin, a piece from
            // (6,8) to (-6,8) has both ends on the circle but passes (0,8), so off is -2 and the
            // deviation 2. The cut is then placed at the middle of the piece.
            const double off = ::Length(nearest - arc.Centre()) - arc.radius;
            if (off * off > d) {
                d = off * off;
                t = 0.5;
            }
            if (d > arcValue) {
                arcValue = d;
                arcDeviation.position = {index, t};
            }
        }
        // An arc chord is judged in plan only, so differences in height do not count as bends.
        const PipePoint cs = arcChord ? Flat(s) : s;
        const PipePoint ce = arcChord ? Flat(e) : e;
        const double sa = straightShared && atShared
                              ? sharedStraight
                              : SquaredStraightness(arcChord ? Flat(a) : a, cs, ce);
        const double sb = SquaredStraightness(arcChord ? Flat(b) : b, cs, ce);
        shared = b;
        // False after an arc piece, whose deviation says nothing about its end; the next piece
        // then measures its own start.
        lineShared = lineEnd;
        straightShared = true;
        sharedStraight = sb;
        const double pieceStraightness = std::max(sa, sb);
        if (pieceStraightness < straight) {
            straight = pieceStraightness;
            straightness.position = {index, sb > sa ? 1.0 : 0.0};
        }
        ++index;
    }
    lineDeviation.value = std::sqrt(line);
    arcDeviation.value = std::sqrt(arcValue);
    straightness.value = std::sqrt(straight);
}

// Walks the pieces, using up the distance. With pieces of length 4 and 6, distance 7 gives {1,
// 0.5}. Distance 4.05 with a snap of 0.1 lands 0.05 into the second piece and becomes its start,
// {1, 0}. A distance not shorter than the whole run gives the no-cut position.
SSplitPosition CThinSeg::PositionAtDistance(double distance, double snapTolerance) const
{
    double left = distance;
    std::size_t index = 0;
    const double snapSquared = snapTolerance * snapTolerance;
    for (const CCurveSegBase& piece : pieces) {
        const double length = piece.Length();
        if (length > left) {
            const double t = std::clamp(length > 0 ? left / length : 0.0, 0.0, 1.0);
            const PipePoint q = piece.PointAt(t);
            double toEnd = LengthSquared(q - piece.End());
            double toStart = LengthSquared(q - piece.Start());
            if (piece.kind == kArc) {
                if (toEnd > snapSquared) {
                    const double along = piece.arc.radius * (1 - t) * piece.sweep;
                    toEnd = along * along;
                }
                if (toStart > snapSquared) {
                    const double along = piece.arc.radius * t * piece.sweep;
                    toStart = along * along;
                }
            }
            // A piece's end is written as the start of the next one. On the last piece that is the
            // no-cut position, so no sliver is cut from the end.
            if (t >= 1 || toEnd <= snapSquared)
                return {index + 1, 0};
            if (toStart <= snapSquared)
                return {index, 0};
            return {index, t};
        }
        left -= length;
        ++index;
    }
    return NoSplit(*this);
}

// Looks for a long enough straight run and returns the piece at which it starts, or, if it starts
// with the first piece, the piece that turns away from it. Directions of 0, 40, 80, 80 and 80
// degrees give piece 2, where the run at 80 begins; 0, 0, 0 and 40 give piece 3. A run that fills
// everything offers no corner, and the number of pieces is returned.
std::size_t CThinSeg::FindCorner(double threshold, double shortestRun) const
{
    if (pieces.size() <= 2)
        return pieces.size();
    // Each straight piece with a length after the first: whether it keeps
    // the direction of the one before it.
    struct SStep
    {
        std::size_t index;
        bool keeps;
        double length;
    };
    std::vector<SStep> steps;
    auto it = pieces.begin();
    // An arc can only lend its end direction here, as the first piece; later arcs and pieces
    // without length are passed over and leave previous unchanged.
    Cxy<double> previous = EndTangent(*it);
    std::size_t index = 1;
    for (++it; it != pieces.end(); ++it, ++index) {
        if (it->kind != kStraight || it->Length() <= 0)
            continue;
        const Cxy<double> direction = EndTangent(*it);
        const double h = std::clamp(Dot(direction, previous), -1.0, 1.0);
        steps.push_back({index, h >= threshold, it->Length()});
        previous = direction;
    }
    for (std::size_t first = 0; first < steps.size();) {
        if (!steps[first].keeps) {
            ++first;
            continue;
        }
        // The run: the piece before the first step that keeps its direction,
        // and every step after it that does.
        const std::size_t before = first > 0 ? steps[first - 1].index : 0;
        double length = std::next(pieces.begin(), static_cast<std::ptrdiff_t>(before))->Length();
        std::size_t last = first;
        for (; last < steps.size() && steps[last].keeps; ++last)
            length += steps[last].length;
        if (length >= shortestRun) {
            if (first > 0)
                return steps[first].index - 1;
            if (last < steps.size())
                return steps[last].index;
        }
        first = last;
    }
    return pieces.size();
}

// An arc of no more than a half circle keeps its joints strictly to one side of its chord. For the
// chord (0,0) to (10,0), joints (3,1) and (7,1) pass, while (3,1) and (7,-1) fail. A joint on the
// chord fails as well, and so does any joint away from the start when the chord has no length.
bool CThinSeg::IsOneSided() const
{
    const Cxy<double> s = Plan(Start());
    const Cxy<double> e = Plan(End());
    const Cxy<double> chord = e - s;
    const double chordLength = ::Length(chord);
    double side = 0;
    bool first = true;
    std::size_t index = 0;
    for (const CCurveSegBase& piece : pieces) {
        const bool last = ++index == pieces.size();
        const Cxy<double> x = Plan(piece.End());
        const Cxy<double> v = x - s;
        if (v.x == 0 && v.y == 0)
            continue;
        if (first && Dot(v, chord) < 0)
            return false;
        if (last)
            break;
        const double cosine = chordLength > 0 ? Dot(v, chord) / (::Length(v) * chordLength) : 1;
        if (!(cosine >= 0 && cosine < 1))
            return false;
        const double cross = Cross(chord, v);
        if (first) {
            side = cross;
            first = false;
        } else if ((cross > 0) != (side > 0) || cross == 0) {
            return false;
        }
    }
    return true;
}

bool CThinSeg::FitCircle(double tolerance, Cxy<double>& centre) const
{
    if (pieces.size() < 2)
        return false;
    const Cxy<double> s = Plan(Start());
    const Cxy<double> e = Plan(End());
    const double chordLength = ::Length(e - s);
    if (chordLength == 0)
        return false;
    const Cxy<double> dir = (e - s) / chordLength;
    const Cxy<double> m = (s + e) * 0.5;
    const double u = chordLength * chordLength / 4;
    bool constrained = false;
    bool clockwise = false;
    double lower = -HUGE_VAL;
    double upper = HUGE_VAL;
    std::size_t index = 0;
    for (const CCurveSegBase& piece : pieces) {
        if (++index == pieces.size())
            break;
        if (!(piece.Length() > 0))
            continue;
        const Cxy<double> a = Plan(piece.End());
        // The circle through s, a and e.
        const Cxy<double> ab = a - s;
        const Cxy<double> ac = e - s;
        const double det = 2 * Cross(ab, ac);
        // The joint is in line with both ends: no circle passes through the three, and the joint
        // sets no bound.
        if (det == 0)
            continue;
        const double ab2 = LengthSquared(ab);
        const double ac2 = LengthSquared(ac);
        const Cxy<double> c3 =
            s + Cxy<double>{ac.y * ab2 - ab.y * ac2, ab.x * ac2 - ac.x * ab2} / det;
        const double r3 = ::Length(a - c3);
        if (!(r3 > 0))
            continue;
        const bool sideClockwise = Cross(a - s, e - a) < 0;
        const Cxy<double> towardsA = Cross(e - s, a - s) > 0 ? RotatedLeft(dir) : -RotatedLeft(dir);
        const double sag = ::Length(c3 + towardsA * r3 - m);
        const double x = std::abs(Dot(a - s, dir) - chordLength / 2);
        const double h = std::abs(Cross(dir, a - s));
        const double hp = h + tolerance;
        const double lo = (u - hp * hp + 2 * hp * sag - x * x) / (2 * hp);
        double hi = 2 * r3;
        // A joint within the tolerance of the chord has no positive height left to divide by, so
        // the bound of twice its own radius stays.
        if (h > tolerance) {
            const double hm = h - tolerance;
            hi = (u - hm * hm + 2 * hm * sag - x * x) / (2 * hm);
        }
        if (!constrained) {
            clockwise = sideClockwise;
            constrained = true;
        }
        lower = std::max(lower, lo);
        upper = std::min(upper, hi);
        // The ranges no longer overlap, so no single radius suits all the joints seen so far.
        if (lower > upper)
            return false;
    }
    if (!constrained)
        return false;
    const double radius = (lower + upper) / 2;
    const double w2 = radius * radius - u;
    // A radius below half the chord cannot reach both ends; the centre then falls on the middle of
    // the chord.
    const double w = w2 > 0 ? std::sqrt(w2) : 0;
    centre = clockwise ? m + Cxy<double>{dir.y, -dir.x} * w : m + Cxy<double>{-dir.y, dir.x} * w;
    return true;
}

// The mean centre is moved onto the perpendicular bisector of the chord, since an arc needs the
// same radius at both ends. For ends (-3,0) and (3,0) a mean of (0.2,-4) becomes (0,-4), which is
// 5 from either end.
Cxy<double> CThinSeg::CentreFromArcs() const
{
    Cxy<double> sum{0, 0};
    for (const CCurveSegBase& piece : pieces)
        sum = sum + (piece.kind == kArc ? piece.arc.Centre() : Plan(piece.End()));
    const Cxy<double> mean = sum / static_cast<double>(pieces.size());
    const Cxy<double> s = Plan(Start());
    const Cxy<double> e = Plan(End());
    const Cxy<double> m = (s + e) * 0.5;
    const double l = ::Length(e - s);
    if (l == 0)
        return m;
    const Cxy<double> normal = RotatedLeft(e - s) / l;
    return m + normal * Dot(mean - m, normal);
}

// Replaces the chord by an arc and leaves the pieces alone; each false return comes before the
// chord is changed. It takes exactly level pieces, arcs of one direction at most, and without arcs
// at least three straight pieces. The result is not yet held against the tolerance everywhere, so
// the caller runs FindSplit again.
bool CThinSeg::FitArc(const CPipeThinSettings& settings)
{
    int straightPieces = 0;
    int clockwiseArcs = 0;
    int counterArcs = 0;
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    for (const CCurveSegBase& piece : pieces) {
        if (piece.kind == kVerticalArc)
            return false;
        if (piece.kind == kArc)
            ++(piece.arc.clockwise ? clockwiseArcs : counterArcs);
        else
            ++straightPieces;
        for (const PipePoint& p : {piece.Start(), piece.End()}) {
            low = std::min(low, p.z);
            high = std::max(high, p.z);
        }
    }
    const int arcs = clockwiseArcs + counterArcs;
    if ((straightPieces <= 2 && arcs == 0) || low != high || (clockwiseArcs && counterArcs))
        return false;
    if (arcs == 1 && straightPieces == 0) {
        // Assigns the base part only, so the piece list survives.
        static_cast<CCurveSegBase&>(*this) = pieces.front();
        return true;
    }
    if (!IsOneSided())
        return false;
    Cxy<double> centre{0, 0};
    if (straightPieces > 0 || arcs == 0) {
        if (!FitCircle(settings.tolerance, centre))
            return false;
    } else {
        centre = CentreFromArcs();
    }
    const PipePoint s = Start();
    const PipePoint e = End();
    const Cxy<double> cs = centre - Plan(s);
    const Cxy<double> ce = centre - Plan(e);
    // The centre is equally far from both ends, so the squared length of cs stands for the product
    // of the two lengths.
    if (!(Dot(ce, cs) > kFittedArcCosine * LengthSquared(cs)))
        return false;
    // The sign of the turn from cs to ce. About the origin, from (0,5) to (5,0), the value is -25,
    // which is clockwise.
    const bool clockwise = ce.y * cs.x - cs.y * ce.x < 0;
    if (arcs > 0 && clockwise != (clockwiseArcs > 0))
        return false;
    const CCurveSegBase fitted = Arc(s, centre, e, clockwise, signal);
    static_cast<CCurveSegBase&>(*this) = fitted;
    return true;
}

// Returns the first cut that one of the tests asks for, or the no-cut position. Signals and piece
// kinds come before the measurements because they hold whatever the geometry says. The deviations
// in the segment are renewed only if the earlier tests ask for no cut.
SSplitPosition CThinSeg::FindSplit(const CPipeThinSettings& settings, bool signalCheck,
                                   bool verticalArcCheck)
{
    if (pieces.empty())
        return NoSplit(*this);
    if (settings.mode == 0)
        return {0, 1};
    if (pieces.size() == 1) {
        if (IsArcChord(*this) && sweep > kWidestArc)
            return PositionAtDistance(PiecesLength(*this) / 2, 0);
        return NoSplit(*this);
    }
    const auto firstOf = [&](auto&& test, bool beforeFirst) -> SSplitPosition {
        std::size_t index = 0;
        for (const CCurveSegBase& piece : pieces) {
            // A cut in front of the first piece would leave the head empty, so with beforeFirst it
            // goes behind that piece instead.
            if (test(piece))
                return {index, index == 0 && beforeFirst ? 1.0 : 0.0};
            ++index;
        }
        return NoSplit(*this);
    };
    if (signalCheck) {
        const std::int32_t first = pieces.front().signal;
        const SSplitPosition p =
            firstOf([&](const CCurveSegBase& piece) { return piece.signal != first; }, false);
        if (p.piece < pieces.size())
            return p;
    }
    // Takes two rounds to set a vertical arc apart. For line, vertical arc, line the first cut is
    // {1, 0}; the tail then begins with the arc and is cut at {0, 1}. Alone, the arc is caught by
    // the single-piece test above.
    if (verticalArcCheck) {
        const SSplitPosition p =
            firstOf([](const CCurveSegBase& piece) { return piece.kind == kVerticalArc; }, true);
        if (p.piece < pieces.size())
            return p;
    }
    if (settings.mode == 1) {
        const SSplitPosition p =
            firstOf([](const CCurveSegBase& piece) { return piece.kind == kArc; }, true);
        if (p.piece < pieces.size())
            return p;
    }
    const double limit = settings.maxLength;
    const bool tooLong = limit > 0 && PiecesLength(*this) > limit * (1 - kLengthSlack);
    // A straight chord is cut to length before anything is measured. An arc chord waits until its
    // deviation has passed, further down.
    if (tooLong && !IsArcChord(*this)) {
        // With a limit of 10 the snap is 0.001, so a run of 10.0005 lands on its own end and is
        // not cut here.
        const SSplitPosition p = PositionAtDistance(limit, limit * kLengthSlack);
        if (p.piece < pieces.size())
            return p;
    }
    MeasureDeviation();
    const SDeviation* found = nullptr;
    if (lineDeviation.value > settings.tolerance)
        found = &lineDeviation;
    else if (arcDeviation.value > settings.tolerance)
        found = &arcDeviation;
    else if (straightness.value < std::abs(settings.minCosine))
        found = &straightness;
    if (found) {
        SSplitPosition p = found->position;
        // Moves the cut to the nearer end of its piece: {2, 0.3} becomes {2, 0}. The outer halves
        // of the first and last pieces keep their parameter, as the ends of the run would leave
        // one side with nothing.
        if (settings.snapToPieceEnds) {
            const bool keepFirst = p.piece == 0 && p.parameter <= 0.5;
            const bool keepLast = p.piece + 1 == pieces.size() && p.parameter > 0.5;
            if (!keepFirst && !keepLast)
                p.parameter = p.parameter <= 0.5 ? 0 : 1;
        }
        return p;
    }
    if (!IsArcChord(*this) && settings.snapToPieceEnds) {
        const std::size_t corner =
            FindCorner(settings.cornerCosine, kStraightRunTolerances * settings.tolerance);
        if (corner < pieces.size())
            return {corner, corner == 0 ? 1.0 : 0.0};
    }
    if (tooLong)
        return PositionAtDistance(limit, limit * kLengthSlack);
    if (IsArcChord(*this) && sweep > kWidestArc)
        return PositionAtDistance(PiecesLength(*this) / 2, 0);
    return NoSplit(*this);
}

// Compares directions with the first piece of the segment, not with the neighbour, so a slow curve
// is cut as well once its whole turn exceeds the limit. The tail is inserted next in the list, so
// the loop reaches it and measures it from its own first piece.
void CPipeThinPass::SplitAtTurns(bool compareSignals)
{
    const double b = settings.turnLimit;
    for (auto seg = segs.begin(); seg != segs.end(); ++seg) {
        if (seg->kind == CCurveSegBase::kChainEnd || seg->pieces.size() < 2)
            continue;
        const CCurveSegBase& first = seg->pieces.front();
        const PipePoint d1 = first.End() - first.Start();
        const std::int32_t s1 = first.signal;
        std::size_t index = 1;
        auto piece = std::next(seg->pieces.begin());
        for (; piece != seg->pieces.end(); ++piece, ++index) {
            if (compareSignals && piece->signal != s1)
                break;
            const PipePoint d2 = piece->End() - piece->Start();
            const double dot = Dot(d1, d2);
            const double l1 = LengthSquared(d1);
            const double l2 = LengthSquared(d2);
            // turnLimit acts as a cosine. With 0.5, a turn of 70 degrees gives 0.117 < 0.25 and
            // cuts, one of 50 degrees gives 0.413 and does not. Squares lose the sign, hence the
            // separate test for turns beyond 90 degrees.
            if (dot < 0 || (l1 > kNoDirectionSquared && l2 > kNoDirectionSquared &&
                            dot * dot < b * b * l1 * l2))
                break;
        }
        if (piece == seg->pieces.end())
            continue;
        CThinSeg tail(CCurveSegBase::kStraight);
        seg->TakePieces({index, 0}, tail);
        seg->signal = seg->PiecesSignal();
        tail.signal = tail.PiecesSignal();
        segs.insert(std::next(seg), std::move(tail));
    }
}

// Refines one segment and whatever is cut from it. stop is taken before the first insertion, so it
// marks the segment that followed at the outset, and it is returned for the caller to go on from.
// After a cut seg stays on the head, which is examined again before its tail.
TList<CThinSeg>::iterator CPipeThinPass::RefineChords(TList<CThinSeg>::iterator seg, bool fitArcs,
                                                      bool signalCheck, bool verticalArcCheck)
{
    const auto stop = std::next(seg);
    while (seg != stop) {
        const SSplitPosition position = seg->FindSplit(settings, signalCheck, verticalArcCheck);
        if (position.piece >= seg->pieces.size()) {
            ++seg;
            continue;
        }
        if (fitArcs && seg->FitArc(settings)) {
            const SSplitPosition again = seg->FindSplit(settings, signalCheck, verticalArcCheck);
            if (again.piece >= seg->pieces.size()) {
                ++seg;
                continue;
            }
        }
        CThinSeg tail(CCurveSegBase::kStraight);
        // Nothing could be taken off; without moving on, the same position would be found again
        // for ever.
        if (!seg->TakePieces(position, tail)) {
            ++seg;
            continue;
        }
        segs.insert(std::next(seg), std::move(tail));
    }
    return stop;
}

// Other modes leave the pass untouched. Mode 1 fits no arcs, chain ends and open segments are
// stepped over, and at the end the signals are set anew from the pieces each segment has kept.
void CPipeThinPass::Refine(bool signalCheck, bool verticalArcCheck)
{
    if (settings.mode != 0 && settings.mode != 1 && settings.mode != 2)
        return;
    for (auto seg = segs.begin(); seg != segs.end();) {
        if (seg->kind == CCurveSegBase::kChainEnd || seg->kind == CCurveSegBase::kOpen) {
            ++seg;
            continue;
        }
        seg = RefineChords(seg, settings.mode != 1, signalCheck, verticalArcCheck);
    }
    for (CThinSeg& seg : segs)
        seg.signal = seg.PiecesSignal();
}

void CPipeThinToolpath::FinishPasses()
{
    RefinePasses();
}

// Mode 0 keeps the passes as they are. Turns are cut first, so that Refine starts from runs
// without sharp corners, and its searches for signal changes and vertical arcs are made only where
// the counters say there are some.
void CPipeThinToolpath::RefinePasses()
{
    if (settings.mode == 0)
        return;
    for (CPipeThinPass& pass : passes) {
        pass.SplitAtTurns(compareSignals);
        pass.Refine(flagChanges > 0, verticalArcs > 0);
    }
}
