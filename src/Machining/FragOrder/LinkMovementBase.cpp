#include "Machining/FragOrder/LinkMovementBase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/FloatCompare.h"
#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/IntervalList.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/PolygonCheck.h"
#include "Geometry/VerticalArc.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/FragOrder/FragOrderTables.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"

namespace {
// Search radius of the inside test of a region boundary (mm).
constexpr double kRegionInsideRadius = 0.0001;
// Drops along a piece inside the level regions stand at most this many
// cutter radii apart: the footprints of neighbouring drops then overlap
// over all but the outer 3 % of the swept width.
constexpr double kRegionProbeSpacing = 0.5;
// Tolerance of the crossings of a piece with a region boundary (mm).
constexpr double kRegionCrossingTolerance = 0.01;
// Crossings this near a piece's ends are its ends.
constexpr double kCrossingLow = 1e-7;
constexpr double kCrossingHigh = 0.9999999;
// A region whose high height lies this little below a piece still counts.
constexpr double kRegionHeightMargin = 0.001;  // mm
// The footprint of a cutter over a level is read at its centre and at this
// many points round its rim, each of which a pass of the level must have
// come within the radius and the slack of.
constexpr int kFootprintSamples = 48;
constexpr double kFootprintSlack = 0.002;  // mm
// A horizontal arc sweeping more than this pseudo-angle is split first.
constexpr double kHorizontalSweepLimit = 0.2;
// Beyond this pseudo-angle the split goes a quarter turn from the start.
constexpr double kQuarterTurnSplit = 1.9;
// Two radii of one arc may differ by this share of the end radius.
constexpr float kRadiusAgreement = 0.03f;
// How many times a span between two drops along a straight piece is halved
// before a span that still reaches into the model counts as cutting in.
constexpr std::int32_t kSpanSplitDepth = 16;
// What the check of a link lets the cutter come into the model when the
// spacing test gives no chord tolerance: rounding (mm).
constexpr double kLeastModelSlack = 0.0001;
// An arc of a link is judged at most at 2^this points.
constexpr std::int32_t kArcSampleDepth = 10;

// The passes families whose roughing levels have regions.
constexpr std::int32_t kFamilyAreaClearance = 2;
constexpr std::int32_t kFamilyHorizontalArea = 3;
constexpr std::int32_t kFamilyCoreRoughing = 4;

double XYDistance(const CSCutLConnect& a, const CSCutLConnect& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

bool SameXY(const CSCutLConnect& a, const CSCutLConnect& b)
{
    return a.x == b.x && a.y == b.y;
}

SSpacingSample Sample(const CSCutLConnect& n)
{
    return {n.Position(), n.contact};
}

// s moved to the parameter t of the piece s-e in XY; s itself when the
// piece has no length in plan.
Cxyz<double> AlongInPlan(const CSCutLConnect& s, const CSCutLConnect& e, double t)
{
    Cxyz<double> p = s.Position();
    if (!SameXY(s, e)) {
        p.x += t * (e.x - s.x);
        p.y += t * (e.y - s.y);
    }
    return p;
}

bool Finite(const Cxyz<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
}  // namespace

CLinkMovementBase::CLinkMovementBase(ILinkMoveLinker& linker, const LevelRegionList* regions,
                                     const SampleSpacingTest* spacing, std::int32_t startChoice,
                                     double startClearance, std::int32_t endChoice,
                                     double endClearance, const OrderedFragEntry* linkStyle,
                                     double fixedHeight, bool wanderMidpoints,
                                     double wanderInitialOffset, double directPathTolerance,
                                     double wanderDropHeight, bool interpolateHeights,
                                     bool smoothBlend, double minArcAngleCosine)
    : m_startNode(end()), m_endNode(end()), m_minArcAngleCosine(minArcAngleCosine),
      m_spacingTest(spacing), m_smoothBlend(smoothBlend), m_linker(&linker),
      m_wanderDropHeight(wanderDropHeight), m_levelRegions(regions), m_linkStyle(linkStyle),
      m_startCutter(startChoice != 0 ? &linker.ClearanceCutter() : &linker.MachiningCutter()),
      m_endCutter(endChoice != 0 ? &linker.ClearanceCutter() : &linker.MachiningCutter()),
      m_startChoice(startChoice), m_endChoice(endChoice), m_startClearance(startClearance),
      m_endClearance(endClearance), m_interpolateHeights(interpolateHeights),
      m_fixedHeight(fixedHeight), m_wanderMidpoints(wanderMidpoints),
      m_wanderInitialOffset(wanderInitialOffset), m_directPathTolerance(directPathTolerance),
      m_modelBounds(linker.SharedModelBounds() ? linker.SharedModelBounds() : &m_ownModelBounds)
{
}

CLinkMovementBase::~CLinkMovementBase() = default;

bool CLinkMovementBase::CanRemovePoint(Node) const
{
    return false;
}

Cxyz<double> CLinkMovementBase::DirectPosition(double) const
{
    return {0, 0, 0};
}

bool CLinkMovementBase::IsNearEnds(double, double) const
{
    return false;
}

void CLinkMovementBase::SetPoint(Node, const CSCutLConnect&, std::int32_t) {}

void CLinkMovementBase::SetPointKind(Node, std::int32_t) {}

void CLinkMovementBase::WanderedPosition(const Cxyz<double>&, CSCutLConnect&, std::int32_t, Node,
                                         Node)
{
}

void CLinkMovementBase::ApplyPointKind(CSCutLConnect& element, std::int32_t kind)
{
    const std::uint8_t keepRamp = element.kindFlags & kConnectRampPoint;
    std::uint8_t flags = element.kindFlags & kConnectKeptBit;
    switch (kind) {
    case kKindArcOver:
        flags |= kConnectVerticalArcCentre | kConnectVerticalArcSense;
        break;
    case kKindArcUnder:
        flags |= kConnectVerticalArcCentre;
        break;
    case kKindClockwiseCentre:
        flags |= kConnectHorizontalArcCentre | kConnectHorizontalArcSense;
        break;
    case kKindAnticlockwiseCentre:
        flags |= kConnectHorizontalArcCentre;
        break;
    case kKindFree:
        flags |= kConnectFreePoint;
        break;
    case kKindTangentCut:
        flags |= kConnectTangentCut;
        break;
    case kKindRampPoint:
        flags |= kConnectRampPoint;
        break;
    case kKindFreeKeepRamp:
        flags |= kConnectFreePoint | keepRamp;
        break;
    default:
        break;
    }
    element.kindFlags = flags;
}

CSCutLConnect CLinkMovementBase::FreshElement(const Cxyz<double>& p)
{
    CSCutLConnect element;
    element.SetPosition(p);
    return element;
}

std::int32_t CLinkMovementBase::Style() const
{
    return m_linkStyle ? m_linkStyle->kind : 1;
}

// --- path editing ---

CLinkMovementBase::Node CLinkMovementBase::InsertNodeBefore(Node position)
{
    if (!m_spareNodes.empty()) {
        const auto last = std::prev(m_spareNodes.end());
        splice(position, m_spareNodes, last);
        return last;
    }
    return emplace(position);
}

CLinkMovementBase::Node CLinkMovementBase::InsertElementBefore(Node position,
                                                               const CSCutLConnect& element,
                                                               std::int32_t kind,
                                                               std::int32_t choice)
{
    const Node node = InsertNodeBefore(position);
    *node = element;
    ++m_pointCount;
    if (kind != 0) {
        SetPointKind(node, kind);
        node->cutterChoice = choice;
    }
    return node;
}

CLinkMovementBase::Node CLinkMovementBase::AppendPoint(const CSCutLConnect& element)
{
    const Node node = InsertNodeBefore(end());
    *node = element;
    return node;
}

CLinkMovementBase::Node CLinkMovementBase::RemoveNodes(Node first, Node last)
{
    const auto count = std::distance(first, last);
    m_spareNodes.splice(m_spareNodes.end(), *this, first, last);
    m_pointCount -= static_cast<std::int32_t>(count);
    return last;
}

CLinkMovementBase::Node CLinkMovementBase::RemoveNode(Node node)
{
    return RemoveNodes(node, std::next(node));
}

void CLinkMovementBase::RemoveFreePoints(Node first, Node last)
{
    const Node stop = last == end() ? end() : std::next(last);
    for (Node n = first; n != stop && n != end();) {
        if (!n->IsFree()) {
            ++n;
            continue;
        }
        Node next = RemoveNode(n);
        if (next != end() && next != stop && next->IsArcCentre())
            next = RemoveNode(next);
        n = next;
    }
}

// --- iteration ---

void CLinkMovementBase::NextPoint(Node& node, bool skipFree)
{
    if (node == end())
        return;
    ++node;
    if (node != end() && node->IsArcCentre())
        ++node;
    while (skipFree && node != end() && node->IsFree()) {
        ++node;
        if (node != end() && node->IsArcCentre())
            ++node;
    }
}

void CLinkMovementBase::NextThreePoints(Node node, Node& a, Node& b, Node& c, bool skipFree)
{
    a = node;
    NextPoint(a, skipFree);
    b = a;
    NextPoint(b, skipFree);
    c = b;
    NextPoint(c, skipFree);
}

void CLinkMovementBase::FirstThreePoints(Node first, Node& a, Node& b, Node& c)
{
    a = first;
    b = a;
    NextPoint(b, false);
    c = b;
    NextPoint(c, false);
}

bool CLinkMovementBase::IsSingleArc(Node a, Node b) const
{
    if (a == b || a == cend())
        return false;
    const auto centre = std::next(Node(a));
    return centre != cend() && centre->IsArcCentre() && std::next(centre) == b;
}

// --- heights ---

std::int32_t CLinkMovementBase::ChoiceAt(double x, double y) const
{
    if (IsNearEnds(x, y))
        return m_startChoice;
    return Style() == 2 || RapidMiddle() ? m_endChoice : m_startChoice;
}

double CLinkMovementBase::ClearanceOf(std::int32_t choice) const
{
    return choice == m_startChoice ? m_startClearance : m_endClearance;
}

bool CLinkMovementBase::RegionMode() const
{
    if (!m_levelRegions || m_levelRegions->regions.size() <= 1)
        return false;
    const std::int32_t family = m_linker->PassesFamily();
    return family == kFamilyAreaClearance || family == kFamilyCoreRoughing ||
           (family == kFamilyHorizontalArea && m_linker->HorizontalAreaRegions());
}

bool CLinkMovementBase::FootprintSwept(const CSCutLConnect& point, const LevelRegion& region)
{
    // The outline of a level's pocket says where the level's passes go, not
    // how far they cut: passes trimmed to a boundary stop short of the
    // pocket's rim, and the block stands there still under the cutter. A
    // point of the footprint that no pass came within the radius of is
    // uncut.
    const double radius = m_levelRegions->footprint;
    return DiscSamplesWithinReach(*region.swept, point.x, point.y, radius, radius + kFootprintSlack,
                                  RimDirections<kFootprintSamples>());
}

bool CLinkMovementBase::RegionHeightAt(const CSCutLConnect& point, bool high, double& height)
{
    height = m_levelRegions ? m_levelRegions->defaultHeight : 0;
    if (!m_levelRegions)
        return false;
    for (const SRegionQuery& query : m_regionQueries)
        if (query.known && query.high == high && query.x == point.x && query.y == point.y &&
            query.z == point.z) {
            height = query.height;
            return query.inside;
        }
    SRegionQuery& query = m_regionQueries[m_nextRegionQuery];
    m_nextRegionQuery = (m_nextRegionQuery + 1) % kRegionQueriesKept;
    query = {point.x, point.y, point.z, high, true, false, height};
    const bool all = m_linker->ProtectedBoxSet() != nullptr;
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    for (const LevelRegion& region : m_levelRegions->regions) {
        if (!all && !region.machined)
            continue;
        // The cheap tests first: the interior measure walks the boundary.
        if (!(region.high >= point.z) || x < region.xmin || x > region.xmax || y < region.ymin ||
            y > region.ymax || !region.boundary)
            continue;
        if (!(MeasureInteriorDistance2D(point.x, point.y, kRegionInsideRadius, *region.boundary) >
              0))
            continue;
        // Where this level's passes left the block under the cutter, the
        // level above may have cut it, or none has.
        if (region.swept && m_levelRegions->footprint > 0 && !FootprintSwept(point, region))
            continue;
        height = high ? region.high : region.low;
        query.inside = true;
        query.height = height;
        return true;
    }
    return false;
}

SDropContact CLinkMovementBase::DropClearanceCutter(const CSCutLConnect& point, double startHeight)
{
    SDropContact drop = m_linker->DropLinkCutter(point.Position(), startHeight);
    if (EvaBoxSet* guarded = m_linker->ProtectedBoxSet()) {
        const SDropContact more =
            guarded->DropCutter(drop.tip.x, drop.tip.y, drop.tip.z, m_linker->ClearanceCutter());
        if (more.tip.z > drop.tip.z)
            drop = more;
    }
    return drop;
}

bool CLinkMovementBase::LiftPoint(CSCutLConnect& point, std::int32_t choice)
{
    const double before = point.z;
    const bool regions = RegionMode();
    if (regions) {
        double h = 0;
        if (RegionHeightAt(point, choice != 0, h)) {
            // The region's heights say how far the stock has been cleared,
            // not where the model is: a post that a race curve rounds, or a
            // sheet over the level's area, still stands in the way.
            h = std::max(h, choice == 0 ? m_linker->SurfacesBoxSet()
                                              .DropCutter(point.x, point.y, point.z,
                                                          m_linker->MachiningCutter())
                                              .tip.z
                                        : DropClearanceCutter(point, point.z).tip.z);
            if (h > point.z)
                point.z = h;
            return point.z != before;
        }
    }
    const SDropContact drop =
        choice == 0 ? m_linker->SurfacesBoxSet().DropCutter(point.x, point.y, point.z,
                                                            m_linker->MachiningCutter())
                    : DropClearanceCutter(point, point.z);
    if (choice == 0)
        NoteSurfacesDrop(point.x, point.y, point.z, drop.tip.z);
    if (drop.tip.z > point.z) {
        point.SetPosition(drop.tip);
        point.contact = drop.contact;
    }
    if (regions && m_levelRegions->defaultHeight > point.z)
        point.z = m_levelRegions->defaultHeight;
    return point.z != before;
}

void CLinkMovementBase::NoteRaise(double before, double after)
{
    m_largestRaise = std::max(m_largestRaise, std::abs(after - before));
}

// --- splitting ---

bool CLinkMovementBase::ChordMayGouge(const CSCutLConnect& a, const CSCutLConnect& b)
{
    const double tolerance = m_spacingTest->chordTolerance;
    if (!(tolerance > 0) || !(XYDistance(a, b) > tolerance))
        return false;
    if (m_spacingTest->ChordMayGouge(Sample(a), Sample(b)))
        return true;
    const Cxyz<double> d = b.Position() - a.Position();
    if (ChordSagitta(Length(d), m_startCutter->cornerRadius) <= tolerance)
        return false;
    // A piece from a point that kept the frag's own contact, or none, has no
    // normal to judge it by: the drop halfway along tells instead.
    const Cxyz<double> middle = a.Position() + d * 0.5;
    CSCutLConnect probe = FreshElement(middle);
    LiftPoint(probe, m_startChoice);
    if (probe.z - middle.z > tolerance)
        return true;
    // Between a point on the model and one that stands free of it the model
    // falls away from the cutter somewhere, maybe over an open edge that the
    // chord clips near its end while the middle hangs free: such a piece is
    // halved until it is too short to clip anything.
    return (a.contact.code != 0) != (b.contact.code != 0);
}

bool CLinkMovementBase::ArcSagsPastChordTolerance(const CSCutLConnect& s, const CSCutLConnect& c,
                                                  const CSCutLConnect& e) const
{
    // An arc under its centre runs below its chord, which is all the chord's
    // tests see, and one probe at its middle misses what rises beside it:
    // it is halved until it lies as near its chord as a chord may come to
    // the part. Over level regions the lifts follow the regions' heights,
    // not the model, and their crossings split the arcs.
    const double tolerance = m_spacingTest ? m_spacingTest->chordTolerance : -1;
    if (!(tolerance > 0) || m_levelRegions)
        return false;
    const double r = Length(e.Position() - c.Position());
    const double half = Length(e.Position() - s.Position()) / 2;
    return half < r && r - std::sqrt(r * r - half * half) > tolerance;
}

bool CLinkMovementBase::StraightCutsIn(const CSCutLConnect& a, const CSCutLConnect& b)
{
    const auto raised = [&](CSCutLConnect& p) {
        p.z -= m_startClearance;
        const double before = p.z;
        const bool lifted = LiftPoint(p, m_startChoice);
        NoteRaise(before, p.z);
        p.z += m_startClearance;
        return lifted;
    };
    CSCutLConnect far = b;
    if (raised(far))
        return true;
    // The ends of such a move carry no contact to judge its pieces by, and
    // one of them lies on the cut: a piece is known clear only when its ends
    // are and it is short enough that no part of the model, grown by the
    // corner, fits between them deeper than the chord tolerance. A corner
    // of no radius gives no such bound; the chord test judges its pieces.
    const double corner = m_startCutter->cornerRadius;
    const auto mayCutIn = [&](const CSCutLConnect& p, const CSCutLConnect& q) {
        if (!(corner > 0))
            return ChordMayGouge(p, q);
        const double tolerance = m_spacingTest->chordTolerance;
        return tolerance > 0 &&
               ChordSagitta(Length(q.Position() - p.Position()), corner) > tolerance;
    };
    std::vector<std::pair<CSCutLConnect, CSCutLConnect>> pieces{{a, far}};
    std::int32_t probes = 0;
    while (!pieces.empty()) {
        const auto [p, q] = pieces.back();
        pieces.pop_back();
        if (SameXY(p, q) || XYDistance(p, q) < m_minSplitDistance || !m_spacingTest ||
            !(m_spacingTest->NeedsSplit(Sample(p), Sample(q)) || mayCutIn(p, q)))
            continue;
        // A move that needs more probes than a link may have points is
        // not known to be clear.
        if (++probes > kMaxPathNodes)
            return true;
        CSCutLConnect middle = FreshElement((p.Position() + q.Position()) * 0.5);
        if (raised(middle))
            return true;
        pieces.push_back({p, middle});
        pieces.push_back({middle, q});
    }
    return false;
}

bool CLinkMovementBase::PieceNeedsSplit(const CSCutLConnect& a, const CSCutLConnect& b)
{
    // The crossings are this piece's alone: a piece too short to split,
    // lifted for another reason, must not be cut at the last piece's.
    m_crossings.clear();
    if (SameXY(a, b))
        return false;
    // However fine the spacing asked for, a piece this short is never split:
    // the drops cannot tell its ends apart, and the splitting has to end.
    if (XYDistance(a, b) < m_minSplitDistance)
        return false;
    const auto spacing = [&] {
        return m_spacingTest &&
               (m_spacingTest->NeedsSplit(Sample(a), Sample(b)) || ChordMayGouge(a, b));
    };
    if (!m_levelRegions)
        return spacing();
    double ha = 0, hb = 0;
    const bool inA = RegionHeightAt(a, true, ha);
    const bool inB = RegionHeightAt(b, true, hb);
    const double low = std::min(a.z, b.z);
    const float defaultHeight = m_levelRegions->defaultHeight;
    if (m_linker->ProtectedBoxSet())
        return spacing();
    // Where the regions know what their passes swept, a piece may leave a
    // point that no level swept for another, a lead's top beside a trimmed
    // level's last pass, without crossing an outline: the block stands
    // there as the linker knows it, and the piece is split until it rises
    // over the block wherever it runs below the block's top.
    const bool sweeps = m_levelRegions->footprint > 0;
    if (!inA && !inB)
        return (sweeps && low < defaultHeight) || spacing();
    // Only the crossings inside the piece count: the ends of the inside
    // spans there, which the crossings measure finds without walking out to
    // the far side of the boundary as the inside measure must.
    for (const LevelRegion& region : m_levelRegions->regions) {
        if (!region.boundary)
            continue;
        if (!(region.low >= defaultHeight || region.high >= defaultHeight ||
              region.high + kRegionHeightMargin >= low))
            continue;
        m_regionCrossings.clear();
        MeasureRadialCrossings2D(m_regionCrossings, {a.x, a.y}, {b.x, b.y},
                                 kRegionCrossingTolerance, *region.boundary);
        for (const double t : m_regionCrossings)
            if (t >= kCrossingLow && t <= kCrossingHigh)
                m_crossings.push_back({t, region.low, region.high});
    }
    std::stable_sort(m_crossings.begin(), m_crossings.end(),
                     [](const SLinkCrossing& p, const SLinkCrossing& q) { return p.t < q.t; });
    if (!m_crossings.empty() || inA != inB)
        return true;
    // Between two crossings the piece still passes over what the regions do
    // not hold, a post or a sheet: it is split until the drops at its points
    // stand close enough for the cutter's footprints to cover it. Where the
    // regions know what their passes swept and the ends stand in levels
    // of other heights, the level changes where a sweep ends, which no
    // outline crossing marks: the probes stand close enough that the
    // cutter between two of them sweeps past their footprints by no more
    // than the slack.
    double probes = kRegionProbeSpacing * m_linker->ClearanceCutter().radius;
    if (sweeps && ha != hb)
        probes = std::min(probes, CheckSpacing());
    return probes > 0 && XYDistance(a, b) > std::max(probes, m_minSplitDistance);
}

namespace {
// The probes of an arc under its centre: at most this many pieces, and none
// over a sweep so near a half turn that its plane is lost.
constexpr int kMostArcProbes = 32;
constexpr double kArcProbeLeastSine = 1e-6;
// The halvings of an arc's pieces that the edges they may cross ask for:
// enough to follow an arc that hugs the model down to the chord tolerance.
constexpr std::int32_t kMostArcSplits = 4 * kMostArcProbes;

// The middle of a vertical arc on its own side of the centre: over an arc
// over its centre, under one under it, whatever its sweep.
Cxyz<double> SidedArcMidpoint(const CSCutLConnect& s, const CSCutLConnect& c,
                              const CSCutLConnect& e, bool over)
{
    const Cxyz<double> centre = c.Position();
    const double r = Length(e.Position() - centre);
    Cxyz<double> m = VerticalArcMidPoint(s.Position(), centre, e.Position(), r, over);
    // An arc of more than a half turn has its middle opposite the chord's.
    if ((over && m.z < centre.z) || (!over && m.z > centre.z))
        m = centre - (m - centre);
    return m;
}
}  // namespace

void CLinkMovementBase::SplitSegment(Node s, Node n, bool wander)
{
    const bool style3 = Style() == 3;
    if (m_levelRegions && !m_crossings.empty()) {
        double previous = -1;
        for (const SLinkCrossing& crossing : m_crossings) {
            if (crossing.t == previous)
                continue;
            previous = crossing.t;
            m_raised = true;
            Cxyz<double> p = AlongInPlan(*s, *n, crossing.t);
            const std::int32_t choice = ChoiceAt(p.x, p.y);
            const double clearance = ClearanceOf(choice);
            p.z = crossing.high - clearance;
            CSCutLConnect element = FreshElement(p);
            LiftPoint(element, choice);
            NoteRaise(p.z, element.z);
            element.z += clearance;
            element.pathParameter = 0;
            m_topHeight = std::max(m_topHeight, element.z);
            InsertElementBefore(n, element, style3 ? kKindRampPoint : kKindPoint, choice);
        }
        return;
    }
    Cxyz<double> p = s->Position();
    std::int32_t choice = 0;
    float parameter = -1;
    Cxyz<double> direct{};
    bool onDirectPath = false;
    if (!m_levelRegions && style3) {
        parameter = s->pathParameter == n->pathParameter
                        ? n->pathParameter
                        : (s->pathParameter + n->pathParameter) / 2;
        // Ends wandered apart may lie far from each other while the direct
        // path between their parameters has shrunk below the spacing: its
        // midpoints, wandered again, would zigzag between them until the
        // parameters no longer part. Such a piece is halved in itself, as a
        // plain link halves it, so that its splitting converges.
        const Cxyz<double> from = DirectPosition(s->pathParameter);
        const Cxyz<double> to = DirectPosition(n->pathParameter);
        const double spacing = m_spacingTest ? m_spacingTest->minimumSpacing : 0;
        onDirectPath =
            !(std::hypot(to.x - from.x, to.y - from.y) < std::max(spacing, m_minSplitDistance));
    }
    if (onDirectPath) {
        direct = DirectPosition(parameter);
        p = direct;
        choice = m_startChoice;
    } else if (!m_levelRegions && style3) {
        if (!SameXY(*s, *n)) {
            p.x = (s->x + n->x) / 2;
            p.y = (s->y + n->y) / 2;
        }
        p.z = s->z == n->z ? s->z : (s->z + n->z) / 2;
        choice = m_startChoice;
    } else {
        if (!SameXY(*s, *n)) {
            p.x = (s->x + n->x) / 2;
            p.y = (s->y + n->y) / 2;
        }
        p.z = !m_interpolateHeights ? m_fixedHeight : s->z == n->z ? s->z : (s->z + n->z) / 2;
        choice = ChoiceAt(p.x, p.y);
    }
    const double clearance = ClearanceOf(choice);
    CSCutLConnect element = FreshElement({p.x, p.y, p.z - clearance});
    const bool raised = LiftPoint(element, choice);
    element.z += clearance;
    m_raised = m_raised || raised;
    element.pathParameter = parameter;
    if (onDirectPath && wander)
        WanderedPosition(direct, element, choice, s, n);
    NoteRaise(p.z, element.z);
    m_topHeight = std::max(m_topHeight, element.z);
    const std::int32_t kind = !m_levelRegions && style3 ? kKindRampPoint
                              : raised                  ? kKindPoint
                                                        : kKindFree;
    InsertElementBefore(n, element, kind, choice);
}

void CLinkMovementBase::SplitHorizontalArc(Node s, Node c, Node e)
{
    const bool clockwise = c->IsClockwise();
    const Cxy<double> d{s->x - c->x, s->y - c->y};
    const Cxy<double> w{e->x - c->x, e->y - c->y};
    const Cxy<double> q = clockwise ? Cxy<double>{d.y, -d.x} : Cxy<double>{-d.y, d.x};
    const double sweep = PseudoAngleOf(w.x * d.x + w.y * d.y, w.x * q.x + w.y * q.y);
    Cxy<double> at;
    if (sweep > kQuarterTurnSplit) {
        at = {c->x + q.x, c->y + q.y};
    } else {
        const ArcSpan2D arc{c->x, c->y, std::hypot(d.x, d.y), s->x, s->y, e->x, e->y, clockwise};
        at = arc.PointAtParameter(0.5);
    }
    const std::int32_t choice = IsNearEnds(at.x, at.y) ? m_startChoice : m_endChoice;
    const double clearance = ClearanceOf(choice);
    const double start = s->z == e->z ? s->z : (s->z + e->z) / 2;
    CSCutLConnect element = FreshElement({at.x, at.y, start - clearance});
    const bool raised = LiftPoint(element, choice);
    element.z += clearance;
    const CSCutLConnect centre = *c;
    InsertElementBefore(c, centre, clockwise ? kKindClockwiseCentre : kKindAnticlockwiseCentre,
                        choice);
    NoteRaise(start, element.z);
    element.pathParameter = -1;
    InsertElementBefore(c, element, raised ? kKindPoint : kKindFree, choice);
    m_raised = m_raised || raised;
    m_topHeight = std::max(m_topHeight, element.z);
}

void CLinkMovementBase::LiftVerticalArc(Node s, Node c, Node e)
{
    const bool over = c->IsOver();
    const Cxyz<double> centre = c->Position();
    const double r = Length(e->Position() - centre);
    const std::int32_t centreKind = over ? kKindArcOver : kKindArcUnder;
    if (m_levelRegions && !m_crossings.empty()) {
        double previous = -1;
        for (const SLinkCrossing& crossing : m_crossings) {
            if (crossing.t == previous)
                continue;
            previous = crossing.t;
            m_raised = true;
            Cxyz<double> p = AlongInPlan(*s, *e, crossing.t);
            const std::int32_t choice = over ? ChoiceAt(p.x, p.y) : m_startChoice;
            const double clearance = ClearanceOf(choice);
            p.z = crossing.low - clearance;
            CSCutLConnect element = FreshElement(p);
            LiftPoint(element, choice);
            NoteRaise(p.z, element.z);
            const double h = element.z + clearance;
            const double k = std::sqrt(std::max(0.0, r * r - (centre.x - p.x) * (centre.x - p.x) -
                                                         (centre.y - p.y) * (centre.y - p.y)));
            const double arcHeight = over ? centre.z + k : centre.z - k;
            if (arcHeight < h) {
                element.z = h;
                element.cutterChoice = choice;
                SetPoint(c, element, kKindPoint);
                m_topHeight = std::max(m_topHeight, h);
                return;
            }
            if ((p.x != s->x || p.y != s->y) && (p.x != e->x || p.y != e->y)) {
                const CSCutLConnect copy = *c;
                InsertElementBefore(c, copy, centreKind, choice);
                element.z = arcHeight;
                InsertElementBefore(c, element, kKindPoint, choice);
            }
        }
        return;
    }
    const Cxyz<double> middle = SidedArcMidpoint(*s, *c, *e, over);
    const std::int32_t choice = over ? ChoiceAt(middle.x, middle.y) : m_startChoice;
    const double clearance = ClearanceOf(choice);
    CSCutLConnect element = FreshElement({middle.x, middle.y, middle.z - clearance});
    const bool raised = LiftPoint(element, choice);
    element.z += clearance;
    element.cutterChoice = choice;
    NoteRaise(middle.z, element.z);
    if (!raised) {
        const CSCutLConnect copy = *c;
        InsertElementBefore(c, copy, centreKind, choice);
        InsertElementBefore(c, element, kKindPoint, choice);
        return;
    }
    m_raised = true;
    m_topHeight = std::max(m_topHeight, element.z);
    if (!over) {
        SetPoint(c, element, kKindPoint);
        return;
    }
    Cxyz<double> tangent;
    const double t = TangentPointOnVerticalArc(tangent, centre, s->Position(), e->Position(), over,
                                               element.Position());
    if (!(t > 0 && t < 1)) {
        SetPoint(c, element, kKindPoint);
        return;
    }
    CSCutLConnect touching = FreshElement(tangent);
    touching.cutterChoice = choice;
    const double r2 = r * r;
    const Cxyz<double> toT = tangent - centre;
    if (Dot(s->Position() - centre, toT) / r2 >= m_minArcAngleCosine ||
        Dot(e->Position() - centre, toT) / r2 >= m_minArcAngleCosine)
        SetPoint(c, touching, kKindPoint);
    else
        InsertElementBefore(e, touching, kKindTangentCut, choice);
    m_topHeight = std::max(m_topHeight, tangent.z);
}

bool CLinkMovementBase::UnderArcLifts(const CSCutLConnect& s, const CSCutLConnect& c,
                                      const CSCutLConnect& e)
{
    const auto lifts = [&](const Cxyz<double>& p) {
        CSCutLConnect probe = FreshElement({p.x, p.y, p.z - m_startClearance});
        return LiftPoint(probe, m_startChoice);
    };
    const Cxyz<double> middle = SidedArcMidpoint(s, c, e, false);
    if (lifts(middle))
        return true;
    // Over level regions an arc is not halved by its sag, and a lead arc that
    // leaves its cut at a wall turns into that wall low beside its start,
    // where the middle stands clear above the wall's top: the arc is probed
    // along its length as finely as a chord may sag.
    const double tolerance = m_spacingTest ? m_spacingTest->chordTolerance : -1;
    const Cxyz<double> centre = c.Position();
    const Cxyz<double> u = s.Position() - centre;
    const Cxyz<double> w = e.Position() - centre;
    const double r = Length(w);
    if (!(tolerance > 0) || !(r > tolerance))
        return false;
    const double sweep = std::acos(std::clamp(Dot(u, w) / (Length(u) * r), -1.0, 1.0));
    const double sine = std::sin(sweep);
    // A half turn or more has no plane of its own to turn in: its middle
    // alone stands for it, as before.
    if (!(sine > kArcProbeLeastSine) || Dot(middle - centre, u + w) <= 0)
        return false;
    const auto along = [&](double t) {
        return centre + (u * std::sin((1 - t) * sweep) + w * std::sin(t * sweep)) / sine;
    };
    const double step = 2 * std::acos(1 - tolerance / r);
    const int probes = std::clamp(static_cast<int>(std::ceil(sweep / step)), 2, kMostArcProbes);
    for (int k = 1; k < probes; ++k) {
        const double t = static_cast<double>(k) / probes;
        if (2 * k == probes)
            continue;  // the middle, probed above
        if (lifts(along(t)))
            return true;
    }
    // Probes as fine as the sag still step over the edge of a wall or a
    // ledge of the model that the arc climbs past: the drops jump there,
    // and the cutter meets the edge between two probes that both stand
    // clear. A piece over whose higher end the model stands higher than the
    // chord tolerance above its lower end may hold such an edge; it is
    // halved until it rises no more than the chord tolerance, and the arc
    // lifts where the model comes deeper into the cutter than that. The
    // stock the regions hold back is judged by the probes above alone.
    const auto mayStepInto = [&](const Cxyz<double>& a, const Cxyz<double>& b) {
        if (!(std::fabs(b.z - a.z) > tolerance))
            return false;
        const Cxyz<double>& high = a.z > b.z ? a : b;
        return CutterInModel(high.x, high.y, std::min(a.z, b.z) + tolerance);
    };
    struct SPiece
    {
        double from, to;
        Cxyz<double> a, b;
    };
    std::vector<SPiece> pieces;
    for (int k = 0; k < probes; ++k) {
        const double from = static_cast<double>(k) / probes;
        const double to = static_cast<double>(k + 1) / probes;
        pieces.push_back({from, to, k == 0 ? s.Position() : along(from),
                          k + 1 == probes ? e.Position() : along(to)});
    }
    std::int32_t splits = 0;
    while (!pieces.empty()) {
        const SPiece piece = pieces.back();
        pieces.pop_back();
        if (!mayStepInto(piece.a, piece.b))
            continue;
        // An arc that needs more probes than that is not known to be clear.
        if (++splits > kMostArcSplits)
            return true;
        const double half = (piece.from + piece.to) / 2;
        const Cxyz<double> m = along(half);
        if (CutterInModel(m.x, m.y, m.z + tolerance))
            return true;
        pieces.push_back({piece.from, half, piece.a, m});
        pieces.push_back({half, piece.to, m, piece.b});
    }
    return false;
}

void CLinkMovementBase::LiftPath(Node first, Node last)
{
    first->pathParameter = 0;
    if (last != end())
        last->pathParameter = 1;
    const Node stop = last == end() ? end() : std::next(last);
    m_topHeight = first->z;
    for (Node n = first; n != stop; ++n)
        if (!n->IsArcCentre())
            m_topHeight = std::max(m_topHeight, n->z);
    const bool style3 = Style() == 3;
    const bool wander = m_wanderMidpoints && style3;
    Node s = first;
    while (s != last && s != end()) {
        if (OverNodeCap()) {
            Fail("the path needs more than the most points a link may have");
            return;
        }
        if (!Finite(s->Position())) {
            Fail("a point of the path is not a finite number");
            return;
        }
        const Node n = std::next(s);
        if (n == end())
            break;
        if (n->IsVerticalCentre()) {
            const Node e = std::next(n);
            if (e == end())
                break;
            if (PieceNeedsSplit(*s, *e)) {
                LiftVerticalArc(s, n, e);
                continue;
            }
            if (n->IsOver()) {
                s = e;
                continue;
            }
            if ((s->x - n->x) * (e->x - n->x) + (s->y - n->y) * (e->y - n->y) < 0 ||
                ArcSagsPastChordTolerance(*s, *n, *e)) {
                LiftVerticalArc(s, n, e);
                continue;
            }
            if (UnderArcLifts(*s, *n, *e)) {
                LiftVerticalArc(s, n, e);
                continue;
            }
            s = e;
            continue;
        }
        if (n->IsHorizontalCentre()) {
            const Node e = std::next(n);
            if (e == end())
                break;
            const Cxy<double> d{s->x - n->x, s->y - n->y};
            const Cxy<double> w{e->x - n->x, e->y - n->y};
            const Cxy<double> q =
                n->IsClockwise() ? Cxy<double>{d.y, -d.x} : Cxy<double>{-d.y, d.x};
            const double u = w.x * d.x + w.y * d.y;
            const double v = w.x * q.x + w.y * q.y;
            if ((u != 0 || v != 0) && PseudoAngleOf(u, v) > kHorizontalSweepLimit) {
                SplitHorizontalArc(s, n, e);
                continue;
            }
            if (PieceNeedsSplit(*s, *e)) {
                SplitHorizontalArc(s, n, e);
                continue;
            }
            s = e;
            continue;
        }
        const bool needed = PieceNeedsSplit(*s, *n);
        bool onPath = false;
        if (style3 && m_smoothBlend) {
            if (PointsEqualConverted(s->Position(), n->Position())) {
                s = n;
                continue;
            }
            onPath = true;
        }
        if (onPath) {
            const float ps = s->pathParameter, pn = n->pathParameter;
            const float pm = ps == pn ? pn : (ps + pn) / 2;
            // Parameters that no longer part cannot place a point between.
            if (EqualFloats(ps, pn) || EqualFloats(ps, pm) || EqualFloats(pn, pm)) {
                s = n;
                continue;
            }
            if (!needed) {
                // No tolerance, or a piece too short to split, keeps it.
                if (m_directPathTolerance < 0 || XYDistance(*s, *n) < m_minSplitDistance) {
                    s = n;
                    continue;
                }
                const Cxyz<double> dm = DirectPosition(pm);
                const Cxyz<double> da = DirectPosition(ps);
                const Cxyz<double> db = DirectPosition(pn);
                const double cx = db.x - da.x, cy = db.y - da.y;
                const double chord2 = cx * cx + cy * cy;
                Cxy<double> foot{(da.x + db.x) / 2, (da.y + db.y) / 2};
                if (chord2 > 0) {
                    const double t = ((dm.x - da.x) * cx + (dm.y - da.y) * cy) / chord2;
                    foot = {da.x + t * cx, da.y + t * cy};
                }
                if (!(std::hypot(dm.x - foot.x, dm.y - foot.y) > m_directPathTolerance)) {
                    s = n;
                    continue;
                }
            }
        } else if (!needed) {
            s = n;
            continue;
        } else if (style3 && !m_levelRegions) {
            // Midpoints of a surface ramp sit at the mean parameter: once the
            // parameters no longer part, a split only repeats itself.
            const float ps = s->pathParameter, pn = n->pathParameter;
            const float pm = ps == pn ? pn : (ps + pn) / 2;
            if (EqualFloats(ps, pn) || EqualFloats(ps, pm) || EqualFloats(pn, pm)) {
                s = n;
                continue;
            }
        }
        SplitSegment(s, n, wander);
    }
}

namespace {
bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

bool CLinkMovementBase::CutterInModel(double x, double y, double z)
{
    // The path stands the Z thickness over the tip of the cutter that the
    // drops take, which is grown only sideways by the thickness.
    const double tip = z - std::min(m_startClearance, m_endClearance);
    EvaBoxSet& surfaces = m_linker->SurfacesBoxSet();
    EvaBoxSet* guarded = m_linker->ProtectedBoxSet();
    // A level piece's spans share their ends, a point tested on its own is
    // tested again as a span's end, and a span split in halves tests its
    // ends again at the heights of its halves. A drop's contacts only ever
    // raise its tip, so where one rose above a height the cutter rests
    // above every lower one, and where one stayed at a height the cutter
    // rests no higher than any higher one. A cutter with a bulge is
    // reseated after its drop, which may lower it again: its answers serve
    // only the same height.
    const bool monotone = m_linker->MachiningCutter().bulgeDepth == 0 &&
                          (guarded == nullptr || m_linker->ClearanceCutter().bulgeDepth == 0);
    SLinkModelBounds& known = m_modelBounds->At(x, y);
    if (known.surfaces == &surfaces && known.guarded == guarded && SameBits(known.x, x) &&
        SameBits(known.y, y)) {
        if (known.hasAbove && (monotone ? tip <= known.above : tip == known.above))
            return true;
        if (known.hasClear && (monotone ? tip >= known.clear : tip == known.clear))
            return false;
        if (monotone && known.hasAbove) {
            // Asked again, above a tip known to be in the model: the drops
            // from there rise to the highest contact, which answers every
            // tip here from now on.
            double height =
                surfaces.DropCutterPos(x, y, known.above, m_linker->MachiningCutter()).TipZ;
            if (guarded)
                height = std::max(
                    height,
                    guarded->DropCutterPos(x, y, known.above, m_linker->ClearanceCutter()).TipZ);
            if (height > known.above && std::isfinite(height)) {
                known.NoteHighestContact(height);
                return tip <= known.above;
            }
        }
    } else {
        known = {&surfaces, guarded, x, y};
    }
    const bool inside =
        surfaces.CutterRisesAbove(x, y, tip, m_linker->MachiningCutter()) ||
        (guarded && guarded->CutterRisesAbove(x, y, tip, m_linker->ClearanceCutter()));
    if (inside) {
        known.above = known.hasAbove && monotone ? std::max(known.above, tip) : tip;
        known.hasAbove = true;
    } else {
        known.clear = known.hasClear && monotone ? std::min(known.clear, tip) : tip;
        known.hasClear = true;
    }
    return inside;
}

void CLinkMovementBase::NoteSurfacesDrop(double x, double y, double startZ, double tipZ)
{
    // CutterInModel asks the same drop from the tip it is given, and the
    // answer is whether some contact stands above that tip. Of a drop that
    // rose, the tip is the highest contact: every lower tip is in the model
    // and every tip as high or higher clear. Of one that did not, nothing
    // stands above the start. Only where CutterInModel asks the surfaces
    // alone, with answers monotone in the tip.
    if (m_linker->ProtectedBoxSet() || m_linker->MachiningCutter().bulgeDepth != 0 ||
        !std::isfinite(tipZ) || !(tipZ >= startZ))
        return;
    EvaBoxSet& surfaces = m_linker->SurfacesBoxSet();
    SLinkModelBounds& known = m_modelBounds->At(x, y);
    if (!(known.surfaces == &surfaces && known.guarded == nullptr && SameBits(known.x, x) &&
          SameBits(known.y, y)))
        known = {&surfaces, nullptr, x, y};
    if (tipZ > startZ)
        known.NoteHighestContact(tipZ);
    else
        known.NoteClear(startZ);
}

double CLinkMovementBase::CheckSpacing() const
{
    // Between two drops the cutter sweeps past their footprints by a sliver
    // of width spacing^2 / 8R at most: the spacing keeps it within the
    // slack, and never past half a radius.
    const double radius = m_linker->MachiningCutter().radius;
    const double slack = ModelSlack();
    const double spacing = kRegionProbeSpacing * radius;
    return slack > 0 && radius > 0 ? std::min(spacing, std::sqrt(8 * radius * slack)) : spacing;
}

double CLinkMovementBase::ModelSlack() const
{
    return m_spacingTest && m_spacingTest->chordTolerance > kLeastModelSlack
               ? m_spacingTest->chordTolerance
               : kLeastModelSlack;
}

bool CLinkMovementBase::SpanClear(const Cxyz<double>& p, const Cxyz<double>& q, std::int32_t depth)
{
    // The cutter anywhere between p and q stands within their two
    // footprints and no lower than the lower of them: clear of the model
    // at that height over both, the span is clear.
    const double slack = ModelSlack();
    const double low = std::min(p.z, q.z) + slack;
    if (!CutterInModel(p.x, p.y, low) && !CutterInModel(q.x, q.y, low))
        return true;
    if (CutterInModel(p.x, p.y, p.z + slack) || CutterInModel(q.x, q.y, q.z + slack))
        return false;
    // Both ends clear at their own heights, and the span climbs no more
    // than the slack: the cutter between them comes no deeper than that.
    if (std::abs(q.z - p.z) <= slack)
        return true;
    if (depth <= 0 || std::hypot(q.x - p.x, q.y - p.y) < 2 * m_minSplitDistance)
        return false;
    const Cxyz<double> middle = (p + q) * 0.5;
    return SpanClear(p, middle, depth - 1) && SpanClear(middle, q, depth - 1);
}

bool CLinkMovementBase::StraightPieceClear(const CSCutLConnect& a, const CSCutLConnect& b)
{
    const double length = XYDistance(a, b);
    if (!(length > m_minSplitDistance))
        return true;
    const double spacing = CheckSpacing();
    const std::int32_t steps =
        spacing > 0 ? std::max(1, static_cast<std::int32_t>(std::ceil(length / spacing))) : 1;
    if (steps > kMaxPathNodes)
        return false;
    Cxyz<double> p = a.Position();
    for (std::int32_t k = 1; k <= steps; ++k) {
        const Cxyz<double> q =
            k == steps ? b.Position()
                       : a.Position() + (b.Position() - a.Position()) * (double(k) / steps);
        if (!SpanClear(p, q, kSpanSplitDepth))
            return false;
        p = q;
    }
    return true;
}

bool CLinkMovementBase::ArcPieceClear(const CSCutLConnect& s, const CSCutLConnect& c,
                                      const CSCutLConnect& e)
{
    // The arc's points at 2^depth equal steps, each span between them
    // judged as a straight span: the arc bends less than a cutter radius
    // over a span.
    const double spacing = CheckSpacing();
    const double radius = Length(e.Position() - c.Position());
    const double reach = Pi * std::max(radius, XYDistance(s, e));
    std::int32_t depth = 2;
    while (depth < kArcSampleDepth && spacing > 0 && reach / (1 << depth) > spacing)
        ++depth;
    const std::int32_t count = 1 << depth;
    std::vector<Cxyz<double>> points(count + 1);
    points[0] = s.Position();
    points[count] = e.Position();
    if (c.IsVerticalCentre()) {
        const bool over = c.IsOver();
        for (std::int32_t step = count; step > 1; step /= 2)
            for (std::int32_t k = 0; k < count; k += step) {
                const CSCutLConnect a = FreshElement(points[k]);
                const CSCutLConnect b = FreshElement(points[k + step]);
                points[k + step / 2] = SidedArcMidpoint(a, c, b, over);
            }
    } else {
        const ArcSpan2D arc{
            c.x, c.y, std::hypot(s.x - c.x, s.y - c.y), s.x, s.y, e.x, e.y, c.IsClockwise()};
        for (std::int32_t k = 1; k < count; ++k) {
            const double t = static_cast<double>(k) / count;
            const Cxy<double> at = arc.PointAtParameter(t);
            points[k] = {at.x, at.y, s.z + t * (e.z - s.z)};
        }
    }
    for (std::int32_t k = 0; k < count; ++k)
        if (!SpanClear(points[k], points[k + 1], kSpanSplitDepth))
            return false;
    return true;
}

void CLinkMovementBase::RaiseCuttingPieces(Node first, Node last)
{
    if (m_failed)
        return;
    const double spacing = CheckSpacing();
    // A point of the path in the model, a curl's tangent point beside a
    // wall, rises out of it first, and the arcs it ends become straight.
    for (Node n = std::next(first); n != last && n != end(); ++n) {
        if (n->IsArcCentre() || !CutterInModel(n->x, n->y, n->z + ModelSlack()))
            continue;
        const double clearance = ClearanceOf(n->cutterChoice);
        CSCutLConnect probe = FreshElement({n->x, n->y, n->z - clearance});
        LiftPoint(probe, n->cutterChoice);
        const double before = n->z;
        n->z = std::max(n->z, probe.z + clearance);
        NoteRaise(before, n->z);
        m_raised = true;
        m_topHeight = std::max(m_topHeight, n->z);
        if (std::prev(n)->IsArcCentre())
            RemoveNode(std::prev(n));
        if (std::next(n) != end() && std::next(n)->IsArcCentre())
            RemoveNode(std::next(n));
    }
    for (Node s = first; s != last && s != end();) {
        Node n = std::next(s);
        if (n == end())
            break;
        if (n->IsArcCentre()) {
            const Node e = std::next(n);
            if (e == end())
                break;
            if (ArcPieceClear(*s, *n, *e)) {
                s = e;
                continue;
            }
            // The arc gives way to the straight climb, level and descent
            // below.
            RemoveNode(n);
            n = e;
        } else if (StraightPieceClear(*s, *n)) {
            s = n;
            continue;
        }
        const std::int32_t choice = n->cutterChoice;
        const double clearance = ClearanceOf(choice);
        const double length = XYDistance(*s, *n);
        const std::int32_t steps =
            spacing > 0 ? std::clamp(static_cast<std::int32_t>(std::ceil(length / spacing)), 1,
                                     kMaxPathNodes)
                        : 1;
        double top = std::max(s->z, n->z);
        for (std::int32_t k = 0; k <= steps; ++k) {
            Cxyz<double> at = AlongInPlan(*s, *n, double(k) / steps);
            at.z = std::min(s->z, n->z) - clearance;
            CSCutLConnect probe = FreshElement(at);
            LiftPoint(probe, choice);
            top = std::max(top, probe.z + clearance);
        }
        m_raised = true;
        NoteRaise(std::max(s->z, n->z), top);
        m_topHeight = std::max(m_topHeight, top);
        if (top > s->z)
            InsertElementBefore(n, FreshElement({s->x, s->y, top}), kKindPoint, choice);
        if (top > n->z)
            InsertElementBefore(n, FreshElement({n->x, n->y, top}), kKindPoint, choice);
        if (OverNodeCap()) {
            Fail("the path needs more than the most points a link may have");
            return;
        }
        s = n;
    }
}

bool CLinkMovementBase::PassesUnderPoints(Node a, Node c) const
{
    const double dx = c->x - a->x, dy = c->y - a->y;
    const double length2 = dx * dx + dy * dy;
    if (!(length2 > 0))
        return false;
    const double allowance = m_spacingTest ? std::max(m_spacingTest->chordTolerance, 0.0) : 0;
    for (Node n = std::next(a); n != c && n != end(); ++n) {
        if (n->IsArcCentre())
            continue;
        const double t = std::clamp(((n->x - a->x) * dx + (n->y - a->y) * dy) / length2, 0.0, 1.0);
        if (n->z - (a->z + t * (c->z - a->z)) > allowance)
            return true;
    }
    return false;
}

void CLinkMovementBase::RemoveRedundantPoints(Node first, Node last)
{
    if (m_pointCount == 2 || m_levelRegions)
        return;
    Node a, b, c;
    FirstThreePoints(first, a, b, c);
    while (b != end() && c != end()) {
        const bool straight = std::next(a) == b && std::next(b) == c;
        // A point the path was lifted to is where the cutter touches: the
        // chords' tests judge the model between samples, but a chord under
        // a known touching point cuts in whatever they say.
        if (straight && !b->IsRampPoint() && CanRemovePoint(b) &&
            a->cutterChoice == b->cutterChoice && b->cutterChoice == c->cutterChoice &&
            !PassesUnderPoints(a, c) && !PieceNeedsSplit(*a, *c)) {
            RemoveNode(b);
            b = c;
        } else {
            a = b;
            b = c;
        }
        if (b == last || c == last)
            break;
        c = b;
        NextPoint(c, false);
    }
}

void CLinkMovementBase::RemoveSmallArcs(Node first, Node last)
{
    const Node stop = last == end() ? end() : std::next(last);
    for (Node n = std::next(first); n != stop && n != end();) {
        if (!n->IsVerticalCentre() || std::next(n) == end()) {
            ++n;
            continue;
        }
        const Cxyz<double> toBefore = std::prev(n)->Position() - n->Position();
        const Cxyz<double> toAfter = std::next(n)->Position() - n->Position();
        const double before = Length(toBefore), after = Length(toAfter);
        if (std::abs(before - after) > kRadiusAgreement * after) {
            CLogFilePtr log(kLogError, &m_linker->Database());
            log.AppendText("Link arc about ")
                .AppendDouble(n->x)
                .AppendText(" ")
                .AppendDouble(n->y)
                .AppendText(" ")
                .AppendDouble(n->z)
                .AppendText(" has radii ")
                .AppendDouble(before)
                .AppendText(" and ")
                .AppendDouble(after);
            ThrowSourceLocationException("Machining\\LinkMovementBase", 612,
                                         kMsgUnspecifiedException);
        }
        const double lengths = before * after;
        const double cosine = Dot(toBefore, toAfter) / (lengths == 0 ? 1.0 : lengths);
        if (!n->IsOver() && cosine > m_minArcAngleCosine) {
            n = RemoveNode(n);
            continue;
        }
        ++n;
    }
}

void CLinkMovementBase::Fail(const char* reason)
{
    // A lead's path may hold its ends the other way round, or as one node:
    // the ranges between them would then wrap round the list.
    if (m_startNode != end() && m_endNode != end())
        for (Node n = begin(); n != end();)
            n = n == m_startNode || n == m_endNode ? std::next(n) : RemoveNode(n);
    // The straight move between the ends may run through the part: the
    // abandoned link rises to the clearance plane instead, straight up from
    // one end, across and straight down onto the other, as a full retract
    // does.
    if (m_startNode != end() && m_endNode != end() && std::next(m_startNode) == m_endNode &&
        Finite(m_startNode->Position()) && Finite(m_endNode->Position())) {
        const double height =
            std::max({m_linker->ClearancePlaneHeight(), m_startNode->z, m_endNode->z});
        if (std::isfinite(height)) {
            m_startNode->cutterChoice = m_endChoice;
            for (const CSCutLConnect* p : {&*m_startNode, &*m_endNode})
                if (height > p->z)
                    InsertElementBefore(m_endNode, FreshElement({p->x, p->y, height}), kKindPoint,
                                        m_endChoice);
            m_topHeight = std::max(m_topHeight, height);
        }
    }
    m_pointCount = static_cast<std::int32_t>(size());
    m_failed = true;
    m_raised = true;
    const auto point = [](CLogFilePtr& log, const CSCutLConnect& p) {
        log.AppendDouble(p.x).AppendText(" ").AppendDouble(p.y).AppendText(" ").AppendDouble(p.z);
    };
    CLogFilePtr log(kLogWarning, &m_linker->Database());
    log.AppendText("Link from ");
    if (m_startNode != end())
        point(log, *m_startNode);
    log.AppendText(" to ");
    if (m_endNode != end())
        point(log, *m_endNode);
    log.AppendText(" abandoned: ").AppendText(reason);
}
