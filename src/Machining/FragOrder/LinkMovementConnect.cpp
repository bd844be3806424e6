/*
 * Builds the path a cutter takes from one cut to the next as a list of nodes running from a start
 * point to an end point. BuildLink and BuildHelixLink store their ends, reset the list through
 * StartPath, check the numbers, lift the path, and tidy it only while the build has not failed.
 * The overrides supply the geometry in between: DirectPosition places a parameter from 0 to 1 on a
 * blend of the ends or rails, or on a Bezier curve that SetUpSurfaceRamp prepares during
 * construction. The failed and raised flags carry the outcome, and the path length is set even
 * when a build stops early.
 */
#include "Machining/FragOrder/LinkMovementConnect.h"

#include <algorithm>
#include <cmath>

#include "Core/MathConstants.h"
#include "Geometry/ArcSpan2D.h"
#include "Machining/FragOrder/FragOrderTables.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"

namespace {
// The style number of a surface-ramp link.
constexpr std::int32_t kStyleSurfaceRamp = 3;
// Heights of the vertical lifts near the ends, along the direct path.
constexpr float kLiftStartParameter = 0.1f;
constexpr float kLiftEndParameter = 0.9f;
// What a link between two cuts starts its midpoints from when heights are
// not interpolated (mm).
constexpr double kBetweenCutsFixedHeight = 9999.0;
// The cut length copied into a lead, per vertical lead radius.
constexpr float kLeadRadiusFactor = 2.5f;
// The one-level move's wander ratios: an empty range.
constexpr float kOneLevelRatioLo = 99999.99f;
constexpr float kOneLevelRatioHi = -8.88888e28f;

// A negative angle stands for the lowest possible cosine, so it must not go through std::cos: -1
// gives -1.0 here, where its cosine would be about 0.54. Other angles are in radians.
double ArcCosine(double angle)
{
    return angle < 0 ? -1.0 : std::cos(angle);
}

bool Finite(const Cxyz<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A zero vector is divided by 1 and stays zero, where dividing by its length would give NaN
// components.
Cxyz<double> UnitOrSelf(const Cxyz<double>& v)
{
    const double length = Length(v);
    return v / (length == 0 ? 1.0 : length);
}

// The sweep of the vertical arc from s about c to e over or under c.
double VerticalSweep(const Cxyz<double>& s, const Cxyz<double>& c, const Cxyz<double>& e, bool over)
{
    const Cxyz<double> u = UnitOrSelf(s - c);
    const Cxyz<double> v = UnitOrSelf(e - c);
    // Rounding can push the dot product of two unit vectors just past 1, for which acos returns
    // NaN, hence the clamp.
    const double angle = std::acos(std::clamp(Dot(u, v), -1.0, 1.0));
    // The sum of the two unit vectors points to the middle of the shorter arc. For opposite
    // vectors it vanishes, neither side is shorter, and the sweep is half a turn.
    const Cxyz<double> middle = u + v;
    if (Length(middle) < 1e-12)
        return Pi;
    // With unit vectors (-0.8, 0, 0.6) and (0.8, 0, 0.6) the angle is about 1.855 and the sum
    // points up, so an arc over the centre sweeps 1.855 and one under it 2 pi less that, about
    // 4.428. A level sum sets neither flag and keeps the shorter angle.
    const bool shortOver = middle.z > 0;
    const bool shortUnder = middle.z < 0;
    if ((over && shortUnder) || (!over && shortOver))
        return TwoPi - angle;
    return angle;
}
}  // namespace

// Ends use the machining choice and the middle the clearance choice. Heights are interpolated
// unless the surface ramp set-up below decides otherwise, so that set-up has to run after the base
// has stored its value.
CLinkMovementConnect::CLinkMovementConnect(ILinkMoveLinker& linker, const LevelRegionList* regions,
                                           const SampleSpacingTest* spacing, double startClearance,
                                           double endClearance, const OrderedFragEntry* linkStyle,
                                           const SSettings& settings)
    : CLinkMovementBase(linker, regions, spacing, kChoiceMachining, startClearance,
                        kChoiceClearance, endClearance, linkStyle, kBetweenCutsFixedHeight,
                        settings.wanderMidpoints, settings.wanderInitialOffset,
                        settings.directPathTolerance, settings.wanderDropHeight, true,
                        settings.smoothBlend, ArcCosine(settings.minArcAngle)),
      m_wanderRatioLo(settings.wanderRatios.first), m_wanderRatioHi(settings.wanderRatios.second),
      m_clearSurfaceWithin(settings.clearSurfaceWithin),
      m_minThinningTolerance(settings.minThinningTolerance), m_minArcAngle(settings.minArcAngle),
      m_leadOutNode(end()), m_leadInNode(end()), m_trimMinOverlapDiff(settings.trimMinOverlapDiff),
      m_smoothingRadius(settings.smoothingRadius), m_minSmoothingAngle(settings.minSmoothingAngle),
      m_leadRadiusFactor(kLeadRadiusFactor), m_settings(settings)
{
    if (Style() == kStyleSurfaceRamp)
        SetUpSurfaceRamp();
}

// Both ends share one choice and one clearance, so BuildLink never adds its vertical lifts here,
// which need a larger clearance at the end than at the start. The zero smoothing radius likewise
// keeps arcs out.
CLinkMovementConnect::CLinkMovementConnect(ILinkMoveLinker& linker, const LevelRegionList* regions,
                                           const SampleSpacingTest* spacing, std::int32_t choice,
                                           double clearance, const OrderedFragEntry* linkStyle,
                                           double fixedHeight, double wanderDropHeight,
                                           bool interpolateHeights)
    : CLinkMovementBase(linker, regions, spacing, choice, clearance, choice, clearance, linkStyle,
                        fixedHeight, false, -1, -1, wanderDropHeight, interpolateHeights, false,
                        -1),
      m_wanderRatioLo(kOneLevelRatioLo), m_wanderRatioHi(kOneLevelRatioHi), m_clearSurfaceWithin(0),
      m_minThinningTolerance(0), m_minArcAngle(-1), m_leadOutNode(end()), m_leadInNode(end()),
      m_trimMinOverlapDiff(0), m_smoothingRadius(0), m_minSmoothingAngle(0), m_leadRadiusFactor(0)
{
    m_settings.wanderDropHeight = wanderDropHeight;
    if (Style() == kStyleSurfaceRamp)
        SetUpSurfaceRamp();
}

CLinkMovementConnect::~CLinkMovementConnect() = default;

// Prepares what DirectPosition reads: a rail for each end that has a trimmed entity, whether the
// two frags are closed, and the four controls of the ramp curve. It needs the linker and the link
// style already in place.
void CLinkMovementConnect::SetUpSurfaceRamp()
{
    CEntityDatabase& database = m_linker->Database();
    const Quaternion identity{0, 0, 0, 1};
    if (m_linkStyle->trimmedPrevious != kNoEntity)
        m_startRail = CFragQueriesHolder(database, m_linkStyle->trimmedPrevious, identity, 0);
    if (m_linkStyle->trimmedNext != kNoEntity)
        m_endRail = CFragQueriesHolder(database, m_linkStyle->trimmedNext, identity, 0);
    // The ramp frags are read only here: their queries over the held
    // entities, on the stack, so that a link allocates nothing for them.
    const CEntityHolderR<CToolpathFrag> fromFrag(&database, m_linkStyle->previous);
    const CEntityHolderR<CToolpathFrag> toFrag(&database, m_linkStyle->next);
    const CFragQueries from(database, fromFrag.Get());
    const CFragQueries to(database, toFrag.Get());
    m_rampFromClosed = from.GetFrag().closed;
    m_rampToClosed = to.GetFrag().closed;
    // Replaces the value given at construction: heights are interpolated only when both frags are
    // closed.
    m_interpolateHeights = m_rampFromClosed && m_rampToClosed;
    const double factor = m_linker->SurfaceRampTangentFactor();
    const FragPosition exit = from.GetFragEndPosition();
    const FragPosition entry = to.GetFragStartPosition();
    const Cxyz<double> out = UnitOrSelf(from.EvaluateFragPosition(exit, false));
    const Cxyz<double> in = UnitOrSelf(to.EvaluateFragPosition(entry, true));
    // The curve lies within the hull of its controls. Tangents that leave a
    // cut going straight down and enter the next coming straight up, where
    // passes trimmed to the Z range end on a wall, would take it 0.75 of
    // the factor below both ends: its inner controls are held no lower than
    // the bottom of the linking's Z range, or than the lower end where that
    // lies below it.
    const double bottom = std::min({m_linker->LowestLinkHeight(), exit.point.z, entry.point.z});
    // Only ever raises a control. As bottom is never above either end, a control on a level or
    // climbing leg out of the lower end stays where it is.
    const auto held = [bottom](Cxyz<double> p) {
        p.z = std::max(p.z, bottom);
        return p;
    };
    // The outer controls are the ends themselves. The inner ones lie along the exit tangent and
    // back along the entry tangent, so the curve leaves and arrives in line with the cuts.
    m_rampControls.clear();
    m_rampControls.push_back(exit.point);
    m_rampControls.push_back(held(exit.point + out * factor));
    m_rampControls.push_back(held(entry.point - in * factor));
    m_rampControls.push_back(entry.point);
}

namespace {
// De Casteljau's construction over the points in place.
Cxyz<double> Casteljau(Cxyz<double>* points, std::size_t count, double t)
{
    // Each pass leaves one point fewer, and the result ends up in the first slot; the array is
    // overwritten, so callers pass a copy. Heights 0, -4, -4, 0 at t = 0.5 become -2, -4, -2, then
    // -3, -3, then -3. Equal neighbours are skipped, which keeps their value free of rounding.
    for (std::size_t n = count; n > 1; --n)
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (!(points[i] == points[i + 1]))
                points[i] = points[i] * (1 - t) + points[i + 1] * t;
    return points[0];
}

// The direct path asks for its curve at every split: its four controls are
// worked on a copy on the stack.
constexpr std::size_t kStackControls = 8;

// No controls give the zero point. At exactly 0 and 1 the end controls come back untouched, so the
// curve meets the cuts without rounding error.
Cxyz<double> BezierPoint(const TArray<Cxyz<double>>& controls, double t)
{
    if (controls.empty())
        return {};
    if (t == 0)
        return controls.front();
    if (t == 1)
        return controls.back();
    if (controls.size() > kStackControls) {
        TArray<Cxyz<double>> copy = controls;
        return Casteljau(copy.data(), copy.size(), t);
    }
    Cxyz<double> points[kStackControls];
    std::copy(controls.begin(), controls.end(), points);
    return Casteljau(points, controls.size(), t);
}
}  // namespace

Cxyz<double> EvaluateBezier(TArray<Cxyz<double>> controls, double t)
{
    return BezierPoint(controls, t);
}

// --- overrides ---

bool CLinkMovementConnect::CanRemovePoint(Node node) const
{
    if (node == m_startNode || node == m_endNode)
        return false;
    if (m_hasLeadOutNode && node == m_leadOutNode)
        return false;
    return !(m_hasLeadInNode && node == m_leadInNode);
}

// The curve serves only when there is no rail and neither frag is closed. Otherwise the point is a
// blend between two ends, each sliding along its rail where it has one and fixed where it has
// none.
Cxyz<double> CLinkMovementConnect::DirectPosition(double t) const
{
    if (!m_startRail && !m_endRail && !m_rampFromClosed && !m_rampToClosed)
        return BezierPoint(m_rampControls, t);
    const SRailPoints& rails = RailPointsAt(t);
    const Cxyz<double> s = m_startRail ? rails.start : m_startPoint;
    const Cxyz<double> e = m_endRail ? rails.end : m_endPoint;
    // The blend 3t² - 2t³ starts and stops with zero slope: 0.25 becomes 0.15625, 0.5 stays 0.5.
    // The rails were read before this, so their fraction is the plain t.
    if (m_smoothBlend)
        t = 2 * t * t * (1.5 - t);
    if (s == e)
        return s;
    return s * (1 - t) + e * t;
}

// Answers are found by exact parameter alone, so the rails must not change once one has been asked
// for. The returned reference holds only until its slot is reused by later parameters.
const CLinkMovementConnect::SRailPoints& CLinkMovementConnect::RailPointsAt(double t) const
{
    // Each point of the path is placed at its parameter and then asked for
    // again by every test of the pieces beside it, and each answer walks
    // the rails from their starts: the last few are kept.
    for (std::size_t k = 0; k < m_railPointCount; ++k)
        if (m_railPoints[k].t == t)
            return m_railPoints[k];
    SRailPoints& kept = m_railPoints[m_nextRailPoint];
    kept.t = t;
    if (m_startRail)
        kept.start = m_startRail->GetFragPositionAtFraction(t).point;
    if (m_endRail)
        kept.end = m_endRail->GetFragPositionAtFraction(t).point;
    // Slots are filled in a ring and the oldest is overwritten. The count grows with the next
    // index, jumps to the full size when that index wraps to 0, and the maximum keeps it there
    // afterwards.
    m_nextRailPoint = (m_nextRailPoint + 1) % kRailPointsKept;
    m_railPointCount =
        std::max(m_railPointCount, m_nextRailPoint == 0 ? kRailPointsKept : m_nextRailPoint);
    return kept;
}

// Measures in XY only, ignoring height. The comparison is strict, so a distance setting of 0 makes
// no point near, not even the end itself.
bool CLinkMovementConnect::IsNearEnds(double x, double y) const
{
    const auto near = [&](bool has, Node node) {
        return has && node != end() && std::hypot(node->x - x, node->y - y) < m_clearSurfaceWithin;
    };
    return near(m_hasLeadOutNode, m_leadOutNode) || near(m_hasLeadInNode, m_leadInNode);
}

// Copies position and cutter choice but leaves the node's path parameter as it was.
void CLinkMovementConnect::SetPoint(Node node, const CSCutLConnect& element, std::int32_t kind)
{
    node->x = element.x;
    node->y = element.y;
    node->z = element.z;
    node->cutterChoice = element.cutterChoice;
    SetPointKind(node, kind);
}

void CLinkMovementConnect::SetPointKind(Node node, std::int32_t kind)
{
    ApplyPointKind(*node, kind);
}

// --- building ---

void CLinkMovementConnect::StartPath()
{
    // The end points must be stored before this runs. The failed and raised flags are left alone,
    // so what HeightAt noted before the build survives it.
    RemoveNodes(begin(), end());
    m_pointCount = 0;
    m_rapidMiddle = false;
    const auto endNode = [&](const Cxyz<double>& p, float parameter) {
        CSCutLConnect element = FreshElement(p);
        element.pathParameter = parameter;
        const Node node = InsertElementBefore(end(), element, 0, 0);
        SetPointKind(node, kKindRampPoint);
        node->cutterChoice = m_startChoice;
        return node;
    };
    m_startNode = endNode(m_startPoint, 0);
    m_endNode = endNode(m_endPoint, 1);
    // Until leads are placed, the lead nodes are the path's own ends.
    m_leadOutNode = m_startNode;
    m_leadInNode = m_endNode;
    m_hasLeadOutNode = true;
    m_hasLeadInNode = true;
}

void CLinkMovementConnect::SetEndPoints(const Cxyz<double>& start, const Cxyz<double>& end)
{
    m_startPoint = start;
    m_endPoint = end;
}

CLinkMovementConnect::SLeadResult CLinkMovementConnect::LeadOutResult() const
{
    return {m_leadOutTrim, m_leadOutOverlap, m_leadOutReach, m_leadOutLaps, m_leadOutCut};
}

CLinkMovementConnect::SLeadResult CLinkMovementConnect::LeadInResult() const
{
    return {m_leadInTrim, m_leadInOverlap, m_leadInReach, m_leadInLaps, m_leadInCut};
}

// Must follow StartPath, because Fail works on the two end nodes. The last three settings may be
// infinite, and only NaN is refused for them.
bool CLinkMovementConnect::CheckInputs(const Cxyz<double>& start, const Cxyz<double>& end)
{
    const bool finite = Finite(start) && Finite(end) && std::isfinite(m_startClearance) &&
                        std::isfinite(m_endClearance) && std::isfinite(m_fixedHeight) &&
                        !std::isnan(m_clearSurfaceWithin) && !std::isnan(m_minArcAngleCosine) &&
                        !std::isnan(m_smoothingRadius);
    if (!finite)
        Fail("a point or setting of the link is not a finite number");
    return finite;
}

// With finish set, smoothing arcs are added and small arcs removed; without it the path stays free
// of both steps.
void CLinkMovementConnect::BuildLink(const Cxyz<double>& start, const Cxyz<double>& end,
                                     bool finish)
{
    m_startPoint = start;
    m_endPoint = end;
    StartPath();
    if (!CheckInputs(start, end)) {
        m_pathLength = PathLength(m_startNode, m_endNode);
        return;
    }
    m_topHeight = std::max(start.z, end.z);
    if (m_clearSurfaceWithin == 0 && m_endClearance > m_startClearance) {
        // Straight up from each end with the cutter of the middle, so that
        // the change of cutter happens above the ends.
        const double allowance = m_endChoice == m_startChoice ? m_startClearance : m_endClearance;
        // The drop may move the element, so x and y are put back to keep the lift vertical. The
        // raise is noted before the allowance is added: an end at 2 lifted to 5 with allowance 3
        // counts as a raise of 3, and the node stands at 8.
        const auto lifted = [&](const Cxyz<double>& p, float parameter) {
            CSCutLConnect element = FreshElement(p);
            LiftPoint(element, m_endChoice);
            NoteRaise(p.z, element.z);
            element.x = p.x;
            element.y = p.y;
            element.z += allowance;
            element.pathParameter = parameter;
            m_topHeight = std::max(m_topHeight, element.z);
            return element;
        };
        // Inserting both before the end node gives the order start, up, down, end, with parameters
        // 0, 0.1, 0.9, 1.
        const CSCutLConnect up = lifted(start, kLiftStartParameter);
        const CSCutLConnect down = lifted(end, kLiftEndParameter);
        InsertElementBefore(m_endNode, up, kKindRampPoint, m_endChoice);
        InsertElementBefore(m_endNode, down, kKindRampPoint, m_endChoice);
    }
    LiftPath(m_startNode, m_endNode);
    if (!m_failed) {
        const bool style3 = Style() == kStyleSurfaceRamp;
        if (style3)
            ChooseWanderedPath(m_startNode, m_endNode);
        RemoveFreePoints(m_startNode, m_endNode);
        // The parameter named end hides the list's own end(), hence the explicit this.
        if (m_interpolateHeights && !IsShortPath(begin(), this->end()))
            TightenPath(m_startNode, m_endNode);
        if (finish && m_smoothingRadius > 0 &&
            AddSmoothingArcs(m_startNode, m_endNode, m_smoothingRadius) > 0) {
            JoinAdjacentArcs(m_startNode, m_endNode);
            TightenPath(m_startNode, m_endNode);
        }
        RemoveRedundantPoints(m_startNode, m_endNode);
        // Follows the thinning steps so that it judges the straight pieces they leave, which may
        // be longer than those tested during the lift.
        RaiseCuttingPieces(m_startNode, m_endNode);
        if (style3) {
            if (m_startNode->IsWandered())
                m_startNode->SetPosition(m_startPoint);
            if (m_endNode->IsWandered())
                m_endNode->SetPosition(m_endPoint);
        }
    }
    // Taken before small arcs are removed, so the length still includes them.
    m_pathLength = PathLength(m_startNode, m_endNode);
    if (finish && !m_failed)
        RemoveSmallArcs(m_startNode, m_endNode);
}

// Works at the height less the clearance and adds it back. With a fixed height of 20 and a
// clearance of 2 the drop starts at 18; lifted to 25, it returns 27, and left alone it returns 20.
// Bad numbers set the flags directly, since there may be no path yet for Fail to work on.
double CLinkMovementConnect::HeightAt(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(m_fixedHeight) ||
        !std::isfinite(m_startClearance)) {
        m_failed = true;
        m_raised = true;
        return m_fixedHeight;
    }
    CSCutLConnect element = FreshElement({x, y, m_fixedHeight - m_startClearance});
    const double before = element.z;
    LiftPoint(element, m_startChoice);
    NoteRaise(before, element.z);
    return element.z + m_startClearance;
}

