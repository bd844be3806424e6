/*
 * Checks the toolpath of one plan for frags without length, gaps, inconsistent arcs and gouges.
 * The constructor does the shared preparation: it sets up the walker, two offset cutters and,
 * where possible, the triangle test made by an installed factory. The null and gap checks read the
 * member frags directly, while the arc and gouge checks drive the shared walker from its start, so
 * those two must not be interleaved. A factory installed later is not picked up by a checker that
 * already exists.
 */
#include "Machining/Toolpath/GougeChecker.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Geometry/ArcSpan3D.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"

namespace {
constexpr std::int32_t kKindHelix = 22;

GougeTestMaker& Maker()
{
    // A local static exists from the first call on, so a factory can be installed even during
    // static initialisation of another source file. It is empty until then, which the constructor
    // tests for.
    static GougeTestMaker maker;
    return maker;
}

struct SFragEnds
{
    Cxyz<double> start, end;
    bool closed;
    std::int32_t toolpathType;
};

SFragEnds ReadFragEnds(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CToolpathFrag> frag(&database, key);
    // A reversed frag is walked from its stored end, so the ends are swapped here and callers can
    // compare them in walking order.
    const FragPosition& start = frag->reversed ? frag->end : frag->start;
    const FragPosition& end = frag->reversed ? frag->start : frag->end;
    return {start.point, end.point, frag->closed, frag->toolpathType};
}

void Log(CEntityDatabase& database, std::int32_t level, const char* text)
{
    CLogFilePtr(level, &database).AppendText(text);
}
}  // namespace

void InstallGougeTestMaker(GougeTestMaker maker)
{
    Maker() = std::move(maker);
}

GougeTestMaker InstalledGougeTestMaker()
{
    return Maker();
}

CToolpathChecker::CToolpathChecker(CEntityDatabase& db, CEntityKey plan,
                                   const SCheckerSettings& checkerSettings,
                                   const SCheckerTool& tool)
    : database(&db), planKey(plan), walker(&db, plan, 0), settings(checkerSettings),
      arcPlaneCos(std::cos(checkerSettings.arcPlaneTolerance)),
      arcPlaneSin(std::sin(checkerSettings.arcPlaneTolerance))
{
    walker.FindSurfaceTessellations(tessellationsKey);
    const double tolerance = settings.gougeTolerance;
    // The offsets fall short of the thickness by the tolerance: 0.5 with 0.01 gives 0.49. Both
    // cutters get the same values, so that only their outlines tell them apart.
    const double holder = tool.holderThickness - tolerance;
    const double axial = tool.thicknessZ - tolerance;
    toolCutter.InitOffset(tool.cutter, holder, axial, 0);
    CutterOutline cutting;
    const std::uint64_t n =
        std::min<std::uint64_t>(tool.cutter.cuttingSegmentCount, tool.cutter.outline.size());
    cutting.assign(tool.cutter.outline.begin(),
                   tool.cutter.outline.begin() + static_cast<std::ptrdiff_t>(n));
    CCutter tip;
    tip.InitWithOutline(tool.cutter.radius, tool.cutter.cornerRadius, cutting, n);
    tipCutter.InitOffset(tip, holder, axial, 0);
    // Leaving here keeps triangleMachining null, which CheckGouges reports; the other checks still
    // work. It also keeps an empty walk from reaching the use of collection below.
    if (walker.fragCount == 0 || tessellationsKey == kNoEntity || !settings.gougeCheck || !Maker())
        return;
    const CMachiningPassesCollection& collection = *walker.collection;
    const double a = collection.GetARotation();
    const double b = collection.GetBRotation();
    const double c = collection.GetCRotation();
    const FloatBox extents = collection.GetExtents(a, b, c);
    Quaternion inverse = QuaternionFromEulerAngles({a, b, c});
    // Negating the vector part inverts a unit quaternion, so the surfaces are turned back by the
    // same angles the extents are taken with.
    inverse = {-inverse.x, -inverse.y, -inverse.z, inverse.w};
    triangleMachining = Maker()(db, tessellationsKey, inverse, toolCutter, tool.surfaceBoxWidth,
                                extents, tool.thicknessZ);
}

