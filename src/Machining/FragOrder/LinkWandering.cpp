/*
 * Moves link path points sideways towards the direct path, then decides for a whole stretch
 * whether the moved points stay. WanderedPosition searches between two trial points either side of
 * an element and records the shift in wanderOffset and wanderFlags. ChooseWanderedPath rebuilds
 * the unmoved path from those offsets, compares both paths by distance, turn and length, and has
 * the shifts taken back when the moved path loses. Position and offset must therefore change
 * together until that choice is made.
 */
#include <algorithm>
#include <cmath>

#include "Core/LogFile.h"
#include "Database/EntityDatabase.h"
#include "Geometry/Segment3D.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"

namespace {
// Half the parameter step over which the direct path's direction is taken.
constexpr double kDirectionStep = 0.001;
// A search that neither shrinks nor ends is abandoned here in any case.
constexpr std::int32_t kWanderHalvingCap = 2 * CLinkMovementConnect::kWanderHalvings;

// A zero vector comes back as zero, not NaN; WanderedPosition tests for that to pick another
// direction.
Cxyz<double> UnitXY(double x, double y)
{
    const double length = std::hypot(x, y);
    const double divisor = length == 0 ? 1.0 : length;
    return {x / divisor, y / divisor, 0};
}

Cxyz<double> UnitOrSelf(const Cxyz<double>& v)
{
    const double length = Length(v);
    return v / (length == 0 ? 1.0 : length);
}

// Subtracts whatever offset is held without asking the wandered flag. RaiseFreeRun adds its rise
// to the offset of a wandered point, so that rise is taken back too.
Cxyz<double> Unwandered(const CSCutLConnect& n)
{
    return n.Position() - n.wanderOffset;
}
}  // namespace

Cxyz<double> CLinkMovementConnect::WanderDirection(const CSCutLConnect& element) const
{
    const double t = element.pathParameter;
    // The window is cut off at the path's ends: t = 0.4 spans 0.399 to 0.401, t = 0 spans 0 to
    // 0.001. The step is then turned a quarter left, (1, 0) becoming (0, 1).
    const Cxyz<double> a = DirectPosition(t - kDirectionStep > 0 ? t - kDirectionStep : 0);
    const Cxyz<double> b = DirectPosition(t + kDirectionStep < 1 ? t + kDirectionStep : 1);
    return UnitXY(-(b.y - a.y), b.x - a.x);
}

void CLinkMovementConnect::WanderedPosition(const Cxyz<double>& directPoint, CSCutLConnect& element,
                                            std::int32_t choice, Node before, Node after)
{
    if (element.x == directPoint.x && element.y == directPoint.y && element.z == directPoint.z)
        return;
    // Between two wandered neighbours the point follows their summed offsets. Opposite offsets
    // cancel to zero and fall through to the perpendicular of the line joining the neighbours. The
    // sign of d only swaps left and right, as both senses are tried.
    Cxyz<double> d;
    if (before->IsWandered() && after->IsWandered())
        d = UnitXY(before->wanderOffset.x + after->wanderOffset.x,
                   before->wanderOffset.y + after->wanderOffset.y);
    else
        d = WanderDirection(element);
    if (d.x == 0 && d.y == 0)
        d = UnitXY(after->y - before->y, before->x - after->x);
    const double z0 = std::min(m_wanderDropHeight, directPoint.z);
    const double c = ClearanceOf(choice);
    const double w = m_wanderInitialOffset;
    const auto trial = [&](double sense) {
        CSCutLConnect p =
            FreshElement({element.x + sense * w * d.x, element.y + sense * w * d.y, z0});
        LiftPoint(p, choice);
        p.z += c;
        return p;
    };
    CSCutLConnect left = trial(1);
    CSCutLConnect right = trial(-1);
    // One trial that ends level with the element or lower is enough to go on searching.
    if (left.z > element.z && right.z > element.z)
        return;
    // A negative clearance widens the bracket at which the search ends: with c = -0.5 and a
    // tolerance of 0.1 it stops once the ends are within 0.6.
    const double m = std::max(0.0, -c);
    const double tolerance = m_spacingTest ? m_spacingTest->minimumSpacing : 0;
    const auto bracket = [&] { return Length(left.Position() - right.Position()) - m; };
    CSCutLConnect middle = element;
    std::int32_t halvings = 0;
    double remembered = 0;
    bool abandoned = false;
    while (bracket() > tolerance) {
        const double d1 = SegmentDistanceSquared(directPoint, left.Position(), middle.Position());
        const double d2 = SegmentDistanceSquared(directPoint, middle.Position(), right.Position());
        const Cxyz<double> was[3] = {left.Position(), right.Position(), middle.Position()};
        // Keeps the half whose segment passes nearer the direct point, the right half on a tie.
        if (d1 >= d2)
            left = middle;
        else
            right = middle;
        Cxyz<double> at = left.Position();
        if (left.x != right.x || left.y != right.y) {
            at.x = (left.x + right.x) / 2;
            at.y = (left.y + right.y) / 2;
        }
        at.z = left.z == right.z ? left.z : (left.z + right.z) / 2;
        middle = FreshElement(at);
        LiftPoint(middle, choice);
        ++halvings;
        if (left.Position() == was[0] && right.Position() == was[1] &&
            middle.Position() == was[2]) {
            // Nothing moved: every further halving repeats this one with
            // the same bracket, so the growth test gives the search up at
            // the first halving past the limit (at this one when past it
            // already). Its outcome is known now.
            if (halvings <= kWanderHalvings)
                halvings = kWanderHalvings + 1;
            abandoned = true;
            break;
        }
        const double length = bracket();
        if (halvings == kWanderHalvings) {
            remembered = length;
        } else if (halvings > kWanderHalvings) {
            if (!(length > remembered) || halvings >= kWanderHalvingCap) {
                abandoned = true;
                break;
            }
            remembered = length;
        }
    }
    // The lower end wins, the right one on a tie, even after an abandoned search. Only a change in
    // plan counts as wandering; a mere height difference leaves the element where it was.
    const CSCutLConnect& result = right.z <= left.z ? right : left;
    if (result.x != element.x || result.y != element.y) {
        element.wanderFlags |= 1;
        // Taken before SetPosition overwrites the old position, which can be recovered only
        // through this offset.
        element.wanderOffset = result.Position() - element.Position();
        element.SetPosition(result.Position());
    } else {
        element.wanderFlags &= static_cast<std::uint8_t>(~1);
    }
    if (abandoned) {
        CLogFilePtr log(kLogWarning, &m_linker->Database());
        log.AppendText("CLinkMovementConnect::WanderedPosition abandoned after ")
            .AppendInt(halvings)
            .AppendText(" tries at position ")
            .AppendDouble(element.x)
            .AppendText(" ")
            .AppendDouble(element.y)
            .AppendText(" ")
            .AppendDouble(element.z);
    }
}