void CLinkMovementConnect::LinkBetweenPoints(const Cxy<double>& p, const Cxy<double>& q)
{
    const double zp = HeightAt(p.x, p.y);
    const double zq = HeightAt(q.x, q.y);
    m_topHeight = std::max(zp, zq);
    // BuildLink starts from the heights already lifted, so a raise found at either end is recorded
    // here.
    m_raised = m_raised || zp > m_fixedHeight || zq > m_fixedHeight;
    BuildLink({p.x, p.y, zp}, {q.x, q.y, zq}, false);
}

void CLinkMovementConnect::BuildHelixLink(const Cxyz<double>& start, const Cxyz<double>& centre,
                                          const Cxyz<double>& end, bool clockwise)
{
    m_startPoint = start;
    m_endPoint = end;
    StartPath();
    CSCutLConnect middle = FreshElement(centre);
    middle.pathParameter = 1;
    const Node arcCentre = InsertElementBefore(
        m_endNode, middle, clockwise ? kKindClockwiseCentre : kKindAnticlockwiseCentre,
        m_startChoice);
    // CheckInputs does not see the centre, so that is tested separately; the inner test keeps Fail
    // from running twice.
    if (!CheckInputs(start, end) || !Finite(centre)) {
        if (!m_failed)
            Fail("a point or setting of the link is not a finite number");
        m_pathLength = PathLength(m_startNode, m_endNode);
        return;
    }
    // The lift drops the cutter at points along the arc and lets the arc
    // pass between them unseen; the arc is cut as it stands, so it is also
    // judged along its whole length before it counts as clear.
    const CSCutLConnect arc[3] = {*m_startNode, *arcCentre, *m_endNode};
    // The three elements were copied first because lifting can change the nodes, while the check
    // below must judge the arc as it was given.
    LiftPath(m_startNode, m_endNode);
    if (!m_failed) {
        RemoveRedundantPoints(m_startNode, m_endNode);
        // An arc already raised needs no further check, which spares the drops along it.
        if (!m_raised && !ArcPieceClear(arc[0], arc[1], arc[2]))
            m_raised = true;
    }
    m_pathLength = PathLength(m_startNode, m_endNode);
}

