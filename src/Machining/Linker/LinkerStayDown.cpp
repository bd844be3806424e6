/*
 * Builds the moves that join two passes at cutting height, and the helix and profile ramps that
 * lead down onto a pass. LinkAlongSurface is the way in for the joins: it takes the end of one
 * frag and the start of the next, looks up the box set of the first frag's level, and tries an
 * arc-line-arc link and then, for some zig-zag passes, a straight one. A candidate is first laid
 * out as plain points, checked for length and for staying inside the level's area, and only then
 * written as a toolpath entity. A link builder that finds nothing fitting answers kNoEntity.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerRamps.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
constexpr double kTwoPi = 2 * std::numbers::pi;

Cxy<double> Xy(const Cxyz<double>& p)
{
    return {p.x, p.y};
}

// Compared in single precision, so that two ends whose coordinates round to the same floats count
// as one point and no line of almost no length is written between them.
bool SameXyF(const Cxy<double>& a, const Cxy<double>& b)
{
    return static_cast<float>(a.x) == static_cast<float>(b.x) &&
           static_cast<float>(a.y) == static_cast<float>(b.y);
}

// A direction with no XY length, such as a vertical one, gives the zero vector instead of a
// division by zero.
Cxy<double> UnitOrZero(const Cxyz<double>& d)
{
    const double length = std::hypot(d.x, d.y);
    return length > 0 ? Cxy<double>{d.x / length, d.y / length} : Cxy<double>{0, 0};
}

// Positive when b points to the left of a, negative when to the right: a = (1, 0) and b = (0, 1)
// give 1.
double CrossXy(const Cxy<double>& a, const Cxy<double>& b)
{
    return a.x * b.y - a.y * b.x;
}

// The points of the arc from a to b about c in the sense, every chord
// within the tolerance of the arc; a excluded.
void ArcSamples(const Cxy<double>& a, const Cxy<double>& b, const Cxy<double>& c, bool clockwise,
                double tolerance, double h, std::vector<Cxyz<double>>& out)
{
    const double r = Length(a - c);
    // Without a radius there are no angles to step through, so the end alone is given.
    if (r == 0) {
        out.push_back({b.x, b.y, h});
        return;
    }
    const double from = std::atan2(a.y - c.y, a.x - c.x);
    const double to = std::atan2(b.y - c.y, b.x - c.x);
    double sweep = clockwise ? from - to : to - from;
    // Both angles come from atan2, so a negative sweep lacks one turn: from 170 to -170 degrees
    // counter-clockwise is first -340, then 20.
    while (sweep < 0)
        sweep += kTwoPi;
    // A chord over the angle s strays r * (1 - cos(s / 2)) from its arc, and this solves that for
    // the tolerance. With r = 5 and 0.001 the step is about 0.04 rad, so a quarter turn takes 40
    // chords. A tolerance of r or more would leave the domain of acos, hence the fixed quarter
    // turn.
    const double step = tolerance < r ? 2 * std::acos(1 - tolerance / r) : std::numbers::pi / 2;
    const int n = std::max(1, static_cast<int>(std::ceil(sweep / step)));
    for (int i = 1; i <= n; ++i) {
        const double t = from + (clockwise ? -1 : 1) * sweep * i / n;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t), h});
    }
    // The last point is set to b itself, so that rounding in the sine and cosine leaves no gap to
    // the next move.
    out.back() = {b.x, b.y, h};
}

// Heights are left out, which loses nothing for the level paths measured here.
double PathLength(const std::vector<Cxyz<double>>& path)
{
    double total = 0;
    for (std::size_t i = 1; i < path.size(); ++i)
        total += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    return total;
}
}  // namespace

// The index of the toolpath asked for last is kept, a negative one included, so that repeated
// questions about frags of one toolpath search orderedKeys once. A toolpath that is not in that
// list has no area: the answer is null, which the callers in this file take as a refusal.
ToolBoxSet* CLinkerEngine::AreaBoxSet(const CFragQueries& frag)
{
    const CEntityKey toolpath = GetEffectiveToolpathKey(Database(), frag.GetFrag());
    if (m_levels.cachedKey != toolpath) {
        m_levels.cachedKey = toolpath;
        m_levels.cachedIndex = m_levels.orderedKeys.IndexOf(toolpath);
    }
    if (m_levels.cachedIndex < 0)
        return nullptr;
    return m_levels.levels[static_cast<std::size_t>(m_levels.cachedIndex)].boxSet.Get();
}

bool CLinkerEngine::IsPathInsideArea(const std::vector<Cxyz<double>>& path, ToolBoxSet& area)
{
    if (path.empty())
        return false;
    // The floor is applied after the cap, so that even a StepMachTolerance of 0 leaves a band of
    // kMinContainmentRadius about the path.
    const double r = std::max(std::min(m_context->StepMachTolerance, kContainmentRadiusCap),
                              kMinContainmentRadius);
    // Inside is decided by the crossing parity alone: a measure of zero
    // distance says nothing about the side.
    const auto inside = [&](const Cxyz<double>& p) {
        std::int64_t colour = -1;
        MeasureInteriorDistance2DColor(p.x, p.y, r, area, colour);
        return colour == 0;
    };
    if (!inside(path.front()))
        return false;
    // A path that never comes within the band of the area's segments is
    // wholly on the side of its start; one that touches the boundary is
    // refused, the safe side of a graze. The area's race curves hold arcs,
    // so the measure must be one that reads them: a link through the arc
    // of an island would otherwise pass.
    if (PathNearSegments2D(path, r, area))
        return false;
    return inside(path.back());
}

// The limit is held against the distance in space, height difference included, while the link
// itself runs level at the height of a. Ends that coincide, a missing area and a path that leaves
// the area all give kNoEntity.
CEntityKey CLinkerEngine::BuildStraightLink(const FragPosition& a, const FragPosition& b,
                                            ToolBoxSet* area)
{
    const Cxyz<double> d = b.point - a.point;
    const double distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (distance > m_settings->LinkMaxStayOnSurface || distance == 0 || area == nullptr)
        return kNoEntity;
    const double h = a.point.z;
    const std::vector<Cxyz<double>> path{{a.point.x, a.point.y, h}, {b.point.x, b.point.y, h}};
    if (!IsPathInsideArea(path, *area))
        return kNoEntity;
    // Nothing is written before the link is known to be kept.
    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    toolpath.StartPass(path.front(), true, CPipeThinToolpath::kGeneralPassKind, false);
    toolpath.AddPoint(path.back(), true);
    toolpath.EndChain();
    return WriteLinkToolpath(toolpath, kTypeTessToolpathMill);
}

// Leaves a on an arc tangent to the pass there, runs along a common tangent line, and joins either
// an arc tangent to the pass at b or, when a helix is given, the helix circle itself. The
// candidates are tried in a fixed order and the first that is short enough and inside the area is
// written. The end argument is set only on success.
CEntityKey CLinkerEngine::BuildArcLineArcLink(CFragQueries& fragA, CFragQueries& fragB,
                                              Cxy<double>& end, const FragPosition& a,
                                              const FragPosition& b, const SHelixEntry* helix,
                                              ToolBoxSet* area)
{
    if (area == nullptr)
        return kNoEntity;
    // The helix circle, its radius signed by the helix's sense.
    const bool helixSide = helix && helix->sense != 0;
    const Cxy<double> helixCentre =
        helix ? Cxy<double>{helix->centreX, helix->centreY} : Cxy<double>{0, 0};
    const double helixRadius = !helix ? 0 : helixSide ? helix->radius : -helix->radius;
    const double h = fragA.GetPlanarHeight();
    const Cxy<double> pa = Xy(a.point);
    const Cxy<double> pb = Xy(b.point);
    const Cxy<double> dA = UnitOrZero(fragA.EvaluateFragPosition(a, true));
    const Cxy<double> dB = UnitOrZero(fragB.EvaluateFragPosition(b, true));
    const Cxy<double> d = pb - pa;
    // True when b lies to the right of the exit direction or straight along it. The normal nA then
    // points to the right, otherwise to the left, so a positive radius puts the arc's centre on
    // the side of b.
    const bool sA = CrossXy(dA, d) <= 0;
    const Cxy<double> nA = sA ? Cxy<double>{dA.y, -dA.x} : Cxy<double>{-dA.y, dA.x};
    bool sB = CrossXy(d, dB) <= 0;
    Cxy<double> nB = sB ? Cxy<double>{dB.y, -dB.x} : Cxy<double>{-dB.y, dB.x};
    if (helix) {
        // Here sB tells whether the way from a to b agrees with the helix's own sense at b; if it
        // does not, the circle is met in the opposite sense.
        const Cxy<double> v = pb - helixCentre;
        const Cxy<double> t = helixSide ? Cxy<double>{v.y, -v.x} : Cxy<double>{-v.y, v.x};
        sB = d.x * t.x + d.y * t.y > 0;
    }
    const double r = m_settings->ProfileLinkRadius;
    // The floor keeps a thinning tolerance of 0 from giving ArcSamples a step of 0 and no finite
    // number of chords.
    const double tolerance = std::max(m_context->firstThinning.values[0], 0.001);
    // The helix circle is fixed, so only the four start arcs vary; without it each of them is
    // paired with four end arcs.
    const int attempts = helix ? 4 : 16;
    for (int i = 0; i < attempts; ++i) {
        // Gives r, -r, r / 2 and -r / 2 for 0 to 3, a negative radius putting the centre on the
        // other side. The start arc changes fastest: with r = 4, attempt 6 pairs a start of 2 (6 %
        // 4 = 2) with an end of -4 (6 / 4 = 1).
        const auto variant = [r](int k) {
            const double v = k >= 2 ? r / 2 : r;
            return k % 2 == 1 ? -v : v;
        };
        const double f = variant(i % 4);
        const SCircle2D start{pa + nA * f, std::fabs(f)};
        // A centre to the right of the direction means a clockwise arc and one to the left a
        // counter-clockwise arc, so the tool leaves along the cut and does not double back.
        const bool startSense = sA == (f > 0);
        SCircle2D finish;
        bool finishSense = false;
        if (helix) {
            finish = {helixCentre, std::fabs(helixRadius)};
            finishSense = sB == (helixRadius > 0);
        } else {
            const double e = variant(i / 4);
            finish = {pb + nB * e, std::fabs(e)};
            finishSense = sB == (e > 0);
        }
        const auto tangent = CommonTangentOfCircles(start, startSense, finish, finishSense, false);
        if (!tangent)
            continue;
        std::vector<Cxyz<double>> path{{pa.x, pa.y, h}};
        ArcSamples(pa, tangent->onFirst, start.centre, startSense, tolerance, h, path);
        if (!SameXyF(tangent->onFirst, tangent->onSecond))
            path.push_back({tangent->onSecond.x, tangent->onSecond.y, h});
        // With a helix the path stops at the tangent point, where the helix takes over.
        if (!helix)
            ArcSamples(tangent->onSecond, pb, finish.centre, finishSense, tolerance, h, path);
        if (PathLength(path) > m_settings->LinkMaxStayOnSurface || !IsPathInsideArea(path, *area))
            continue;
        CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
        toolpath.StartPass({pa.x, pa.y, h}, true, CPipeThinToolpath::kGeneralPassKind, false);
        // The samples served only the checks; the toolpath gets true arcs.
        toolpath.AddArcPoint({tangent->onFirst.x, tangent->onFirst.y, h}, start.centre,
                             start.radius, startSense, true, true);
        if (!SameXyF(tangent->onFirst, tangent->onSecond))
            toolpath.AddPoint({tangent->onSecond.x, tangent->onSecond.y, h}, true);
        if (helix) {
            // Tells the caller where on its circle the helix has to begin, which is generally not
            // at b.
            end = tangent->onSecond;
        } else {
            toolpath.AddArcPoint({pb.x, pb.y, h}, finish.centre, finish.radius, finishSense, true,
                                 true);
            end = pb;
        }
        toolpath.EndChain();
        return WriteLinkToolpath(toolpath, kTypeTessToolpathMill);
    }
    return kNoEntity;
}

// Joins the end of a to the start of b. True means that the two are joined, either by the link
// added to keys or because the ends already coincide in XY, when nothing is added; on false keys
// is left as it was.
bool CLinkerEngine::LinkAlongSurface(CEntityKey a, CEntityKey b, EntityList& keys, EStayReach reach)
{
    CFragQueriesHolder fragA(Database(), a, kIdentity, 0);
    CFragQueriesHolder fragB(Database(), b, kIdentity, 0);
    const FragPosition exit = fragA->GetFragEndPosition();
    const FragPosition entry = fragB->GetFragStartPosition();
    if (SameXyF(Xy(exit.point), Xy(entry.point)))
        return true;
    // No link is shorter than the straight way between the ends, so a gap over the limit is
    // refused before any candidate is tried.
    if (reach == EStayReach::kWithinLimit &&
        Length(Xy(entry.point) - Xy(exit.point)) > m_settings->LinkMaxStayOnSurface)
        return false;
    ToolBoxSet* area = AreaBoxSet(*fragA.Get());
    Cxy<double> end;
    CEntityKey link =
        BuildArcLineArcLink(*fragA.Get(), *fragB.Get(), end, exit, entry, nullptr, area);
    if (link == kNoEntity && m_settings->PassesKind == PassesKind::ZigZagRoughing &&
        m_settings->DirectionStyleIs1)
        link = BuildStraightLink(exit, entry, area);
    if (link == kNoEntity)
        return false;
    keys.Add(link);
    return true;
}

// Without a given drop the whole height is taken in one turn, and at least 1: from 12 down to 2
// that is a drop of 10 per revolution.
CEntityKey CLinkerEngine::BuildHelixEntry(const SHelixEntry& helix, double dropPerRevolution)
{
    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    const Cxy<double> start{helix.startX, helix.startY};
    // A drop of nothing a turn would never reach the bottom.
    const double drop = dropPerRevolution > 0 ? dropPerRevolution
                                              : std::max(helix.topHeight - helix.bottomHeight, 1.0);
    const Cxy<double> centre{helix.centreX, helix.centreY};
    toolpath.StartPassOfKind({start.x, start.y, helix.topHeight});
    toolpath.AddHelix(start, helix.topHeight, {helix.endX, helix.endY}, helix.bottomHeight, centre,
                      helix.radius, helix.sense != 0, drop, true);
    toolpath.EndChain();
    return WriteLinkToolpath(toolpath, kTypeTessToolpathRampDown);
}

// First half of a profile ramp: it gathers the positions and the flag, and BuildProfileRamp writes
// them out. At least one step is asked for, even when steps is 0 or negative.
SProfileRampRecord CLinkerEngine::CollectProfileRamp(const CFragQueries& frag, std::int32_t steps,
                                                     double topHeight, bool otherFrag, double span)
{
    SProfileRampRecord ramp;
    ramp.topHeight = topHeight;
    ramp.flag = ProfileRampPositions(frag, std::max(steps, 1), m_settings->ProfileRampScanForward,
                                     ramp.positions, otherFrag, span);
    return ramp;
}

CEntityKey CLinkerEngine::BuildProfileRamp(const CFragQueries& frag, const SProfileRampRecord& ramp)
{
    // Without positions there is no ramp, and no empty toolpath is written.
    if (ramp.positions.empty())
        return kNoEntity;
    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    if (frag.GetFrag().closed)
        WriteClosedProfileRamp(toolpath, frag, ramp.positions, ramp.topHeight);
    else
        WriteOpenProfileRamp(toolpath, frag, ramp.positions, ramp.topHeight, ramp.flag);
    return WriteLinkToolpath(toolpath, kTypeTessToolpathRampDown);
}

// The question has a direction: it asks whether b's toolpath is among those that follow a's, so
// swapping the frags can change the answer. Differing types, types other than the four level ones
// below, and a missing adjacency all answer no.
bool CLinkerEngine::InAdjacentToolpaths(const CFragQueries& a, const CFragQueries& b)
{
    const std::int32_t type = a.GetFrag().toolpathType;
    if (type != b.GetFrag().toolpathType)
        return false;
    if (type != kTypeTessToolpathAreaClear && type != kTypeTessToolpathCoreRoughing &&
        type != kTypeTessToolpathHorizontalArea && type != kTypeTessToolpathZImported)
        return false;
    if (m_adjacency == nullptr)
        return false;
    EntityList next(false);
    m_adjacency->GetNext(GetEffectiveToolpathKey(Database(), a.GetFrag()), next);
    return next.Contains(GetEffectiveToolpathKey(Database(), b.GetFrag()));
}

// The outputs are filled in whether or not the helix fits; on false the centre is merely the last
// one tried.
bool CLinkerEngine::FitEntryHelix(CEntityKey fragKey, Cxy<double>& centre, double& radius,
                                  bool& sense)
{
    CFragQueriesHolder frag(Database(), fragKey, kIdentity, 0);
    radius = m_settings->HelixDiameter * 0.5;
    sense = m_settings->LinkReverseDirection;
    return PlaceHelixCentre(*frag.Get(), centre, radius, sense);
}

// The helix circle passes through the pass's start and is tangent to it there, so its centre lies
// one radius to either side. The side that suits the sense is tried first, then the opposite one.
bool CLinkerEngine::PlaceHelixCentre(CFragQueries& frag, Cxy<double>& centre, double radius,
                                     bool sense)
{
    const FragPosition& at = frag.GetFragStartPosition();
    const Cxyz<double> d = frag.EvaluateFragPosition(at, true);
    double length = std::hypot(d.x, d.y);
    // A start direction without XY length would divide by zero; with 1 the normal becomes zero and
    // both centres fall on the start point.
    if (length == 0)
        length = 1;
    const Cxy<double> n =
        sense ? Cxy<double>{d.y / length, -d.x / length} : Cxy<double>{-d.y / length, d.x / length};
    const Cxy<double> p = Xy(at.point);
    const Cxy<double> first = p + n * radius;
    const Cxy<double> second = p - n * radius;
    centre = first;
    // These passes are measured against the grids of their own toolpath, in single precision and
    // without an allowance, instead of against a level's box set.
    if (m_settings->SourceIsOffset && m_settings->PassesKind == PassesKind::HorizontalArea) {
        CEntityHolderR<CTessToolpathMill> toolpath(&Database(), frag.GetFrag().toolpathKey);
        const auto measure = [&](const Cxy<double>& c) {
            const Cxy<float> single{static_cast<float>(c.x), static_cast<float>(c.y)};
            return MeasureInteriorDistanceToGrids(single, *toolpath);
        };
        if (measure(first) >= radius)
            return true;
        centre = second;
        return measure(second) >= radius;
    }
    ToolBoxSet* area = AreaBoxSet(frag);
    if (area == nullptr)
        return false;
    // The circle may fall short of the full clearance by this much: with a radius of 5 and an
    // allowance of 0.01, a measured distance of 4.99 still fits.
    const double allowance = HelixFitAllowance(m_context->StepMachTolerance);
    const auto fits = [&](const Cxy<double>& c) {
        return MeasureInteriorDistance2D(c.x, c.y, radius + 1, *area) >= radius - allowance;
    };
    if (fits(first))
        return true;
    centre = second;
    return fits(second);
}