void CLinkMovementConnect::ChooseWanderedPath(Node start, Node end)
{
    const auto [a0, a1] = AverageDirectDistances(start, end);
    const auto [c0, c1] = LargestTurnCosines(start, end);
    // A zero average skips the ratio, so lengths alone decide. Otherwise a0 = 6 and a1 = 3 give 2:
    // the moved points lie on average twice as near the direct path. At the upper limit or above
    // they stay untested; between the limits they stay if their sharpest turn is no sharper. Every
    // other case goes on to the lengths.
    if (a0 != 0 && a1 != 0) {
        const double ratio = a0 / a1;
        const bool low = ratio < m_wanderRatioLo || std::isnan(ratio);
        if (!low) {
            if (ratio >= m_wanderRatioHi)
                return;
            if (c0 >= c1)
                return;
        }
    }
    const auto [l0, l1] = RaisedPathLengths(start, end);
    // Negated so that a NaN length also undoes the wandering.
    if (!(l0 >= l1))
        UndoWandering(start, end);
}

std::pair<double, double> CLinkMovementConnect::AverageDirectDistances(Node start, Node end) const
{
    double s0 = 0, s1 = 0;
    std::int64_t k = 0;
    const auto stop = end == this->end() ? this->end() : std::next(end);
    for (auto n = start; n != stop; ++n) {
        const Cxyz<double> d = DirectPosition(n->pathParameter);
        s0 += Length(Unwandered(*n) - d);
        s1 += Length(n->Position() - d);
        ++k;
    }
    if (k == 0)
        return {0, 0};
    return {s0 / static_cast<double>(k), s1 / static_cast<double>(k)};
}

std::pair<double, double> CLinkMovementConnect::LargestTurnCosines(Node start, Node end)
{
    // Lower than any cosine, so a stretch of fewer than three points returns two equal values.
    double k0 = -2, k1 = -2;
    Node a, b, c;
    FirstThreePoints(start, a, b, c);
    const Node stop = end == this->end() ? this->end() : std::next(end);
    while (b != this->end() && c != this->end() && c != stop) {
        const auto cosine = [](const Cxyz<double>& p, const Cxyz<double>& q,
                               const Cxyz<double>& r) {
            // Both legs point away from q: straight on gives -1, a right angle 0, doubling back 1,
            // so the largest value marks the sharpest turn.
            return Dot(UnitOrSelf(p - q), UnitOrSelf(r - q));
        };
        k0 = std::max(k0, cosine(Unwandered(*a), Unwandered(*b), Unwandered(*c)));
        k1 = std::max(k1, cosine(a->Position(), b->Position(), c->Position()));
        if (c == end)
            break;
        NextThreePoints(a, a, b, c, true);
    }
    return {k0, k1};
}

std::pair<double, double> CLinkMovementConnect::RaisedPathLengths(Node start, Node end) const
{
    const Cxyz<double> s = start->Position();
    const Cxyz<double> e = end->Position();
    const Segment3D chord = MakeSegment3D(s, e);
    const auto raised = [&](Cxyz<double> q) {
        const double t = chord.LengthSquared() > 0
                             ? std::clamp(SegmentProjectionParameter(chord, q), 0.0, 1.0)
                             : 0.5;
        // A dip below the chord earns no extra length: with the chord level at z = 4, a point at 1
        // counts as 4 and one at 6 stays at 6.
        q.z = std::max(q.z, chord.PointAt(t).z);
        return q;
    };
    double l0 = 0, l1 = 0;
    Cxyz<double> p0 = Unwandered(*start), p1 = s;
    const auto stop = end == this->end() ? this->end() : std::next(end);
    for (auto n = std::next(start); n != stop; ++n) {
        const Cxyz<double> q0 = raised(Unwandered(*n));
        const Cxyz<double> q1 = raised(n->Position());
        l0 += Length(q0 - p0);
        l1 += Length(q1 - p1);
        p0 = q0;
        p1 = q1;
    }
    return {l0, l1};
}

void CLinkMovementConnect::UndoWandering(Node start, Node end)
{
    const Node stop = end == this->end() ? this->end() : std::next(end);
    // The start node keeps its position; the end node is included.
    for (Node n = std::next(start); n != stop; ++n) {
        if (!n->IsWandered())
            continue;
        // The position must be restored while the offset still holds the shift.
        n->SetPosition(Unwandered(*n));
        n->wanderFlags &= static_cast<std::uint8_t>(~1);
        n->wanderOffset = {};
    }
}