CToolpathChecker::~CToolpathChecker() = default;

void CToolpathChecker::CheckNullFrags(std::list<NullFragRecord>& out)
{
    if (walker.fragCount == 0)
        return;
    for (const CEntityKey key : walker.collection->GetMembers().Elements()) {
        if (AtLimit(out))
            return;
        const SFragEnds ends = ReadFragEnds(*database, key);
        if (ends.start != ends.end)
            continue;
        // A closed frag normally ends where it starts, so only its length can show that it is
        // empty. The evaluator is therefore created for these alone.
        if (ends.closed) {
            Quaternion identity = IdentityOrientation();
            CFragQueriesHolder frag(*database, key, identity, 0);
            if (frag->GetCachedFragLength() > 0)
                continue;
        }
        out.push_back({key, ends.start});
    }
}

void CToolpathChecker::CheckGaps(std::list<GapRecord>& out)
{
    if (walker.fragCount == 0)
        return;
    const std::vector<CEntityKey>& keys = walker.collection->GetMembers().Elements();
    SFragEnds previous = ReadFragEnds(*database, keys.front());
    for (std::size_t i = 1; i < keys.size() && !AtLimit(out); ++i) {
        const SFragEnds current = ReadFragEnds(*database, keys[i]);
        // Compared as squares, with the root taken only for a record: a tolerance of 0.1 is held
        // as 0.01, and an offset of (0.3, 0, 0.4) gives 0.25 and is recorded as 0.5.
        const double d2 = LengthSquared(current.start - previous.end);
        if (d2 > settings.gapToleranceSquared &&
            previous.toolpathType != kTypeTessToolpathRapidBreak)
            out.push_back({current.start, previous.end, std::sqrt(d2)});
        previous = current;
    }
}

void CToolpathChecker::CheckArcs(std::list<ArcRecord>& out)
{
    if (walker.fragCount == 0 || !walker.GotoStart())
        return;
    do {
        const ToolpathSegment& s = walker.segment;
        // In a do-while loop, continue goes to the condition, so Next still advances the walker.
        if (!IsAnyArcKind(s.kind))
            continue;
        const Cxyz<double> rs = s.start - s.centre;
        const Cxyz<double> re = s.end - s.centre;
        const double r0 =
            s.kind == kKindHelix ? std::hypot(rs.x, rs.y) : std::sqrt(LengthSquared(rs));
        const double r1 =
            s.kind == kKindHelix ? std::hypot(re.x, re.y) : std::sqrt(LengthSquared(re));
        // A segment gets at most one record: its plane is tested only when the radii agree.
        if (std::abs(r0 - r1) > settings.arcRadiusTolerance) {
            out.push_back({s.start, s.centre, s.end, ArcRecord::kRadius, std::abs(r0 - r1)});
        } else {
            const Cxyz<double> n = Cross(rs, re);
            double length = std::sqrt(LengthSquared(n));
            if (length == 0)
                length = 1;
            // Cosine of the angle between the arc's normal and Z, capped because rounding could
            // push it above 1, where acos gives NaN. A horizontal arc tilted by 10 degrees gives
            // 0.985 and, beyond the tolerance, is recorded as 0.175 radians. A vertical arc should
            // give 0; leaning by 2 degrees gives 0.035.
            const double cz = std::min(1.0, std::abs(n.z) / length);
            if (s.kind == kSegmentHorizontalArc && cz < arcPlaneCos)
                out.push_back({s.start, s.centre, s.end, ArcRecord::kPlane, std::acos(cz)});
            else if (s.kind == kSegmentVerticalArc && s.start != s.end && cz > arcPlaneSin)
                out.push_back({s.start, s.centre, s.end, ArcRecord::kPlane, std::asin(cz)});
        }
        if (AtLimit(out))
            return;
    } while (walker.Next());
}

