/*
 * Builds the path between two cuts as a list of nodes, an arc in a vertical plane being a centre
 * node between its two end nodes. ConnectWithCurls lays a curl at each end, lifts and tightens the
 * path, then divides it into clear zones; Retract instead goes up, across and down. BuildWithLeads
 * makes the lead-out and lead-in as separate links first, because they settle the points this link
 * runs between, and JoinLeads then moves their nodes into this list. A failure is kept in
 * m_failed, which the later steps test before they go on.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/VerticalArc.h"
#include "Machining/FragOrder/FragOrderTables.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"

namespace {
// Plan distance only: two points on one vertical are 0 apart whatever their heights, a case
// CurlArcs must keep out of its division.
double XYDistance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}
}  // namespace

// --- curls ---

CLinkMovementConnect::SCurls CLinkMovementConnect::CurlArcs(const Cxyz<double>& s,
                                                            const Cxyz<double>& e, double rOver,
                                                            double rDown)
{
    SCurls curls;
    const double d = XYDistance(s, e);
    // Lays a half circle's diameter from one end towards the other, at the height of the end it
    // starts from. With d = 100 and a radius of 10, g is 0.2, so far lies 20 along and the centre
    // 10 along. A radius of 80 would give g = 1.6, so it is cut to 50 and far stands in plan on
    // the other end.
    const auto curl = [d](const Cxyz<double>& from, const Cxyz<double>& to, double requested,
                          double& r, Cxyz<double>& centre, Cxyz<double>& far) {
        r = requested;
        double g = d > 0 ? 2 * r / d : 0;
        if (d > 0 && g > 1) {
            r = d / 2;
            g = 1;
        }
        far = from;
        if (from.x != to.x || from.y != to.y) {
            far.x = (1 - g) * from.x + g * to.x;
            far.y = (1 - g) * from.y + g * to.y;
        }
        // With a radius of 0, or both ends on one vertical, far equals from and the centre falls
        // on it too. In the second case r keeps the requested value, so a positive radius alone
        // does not prove that there is an arc.
        centre = far == from ? from : (from + far) / 2.0;
    };
    curl(s, e, rOver, curls.ro, curls.co, curls.a1);
    curl(e, s, rDown, curls.rd, curls.cd, curls.b1);
    return curls;
}

// Moves the far end of a curl back along its arc until the cutter clears there, collecting the
// lifted points to pass on the way. The first climb point belongs to the original far end and the
// last lies nearest the arc's start, so a path leaving the arc must take them in reverse. An arc
// that cannot be kept ends with farEnd equal to arcStart.
bool CLinkMovementConnect::ClimbCurl(std::int32_t choice, const Cxyz<double>& centre,
                                     const Cxyz<double>& arcStart, Cxyz<double>& farEnd,
                                     TArray<Cxyz<double>>& climb)
{
    climb.clear();
    if (farEnd == arcStart)
        return false;
    Cxyz<double> p = farEnd;
    const double c = ClearanceOf(choice);
    // Differs from the first probe height by c + 2, so that the equality test below does not end
    // the loop on its first turn.
    double previousStart = farEnd.z - 2 * (c + 1);
    double fraction = 1;
    bool climbed = false;
    for (std::int32_t step = 0; step < kMaxClimbSteps; ++step) {
        const double zs = p.z - c;
        if (zs == previousStart)
            break;
        previousStart = zs;
        // The probe starts c below the point, and c is added back to what it was lifted to. With c
        // = 2 and a point at z 5 it starts at 3; lifted to 8, it records a climb point at 10.
        CSCutLConnect probe = FreshElement({p.x, p.y, zs});
        const bool raised = LiftPoint(probe, choice);
        NoteRaise(zs, probe.z);
        if (!raised)
            break;
        climbed = true;
        const Cxyz<double> lifted{probe.x, probe.y, probe.z + c};
        climb.push_back(lifted);
        Cxyz<double> tangent;
        // farEnd is left alone until the loop is over, so every fraction is measured on the same
        // arc and can be compared with the last. A tangent point at the arc's start, outside the
        // arc or farther on than the one before ends the search and gives the arc up.
        const double f = TangentPointOnVerticalArc(tangent, centre, arcStart, farEnd, true, lifted);
        if ((tangent.x == arcStart.x && tangent.y == arcStart.y) || !(f > 0) || f > 1 ||
            f > fraction) {
            p = arcStart;
            break;
        }
        p = tangent;
        fraction = f;
    }
    farEnd = p;
    return climbed;
}

void CLinkMovementConnect::InsertCurls(const SCurls& given)
{
    // A copy, since ClimbCurl moves a1 and b1.
    SCurls curls = given;
    const std::int32_t c = m_clearSurfaceWithin > 0 ? m_leadInNode->cutterChoice : m_endChoice;
    TArray<Cxyz<double>> out, down;
    const Cxyz<double> s = m_startPoint, e = m_endPoint;
    const bool climbOver = ClimbCurl(c, curls.co, s, curls.a1, out);
    const bool climbDown = ClimbCurl(c, curls.cd, e, curls.b1, down);
    Node ns = m_leadOutNode;
    if (climbOver && !(ns->Position() == s))
        ns = InsertElementBefore(m_leadInNode, FreshElement(s), kKindTangentCut, c);
    Node ne = m_leadInNode;
    if (climbDown && !(ne->Position() == e))
        ne = InsertElementBefore(ne, FreshElement(e), kKindTangentCut, c);
    const std::int32_t k = ne->cutterChoice;
    // Each call inserts directly before ne, so the order of the calls is the order of the path.
    const auto put = [&](const Cxyz<double>& p, std::int32_t kind) {
        InsertElementBefore(ne, FreshElement(p), kind, k);
    };
    if (curls.a1 == curls.b1) {
        // One circle: the path runs in one arc from start to end.
        put(curls.cd, kKindArcOver);
        return;
    }
    // The climb may have moved a1 back to the start. No arc is left then, and of the climb only
    // its last point is written.
    const bool overAtStart = curls.a1 == ns->Position();
    if (curls.ro > 0 && !overAtStart) {
        put(curls.co, kKindArcOver);
        put(curls.a1, kKindPoint);
    }
    if (climbOver) {
        if (overAtStart)
            put(out.back(), kKindPoint);
        else
            for (std::size_t i = out.size(); i-- > 0;)
                put(out[i], kKindPoint);
    }
    if (climbDown) {
        const bool downAtEnd = curls.b1 == ne->Position();
        if (downAtEnd) {
            put(down.back(), kKindPoint);
        } else {
            // The curl-over's climb, written backwards, finishes on out.front(). When the descent
            // begins with that same point it is skipped, or the path would hold it twice.
            const std::size_t first = climbOver && out.front() == down.front() ? 1 : 0;
            for (std::size_t i = first; i < down.size(); ++i)
                put(down[i], kKindPoint);
        }
    }
    // Mirrors the curl-over: here the arc's free end comes first, then its centre, and ne closes
    // the arc.
    if (curls.rd > 0 && !(curls.b1 == ne->Position())) {
        put(curls.b1, kKindPoint);
        put(curls.cd, kKindArcOver);
    }
}

// Needs both end points set. On success the length is not measured here: ConnectPoints and
// JoinLeads do that afterwards.
void CLinkMovementConnect::ConnectWithCurls(double curlOverRadius, double curlDownRadius)
{
    const Cxyz<double> s = m_startPoint, e = m_endPoint;
    if (m_startNode == end() || m_endNode == end())
        StartPath();
    if (!CheckInputs(s, e) || !std::isfinite(curlOverRadius) || !std::isfinite(curlDownRadius)) {
        // Fails only when nothing has failed yet, so an earlier reason is not reported over.
        if (!m_failed)
            Fail("a point or setting of the link is not a finite number");
        return;
    }
    // With radii of 5 and 10 and a least angle of 0.1, ends up to 0.5 apart in plan get a plain
    // link. If either radius is 0, only ends on one vertical do.
    if (XYDistance(s, e) <= std::min(curlOverRadius, curlDownRadius) * m_minArcAngle) {
        // Too short for an arc worth adding.
        RemoveNodes(begin(), end());
        m_pointCount = 0;
        BuildLink(s, e, true);
        return;
    }
    SCurls curls = CurlArcs(s, e, std::max(0.0, curlOverRadius), std::max(0.0, curlDownRadius));
    // Two curls are cut back to the points where a line touches both arcs; a single curl to where
    // a line from the other end touches it. A negative answer means no such point, and the curl
    // keeps its whole half circle.
    if (curls.ro > 0 && curls.rd > 0) {
        CurlTangentPoints(s, curls.co, curls.ro, e, curls.cd, curls.rd, curls.a1, curls.b1);
    } else if (curls.ro > 0) {
        Cxyz<double> t;
        if (TangentPointOnVerticalArc(t, curls.co, s, curls.a1, true, e) >= 0)
            curls.a1 = t;
    } else if (curls.rd > 0) {
        Cxyz<double> t;
        if (TangentPointOnVerticalArc(t, curls.cd, e, curls.b1, true, s) >= 0)
            curls.b1 = t;
    }
    m_rapidMiddle = SplitsClearZones();
    // Zero leaves the path without curls. A negative value still gets them but no clear zones, as
    // SplitsClearZones asks for a value above 0.
    if (m_clearSurfaceWithin != 0)
        InsertCurls(curls);
    LiftPath(m_startNode, m_endNode);
    if (m_failed) {
        m_pathLength = PathLength(m_startNode, m_endNode);
        return;
    }
    // The clean-up works on the lifted path, so it must follow LiftPath. Joining and tightening
    // are repeated after smoothing only when that really added arcs.
    RemoveFreePoints(m_startNode, m_endNode);
    JoinAdjacentArcs(begin(), std::prev(end()));
    StraightenSmallArcs(begin(), std::prev(end()));
    RemoveDuplicatePoints();
    if (!IsShortPath(m_startNode, m_endNode))
        TightenPath(m_startNode, m_endNode);
    if (m_smoothingRadius > 0 && AddSmoothingArcs(m_startNode, m_endNode, m_smoothingRadius) > 0) {
        JoinAdjacentArcs(begin(), std::prev(end()));
        TightenPath(m_startNode, m_endNode);
    }
    RemoveRedundantPoints(m_startNode, m_endNode);
    RaiseCuttingPieces(m_startNode, m_endNode);
    // Comes last, so that the crossings are placed on the final nodes and no earlier step can
    // remove them.
    SplitForClearZones();
}

void CLinkMovementConnect::ConnectPoints(const Cxyz<double>& start, const Cxyz<double>& end)
{
    SetEndPoints(start, end);
    StartPath();
    ConnectWithCurls(m_linker->CurlOverRadius(), m_linker->CurlDownRadius());
    m_pathLength = PathLength(m_startNode, m_endNode);
    if (!m_failed)
        RemoveSmallArcs(m_startNode, m_endNode);
}

// --- clear zones ---

bool CLinkMovementConnect::SplitsClearZones() const
{
    // The middle must have some length: with w = 10, leads 20 apart are not split, while leads 25
    // apart leave a middle of 5. Written as !(w > 0), the test turns away a NaN as well.
    const double w = m_clearSurfaceWithin;
    if (!(w > 0) || !m_hasLeadOutNode || !m_hasLeadInNode || m_leadOutNode == end() ||
        m_leadInNode == end())
        return false;
    return XYDistance(m_leadOutNode->Position(), m_leadInNode->Position()) / 2 > w;
}

// Walks from the lead-out node to the lead-in node by plan distance and changes the cutter choice
// w after the first and w before the second. With w = 10 and one straight piece of 50, the first
// crossing has f = 10 / 50 = 0.2; the remaining 40 are then crossed at f = (50 - 10 - 10) / 40 =
// 0.75, which is 40 from the start.
void CLinkMovementConnect::SplitForClearZones()
{
    if (!SplitsClearZones())
        return;
    const double w = m_clearSurfaceWithin;
    const Node a = m_leadOutNode, b = m_leadInNode;
    const double length = XYDistance(a->Position(), b->Position());
    Node previous = a;
    Cxyz<double> p = a->Position();
    double walked = 0;
    std::int32_t k = a->cutterChoice;
    std::int32_t phase = 0;
    const auto other = [&](std::int32_t choice) {
        return choice == m_startChoice ? m_endChoice : m_startChoice;
    };
    Node n = std::next(a);
    // Each turn moves on or crosses; there are two crossings at most.
    for (std::int64_t guard = 0; n != end() && guard < 4 * static_cast<std::int64_t>(kMaxPathNodes);
         ++guard) {
        Node centre = end();
        Node target = n;
        if (n->IsVerticalCentre()) {
            centre = n;
            target = std::next(n);
            if (target == end())
                break;
        }
        const double dn = XYDistance(p, target->Position());
        // Phase 0 looks for the end of the first zone, phase 1 for the start of the last; in phase
        // 2 nothing crosses any more.
        const bool crosses =
            phase == 0 ? walked + dn > w : phase == 1 && !(length - (walked + dn) > w);
        if (!crosses) {
            target->cutterChoice = k;
            if (centre != end())
                centre->cutterChoice = k;
            p = target->Position();
            previous = target;
            walked += dn;
            if (target == b)
                break;
            n = std::next(target);
            continue;
        }
        // A step of no plan length would divide by zero, and the clamp keeps rounding from placing
        // the crossing outside the step.
        double f = dn == 0 ? 0 : (phase == 0 ? w - walked : length - w - walked) / dn;
        f = std::clamp(f, 0.0, 1.0);
        k = other(k);
        Node crossing = previous;
        const auto inserted = [&](const Cxyz<double>& x) {
            CSCutLConnect element = FreshElement(x);
            const Node node = InsertElementBefore(target, element, kKindRampPoint, k);
            // Both parts of a divided piece must carry the tangent-cut flag, so the new node takes
            // it from the target.
            node->kindFlags |= target->kindFlags & kConnectTangentCut;
            return node;
        };
        if (f == 0) {
            previous->cutterChoice = k;
        } else if (f == 1) {
            target->cutterChoice = k;
            if (centre != end())
                centre->cutterChoice = k;
            crossing = target;
        } else if (centre == end()) {
            crossing = inserted(p + (target->Position() - p) * f);
        } else {
            const Cxyz<double> c = centre->Position();
            const double r = Length(p - c);
            Cxyz<double> x = p + (target->Position() - p) * f;
            const double d2 = (x.x - c.x) * (x.x - c.x) + (x.y - c.y) * (x.y - c.y);
            // The straight interpolation holds in plan only; the height is taken from the upper
            // half of the circle. With r = 5 and a crossing 3 from the centre in plan, it stands 4
            // above the centre.
            x.z = c.z + std::sqrt(std::max(0.0, r * r - d2));
            const double r2 = r * r == 0 ? 1 : r * r;
            // The dot product over r squared is the cosine of the angle between the two radii. A
            // crossing too close to an end of the arc uses that end's node, as dividing there
            // would leave a tiny arc. At the near end crossing stays on previous, so the next turn
            // meets the same arc again in the next phase.
            if (Dot(p - c, x - c) / r2 >= m_minArcAngleCosine) {
                // The lead-out node itself stays on the cutter of the ends.
                centre->cutterChoice = k;
                target->cutterChoice = k;
                if (previous != a)
                    previous->cutterChoice = k;
            } else if (Dot(target->Position() - c, x - c) / r2 >= m_minArcAngleCosine) {
                target->cutterChoice = k;
                crossing = target;
            } else {
                crossing = inserted(x);
                // The second half keeps the arc's own sense.
                const Node copy = InsertElementBefore(target, *centre, 0, 0);
                copy->cutterChoice = k;
            }
        }
        // Measured to where the crossing really is, since it may have moved to a neighbouring node
        // and not lie exactly at w.
        walked += XYDistance(p, crossing->Position());
        p = crossing->Position();
        ++phase;
        // The zones at both ends go back to the start choice, whatever the nodes carried before.
        // The first crossing is left out, as the middle begins with it, and the second is
        // included, as the last zone does.
        if (phase == 1) {
            for (Node m = crossing; m != m_startNode && m != begin(); --m)
                if (m != crossing)
                    m->cutterChoice = m_startChoice;
        } else {
            for (Node m = crossing; m != m_endNode && m != end(); ++m)
                m->cutterChoice = m_startChoice;
        }
        previous = crossing;
        if (crossing == b)
            break;
        n = std::next(crossing);
    }
}

// --- retracts ---

void CLinkMovementConnect::Retract(bool heightGiven, double height)
{
    // New points go directly before the end node, so the path should hold just its two ends here.
    // From z 5 to z 2 with a height of 20 and a stop at 6, the heights run 5, 20, 20, 6, 2.
    if (m_startNode == end() || m_endNode == end())
        StartPath();
    if (!heightGiven) {
        OrderedFragEntry plain;
        plain.kind = 1;
        // The height is the top of a trial link between the same ends raised by 1. The trial is
        // handed the address of plain, which must therefore outlive it.
        CLinkMovementConnect level(*m_linker, m_levelRegions, m_spacingTest, kChoiceClearance,
                                   m_endClearance, &plain, 0, m_wanderDropHeight, true);
        level.BuildLink(m_startPoint + Cxyz<double>{0, 0, 1}, m_endPoint + Cxyz<double>{0, 0, 1},
                        false);
        height = level.TopHeight();
        if (level.Failed()) {
            // Its top height may lie below what the retract needs.
            Fail("the retract height could not be found");
            return;
        }
    }
    if (!std::isfinite(height)) {
        Fail("the retract height is not a finite number");
        return;
    }
    m_startNode->cutterChoice = m_endChoice;
    // No point is added over an end that already stands at or above the height, so a retract never
    // dips there first.
    if (height > m_startPoint.z)
        InsertElementBefore(m_endNode, FreshElement({m_startPoint.x, m_startPoint.y, height}),
                            kKindPoint, m_endChoice);
    m_endNode->cutterChoice = m_endChoice;
    if (height > m_endPoint.z) {
        InsertElementBefore(m_endNode, FreshElement({m_endPoint.x, m_endPoint.y, height}),
                            kKindPoint, m_endChoice);
        // The end may lie in the stock that the source leaves on the
        // surface: the rapid descent stops where the clearance cutter stands
        // on the surface, and the tool feeds the rest of the way down.
        const double stop = DescentStopHeight();
        if (stop > m_endPoint.z && stop < height) {
            InsertElementBefore(m_endNode, FreshElement({m_endPoint.x, m_endPoint.y, stop}),
                                kKindPoint, m_endChoice);
            m_endNode->cutterChoice = m_startChoice;
        }
    }
    m_pathLength = PathLength(m_startNode, m_endNode);
}

// Asks a throwaway link, based at the end point's height, how high it stands over that point. The
// answer may lie at or below the end, or above the retract height; Retract then adds no stop.
double CLinkMovementConnect::DescentStopHeight()
{
    OrderedFragEntry plain;
    plain.kind = 1;
    CLinkMovementConnect level(*m_linker, m_levelRegions, m_spacingTest, m_endChoice,
                               m_endClearance, &plain, m_endPoint.z, m_wanderDropHeight, true);
    return level.HeightAt(m_endPoint.x, m_endPoint.y);
}

// --- lead-joined connections ---

void CLinkMovementConnect::JoinLeads(CLinkMovementConnect& out, CLinkMovementConnect& in)
{
    // The lead-out figures come from out and the lead-in figures from in, while trials are added
    // up and flags combined, so one failed lead fails the whole path. Both arguments give up their
    // nodes and are not whole paths afterwards.
    m_leadOutTrim = out.m_leadOutTrim;
    m_leadOutOverlap = out.m_leadOutOverlap;
    m_leadOutReach = out.m_leadOutReach;
    m_leadOutLaps = out.m_leadOutLaps;
    m_leadOutCut = out.m_leadOutCut;
    m_leadInTrim = in.m_leadInTrim;
    m_leadInOverlap = in.m_leadInOverlap;
    m_leadInReach = in.m_leadInReach;
    m_leadInLaps = in.m_leadInLaps;
    m_leadInCut = in.m_leadInCut;
    m_arcTrials += out.m_arcTrials + in.m_arcTrials;
    m_tighteningCapped = m_tighteningCapped || out.m_tighteningCapped || in.m_tighteningCapped;
    m_raised = m_raised || out.m_raised || in.m_raised;
    m_largestRaise = std::max({m_largestRaise, out.m_largestRaise, in.m_largestRaise});
    m_failed = m_failed || out.m_failed || in.m_failed;
    if (empty())
        StartPath();
    // The lead-out up to its last node, which is this path's first.
    if (!out.empty() && out.m_startNode != out.end())
        splice(begin(), out, out.m_startNode, std::prev(out.end()));
    // This path's last node is the lead-in's first.
    RemoveNode(std::prev(end()));
    Node leadIn = end();
    if (!in.empty() && in.m_endNode != in.end()) {
        // Splicing moves the nodes themselves, so this iterator goes on pointing at the lead-in's
        // first node once it is in this list.
        leadIn = in.begin();
        splice(end(), in, in.begin(), std::next(in.m_endNode));
    }
    // Spliced nodes were not counted on the way in, and the ends must now take in the leads.
    m_pointCount = static_cast<std::int32_t>(size());
    m_startNode = begin();
    m_endNode = std::prev(end());
    // The lead-in node of this path went to the spare list: the link now
    // ends where the lead-in begins.
    m_leadInNode = leadIn != end() ? leadIn : m_endNode;
    m_hasLeadInNode = true;
    m_pathLength = PathLength(m_startNode, m_endNode);
    if (!m_failed)
        RemoveSmallArcs(m_startNode, m_endNode);
}

void CLinkMovementConnect::BuildWithLeads(CFragQueries* previous, CFragQueries* next, bool noArcOut,
                                          bool noArcIn, bool searchOut, bool searchIn, bool retract,
                                          bool heightGiven, double height)
{
    // The leads get a changed copy; this link keeps its own settings.
    SSettings settings = m_settings;
    settings.wanderMidpoints = false;
    CLinkMovementConnect out(*m_linker, m_levelRegions, m_spacingTest, m_startClearance,
                             m_endClearance, m_linkStyle, settings);
    CLinkMovementConnect in(*m_linker, m_levelRegions, m_spacingTest, m_startClearance,
                            m_endClearance, m_linkStyle, settings);
    // Without a frag a lead starts or ends where this link was set to.
    out.SetEndPoints(m_startPoint, m_endPoint);
    in.SetEndPoints(m_startPoint, m_endPoint);
    // Each lead answers with the point where it meets the link, so both must be made before
    // StartPath.
    m_startPoint = out.LeadOut(previous, noArcOut, searchOut);
    m_endPoint = in.LeadIn(next, noArcIn, searchIn);
    StartPath();
    // A lead that could not be kept clear leaves its cut's end bare; the
    // link from or to it is not known to be clear low down either, so it
    // goes by the clearance plane, plunging at feed below the stop height.
    const bool leadFailed = out.Failed() || in.Failed();
    if (leadFailed) {
        // Minus infinity keeps a height that was not given out of the maximum. With the plane at
        // 50 and ends at 12 and 60 the result is 60: the tool rises over the start and runs level
        // to the end.
        const double clearance =
            std::max({m_linker->ClearancePlaneHeight(), m_startPoint.z, m_endPoint.z,
                      heightGiven ? height : -std::numeric_limits<double>::infinity()});
        Retract(true, clearance);
        m_topHeight = std::max(m_topHeight, clearance);
    } else if (retract)
        Retract(heightGiven, height);
    else
        ConnectWithCurls(m_linker->CurlOverRadius(), m_linker->CurlDownRadius());
    // JoinLeads moves m_startNode to the lead-out's first node, so the link's own first node must
    // be remembered before it.
    const Node linkStart = m_startNode;
    JoinLeads(out, in);
    // The leads were made apart from the link between them: each is
    // checked along its length as the link was.
    const auto raise = [&](Node first, Node last) {
        // The flag is cleared so that it tells about this stretch alone, then combined with its
        // old value so that an earlier raise is not lost.
        const bool raisedBefore = m_raised;
        m_raised = false;
        RaiseCuttingPieces(first, last);
        const bool raised = m_raised;
        m_raised = raised || raisedBefore;
        return raised;
    };
    // Without lead nodes the two ends coincide and there is nothing to check. m_failed is read
    // again for the lead-in, as checking the lead-out may have set it.
    m_leadOutRaised = !m_failed && linkStart != m_startNode && raise(m_startNode, linkStart);
    m_leadInRaised = !m_failed && m_leadInNode != m_endNode && raise(m_leadInNode, m_endNode);
    m_pathLength = PathLength(m_startNode, m_endNode);
}

// Asks for curls, yet a failed lead still makes BuildWithLeads go by the clearance plane.
void CLinkMovementConnect::ConnectWithLeads(CFragQueries* previous, CFragQueries* next,
                                            bool noArcOut, bool noArcIn, bool searchOut,
                                            bool searchIn)
{
    BuildWithLeads(previous, next, noArcOut, noArcIn, searchOut, searchIn, false, false, 0);
}

// With heightGiven false the height is ignored and Retract finds its own.
void CLinkMovementConnect::RetractWithLeads(CFragQueries* previous, CFragQueries* next,
                                            bool noArcOut, bool noArcIn, bool searchOut,
                                            bool searchIn, bool heightGiven, double height)
{
    BuildWithLeads(previous, next, noArcOut, noArcIn, searchOut, searchIn, true, heightGiven,
                   height);
}