// An arc centre lies between its two end points, so an arc takes three nodes and the walk steps
// from its start to its end. Reaching the end of the list stops the walk even if last was not met.
double CLinkMovementConnect::PathLength(Node first, Node last) const
{
    double total = 0;
    auto s = first;
    while (s != last && s != end()) {
        const auto n = std::next(s);
        if (n == end())
            break;
        if (!n->IsArcCentre()) {
            total += Length(n->Position() - s->Position());
            s = n;
            continue;
        }
        const auto e = std::next(n);
        if (e == end())
            break;
        const Cxyz<double> c = n->Position();
        if (n->IsVerticalCentre()) {
            const double r = Length(s->Position() - c);
            // With both ends level with the centre, opposite sides make half a circle, and ends on
            // the same side add nothing.
            if (s->z != c.z || e->z != c.z)
                total += VerticalSweep(s->Position(), c, e->Position(), n->IsOver()) * r;
            else if ((s->x - c.x) * (e->x - c.x) + (s->y - c.y) * (e->y - c.y) < 0)
                total += r * Pi;
        } else {
            const double r = std::hypot(s->x - c.x, s->y - c.y);
            const ArcSpan2D arc{c.x, c.y, r, s->x, s->y, e->x, e->y, n->IsClockwise()};
            const double along = arc.SweepAngle() * r;
            const double dz = e->z - s->z;
            // The arc is unrolled into a right triangle: half a turn at radius 5 is 15.71 along,
            // and with a rise of 4 the length is about 16.21.
            total += std::sqrt(along * along + dz * dz);
        }
        s = e;
    }
    return total;
}