bool CToolpathChecker::TestPoint(const Cxyz<double>& p, std::list<GougeRecord>& out, bool record)
{
    ++dropCount;
    const auto [kind, depth] =
        triangleMachining->Drop(p, toolCutter, tipCutter, settings.gougeTolerance);
    (void)depth;
    if (kind != GougeRecord::kTip && kind != GougeRecord::kHolder)
        return false;
    if (record)
        out.push_back({walker.CurrentFragKey(), walker.iterator->currentIndex, p, kind});
    return true;
}

SGougeCheckResult CToolpathChecker::CheckGouges(std::list<GougeRecord>& out, LiveWorkUnit* progress)
{
    SGougeCheckResult result;
    if (walker.fragCount == 0) {
        Log(*database, kLogWarning, "CHECKER: Gouge Checker .. Supplied Toolpath Empty?");
        return result;
    }
    if (!triangleMachining) {
        Log(*database, kLogError,
            "CHECKER: Gouge Checker .. Triangle Machining Class Not Constructed");
        return result;
    }
    if (!walker.GotoStart()) {
        Log(*database, kLogWarning, "CHECKER: Gouge Checker .. Supplied Toolpath Empty?");
        return result;
    }
    result.ran = true;
    const std::uint64_t total = walker.fragCount;
    // The first frag is counted before the walk, so with 4 frags progress starts at 0.25 and grows
    // whenever fragIndex changes.
    std::uint64_t enteredFrag = walker.fragIndex;
    std::uint64_t entered = 1;
    if (progress != nullptr)
        progress->SetProgress(static_cast<float>(entered) / static_cast<float>(total));
    do {
        if (walker.fragIndex != enteredFrag) {
            enteredFrag = walker.fragIndex;
            ++entered;
            if (progress != nullptr)
                progress->SetProgress(static_cast<float>(entered) / static_cast<float>(total));
        }
        const ToolpathSegment& s = walker.segment;
        if (s.toolpathType == kTypeTessToolpathDrilling)
            continue;
        // Five-axis toolpaths are told apart toolpath by toolpath: one of
        // them among three-axis ones must neither pass as free of gouges
        // nor keep the others from being checked.
        if (walker.CurrentFragHasAxisVectors()) {
            const CEntityKey toolpath = walker.fragEvaluator->GetFrag().toolpathKey;
            if (std::find(result.notChecked.begin(), result.notChecked.end(), toolpath) ==
                result.notChecked.end()) {
                result.notChecked.push_back(toolpath);
                Log(*database, kLogWarning,
                    "CHECKER: Gouge Checker .. No Support For Five Axis Toolpaths");
            }
            continue;
        }
        const bool arc = IsAnyArcKind(s.kind);
        std::optional<ArcSpan3D> span;
        if (arc)
            span.emplace(s.start, s.centre, s.end, s.radius, s.arcAxis, s.kind != kKindHelix);
        const double length =
            arc ? s.radius * span->Sweep() : std::sqrt(LengthSquared(s.end - s.start));
        // A step of 1 on a length of 4 gives t = 0, 0.25, 0.5, 0.75 and 1. Zero length, or a step
        // that is not positive or exceeds the length, leaves u at 1, which tests just the two ends
        // and keeps the loop below from running forever.
        double u = 1;
        if (length != 0 && settings.step / length > 0 && settings.step / length <= 1)
            u = settings.step / length;
        // On a vertical move the lower end is the deepest the tool goes, so if it is clear the
        // whole move is skipped. This trial does not record, because the loop below does the
        // recording.
        if (!arc && s.start.x == s.end.x && s.start.y == s.end.y) {
            const Cxyz<double>& lower = s.start.z < s.end.z ? s.start : s.end;
            if (!TestPoint(lower, out, false))
                continue;
        }
        for (double t = 0; t <= 1; t += u) {
            const Cxyz<double> p = t == 0 ? s.start
                                   : arc  ? span->PointAtParameter(t)
                                          : s.start + (s.end - s.start) * t;
            TestPoint(p, out, true);
            if (AtLimit(out))
                return result;
        }
    } while (walker.Next());
    return result;
}
