#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/SliceVisitors.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ZLevel/ZBandProfile.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/EvaZProfilePlan.h"
#include "plans/ZLevel/ZLevelMessages.h"

using namespace MachParam;

SProposedLevel ProposeLevel(const SZLevelStepping& s, double a, bool first)
{
    const double tol = s.inflexionTolerance;
    if (first) {
        if (tol > s.posZHi - s.posZLo)
            return {s.posZLo, true};
        // A first level at or below PosZLo has nothing below it: stepping on
        // would slice the same height again.
        return {s.posZHi, s.posZHi <= s.posZLo};
    }
    // The ceiling in 64 bits, then narrowed; a depth that does not fit a
    // level count is taken as the largest.
    const double steps = std::ceil((a - s.posZLo) / s.stepdown - tol);
    std::int32_t n = 0;
    if (!(steps < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        n = std::numeric_limits<std::int32_t>::max();
    else if (steps > static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        n = static_cast<std::int32_t>(static_cast<std::int64_t>(steps));
    else
        n = std::numeric_limits<std::int32_t>::min();
    if (n > s.evenLastSteps && n != 1)
        return {a - s.stepdown, false};
    // At or below PosZLo nothing is left to step (and 1 / n would not be a
    // number): the level stays and is the last, so the weave leaves the
    // queue instead of being sliced at PosZLo again.
    if (n <= 0)
        return {a, true};
    if (a == s.posZLo)
        return {a, n == 1};
    const float f = 1.0f / static_cast<float>(n);
    return {(1.0 - f) * a + s.posZLo * f, n == 1};
}

namespace {
// Hands the flat features of the facet walk to the height profile.
struct SInflexionTarget
{
    ZBandProfile& heights;
    void AddTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c)
    {
        heights.AddTriangle(a, b, c);
    }
    void AddPoint(const Cxyz<float>& p) { heights.AddVertex(p); }
    void AddSegment(const Cxyz<float>& a, const Cxyz<float>& b) { heights.AddEdge(a, b); }
};

FloatBox WeaveXYBox(const CWeave& weave)
{
    return FloatBox{6, weave.box[0], weave.box[1], weave.box[2], weave.box[3], -FLT_MAX, FLT_MAX};
}

}  // namespace

bool CrossingsMatchIntervals(const CZProfileWeave& weave)
{
    for (const SWeaveCrossing& c : weave.crossings) {
        const CFibreSet& set = c.onFirstSet ? weave.xFibres : weave.yFibres;
        if (c.fibre < 0 || c.fibre >= set.count)
            return false;
        const FibreIntervalList& f = set.Fibre(c.fibre);
        if (c.interval < 0 || static_cast<std::size_t>(c.interval) >= f.size())
            return false;
        const SFibreInterval& iv = f[static_cast<std::size_t>(c.interval)];
        if (c.cross != (c.atHigh ? iv.highCross : iv.lowCross))
            return false;
    }
    return true;
}

void FitBoxToIntervals(CZLevelWeave& weave, double radius)
{
    float xmin = FLT_MAX, xmax = -FLT_MAX, ymin = FLT_MAX, ymax = -FLT_MAX;
    const auto extent = [](const CFibreSet& set, float& alongMin, float& alongMax, float& acrossMin,
                           float& acrossMax) {
        bool any = false;
        for (std::int32_t k = 0; k < set.count; ++k) {
            const FibreIntervalList& f = set.fibres[static_cast<std::size_t>(k)];
            if (f.empty())
                continue;
            any = true;
            alongMin = std::min(alongMin, f.front().low);
            alongMax = std::max(alongMax, f.back().high);
            acrossMin = std::min(acrossMin, f.position);
            acrossMax = std::max(acrossMax, f.position);
        }
        return any;
    };
    // X fibres stand at constant x and run along y.
    const bool inX = extent(weave.xFibres, ymin, ymax, xmin, xmax);
    const bool inY = extent(weave.yFibres, xmin, xmax, ymin, ymax);
    if (!inX || !inY)
        return;
    const auto g = static_cast<float>(weave.Resolution + radius);
    weave.box[0] = xmin - g;
    weave.box[1] = xmax + g;
    weave.box[2] = ymin - g;
    weave.box[3] = ymax + g;
}

std::unique_ptr<ZBandProfile> EvaZProfilePlan::CollectInflexionHeights(const CZLevelWeave& weave,
                                                                       double lo, double hi)
{
    if (!GetBoolParameter(StepDownInflexionToleranceEnable))
        return nullptr;
    return CollectBandHeights(weave, SInterval{std::min(lo, hi), std::max(lo, hi)},
                              GetRealParameter(StepDownInflexionToleranceAvoidance),
                              GetRealParameter(StepDownInflexionGradient), true);
}

std::unique_ptr<ZBandProfile> EvaZProfilePlan::CollectBandHeights(const CWeave& weave,
                                                                  const SInterval& window,
                                                                  double margin, double gradient,
                                                                  bool absolute)
{
    auto heights = std::make_unique<ZBandProfile>(SInterval{weave.box[0], weave.box[1]},
                                                  SInterval{weave.box[2], weave.box[3]}, window,
                                                  thickness, margin, gradient, false, absolute);
    SInflexionTarget target{*heights};
    VisitFlatHeights(target, Surfaces(), WeaveXYBox(weave), false);
    return heights;
}

namespace {
// Whether the facet faces up and lies no steeper than the slope limit (the
// sine of the steepest slope that counts): a floor a tool stands on. A flat
// that faces down, as the part's underside, is none.
bool FacesUpFlat(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& r,
                 double slopeLimit)
{
    const Cxyz<double> a{p.x, p.y, p.z}, b{q.x, q.y, q.z}, c{r.x, r.y, r.z};
    const Cxyz<double> n = Cross(b - a, c - a);
    if (!(n.z > 0))
        return false;
    const bool flat = p.z == q.z && q.z == r.z;
    return flat || n.x * n.x + n.y * n.y <= Dot(n, n) * slopeLimit * slopeLimit;
}

// The heights of the facets near a weave that are floors, within a window.
struct SUpwardFlats
{
    double low = 0, high = 0;  // facet heights
    double slopeLimit = 0;
    std::vector<double> heights;

    void AddTriangle(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& r)
    {
        const double bottom = std::min({p.z, q.z, r.z});
        const double top = std::max({p.z, q.z, r.z});
        if (top < low || bottom > high || !FacesUpFlat(p, q, r, slopeLimit))
            return;
        heights.push_back(bottom);
    }
    void AddPoint(const Cxyz<float>&) {}
    void AddSegment(const Cxyz<float>&, const Cxyz<float>&) {}
};

// Every floor of the surfaces, with its box in plan.
struct SModelFloors
{
    double slopeLimit = 0;
    std::vector<SModelFloor> floors;

    void AddTriangle(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& r)
    {
        if (!FacesUpFlat(p, q, r, slopeLimit))
            return;
        floors.push_back({std::min({p.z, q.z, r.z}), std::min({p.x, q.x, r.x}),
                          std::max({p.x, q.x, r.x}), std::min({p.y, q.y, r.y}),
                          std::max({p.y, q.y, r.y})});
    }
    void AddPoint(const Cxyz<float>&) {}
    void AddSegment(const Cxyz<float>&, const Cxyz<float>&) {}
};
}  // namespace

// The lowest level lands on PosZLo and may rise off a flat by a little
// only. A floor less than that and the avoidance margin above PosZLo has no
// height clear of it within reach, so the level stays below it, and the
// floor keeps all the stock the level above left: the user set PosZLo at
// the floor, and is told where to set it for the level to clear the floor.
void EvaZProfilePlan::WarnOfFlatAboveLowestLevel(const CZLevelWeave& weave, double proposed,
                                                 double level, double above, double lift)
{
    const double margin = GetRealParameter(StepDownInflexionToleranceAvoidance);
    const double reach = std::min(proposed + lift + margin, above);
    if (!(reach > level))
        return;
    // The tool stands on a facet higher by the thickness.
    SUpwardFlats floors{
        level - thickness, reach - thickness, GetRealParameter(StepDownInflexionGradient), {}};
    VisitFlatHeights(floors, Surfaces(), WeaveXYBox(weave), true);
    double lowest = std::numeric_limits<double>::infinity();
    for (const double flat : floors.heights)
        if (flat + thickness > level && flat + thickness < reach)
            lowest = std::min(lowest, flat);
    const double on = lowest + thickness;
    if (!std::isfinite(lowest) ||
        std::any_of(FlatsAboveLowestLevel.begin(), FlatsAboveLowestLevel.end(),
                    [&](double h) { return std::abs(h - on) <= margin; }))
        return;
    FlatsAboveLowestLevel.push_back(on);
    CLogFilePtr(kLogWarning, GetDatabase())
        .AppendString(
            MessageText(kMsgFlatAboveLowestLevel, level, on - level, lowest, above - on, on));
}

// A level stops where its step ends, and a floor that the step passes keeps
// all the stock the level above it left there, however flat and wide: the
// levels are the user's (Stepdown, PosZLo), and the warning names the floor
// and what machines it. Floors under less than the tolerance are cut. No
// stock stands above PosZHi: the first level is the range's top, lifted off
// a flat there, and the flat it is lifted off keeps nothing.
void EvaZProfilePlan::WarnOfFlatsBetweenLevels(const CZLevelWeave& weave, double level,
                                               double above)
{
    if (!ModelFloorsCollected) {
        SModelFloors collect{GetRealParameter(StepDownInflexionGradient), {}};
        VisitFlatHeights(collect, Surfaces(),
                         FloatBox{6, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX},
                         true);
        ModelFloors = std::move(collect.floors);
        ModelFloorsCollected = true;
    }
    const double tolerance = GetRealParameter(StepMachTolerance);
    const double margin = GetRealParameter(StepDownInflexionToleranceAvoidance);
    // A level given at the height the warning prints stands on the flat:
    // the print and the facets' floats round it by less than this.
    constexpr double kOnFloor = 1e-5;
    const auto warned = [&](const std::vector<double>& heights, double on) {
        return std::any_of(heights.begin(), heights.end(),
                           [&](double h) { return std::abs(h - on) <= margin; });
    };
    const double stockTop = std::min(above, PosZHi);
    for (const SModelFloor& floor : ModelFloors) {
        const double on = floor.height + thickness;
        if (!(on > level + kOnFloor && stockTop - on > tolerance) || floor.xmax < weave.box[0] ||
            floor.xmin > weave.box[1] || floor.ymax < weave.box[2] || floor.ymin > weave.box[3] ||
            warned(FlatsAboveLowestLevel, on) || warned(FlatsBetweenLevels, on))
            continue;
        FlatsBetweenLevels.push_back(on);
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgFlatBetweenLevels, above, level, floor.height, on,
                                      stockTop - on, on));
    }
}

void EvaZProfilePlan::SliceWeave(CWeave& weave, double sliceZ, LiveWorkUnit& unit)
{
    weave.SliceAtHeight(sliceZ, Surfaces(), unit);
}

float EvaZProfilePlan::NextLevel(LiveWorkUnit& unit)
{
    const auto chosen = ChooseLevel();
    CurrentLevel = chosen;
    float x = 0;
    for (const CZLevelWeave& w : LevelQueue)
        x += w.Weight * w.DepthFraction;
    x -= chosen->Weight * chosen->DepthFraction;
    if (StockShaftMode) {
        const double zStep = GetRealParameter(AreaClearStockZStepdown);
        // A step that does not go down would repeat the same height forever.
        for (std::int32_t guard = 0; zStep > 0 && guard < kMaxZLevelsPerWeave; ++guard) {
            const double d = StockHeight - zStep;
            if (d < chosen->LevelZ)
                break;
            LiveWorkUnit child(unit, 0.2f);
            if (!StepStockShaft(d, child))
                break;
        }
        if (StockHeight > chosen->LevelZ) {
            LiveWorkUnit child(unit, 0.2f);
            StepStockShaft(chosen->LevelZ, child);
        }
    }
    {
        LiveWorkUnit child(unit, 0.8f);
        StepLevel(child);
    }
    const double c = std::clamp(chosen->LevelZ, std::min(PosZLo, PosZHi), std::max(PosZLo, PosZHi));
    const double span = PosZHi == PosZLo ? 1.0 : PosZHi - PosZLo;
    chosen->DepthFraction = static_cast<float>((c - PosZLo) / span);
    x += chosen->Weight * chosen->DepthFraction;
    {
        LiveWorkUnit child(unit, 1.0f);
        chosen->ClearLevelData();
        BuildLevelRegions(*chosen);
        child.SetProgress(1.0f);
    }
    return x;
}

void EvaZProfilePlan::BuildLevelRegions(CZLevelWeave& weave)
{
    WeaveExtraSets extra;
    if (WeaveResolveAmbiguous && StockShaftMode)
        for (const auto& holder : StockShaftBoxSets)
            extra.push_back(holder.Get());
    weave.BuildLoops(WeaveResolveAmbiguous ? &Surfaces() : nullptr,
                     extra.empty() ? nullptr : &extra, false);
    LevelWoven(weave);
    // The regions read their points through the crossings' interval indices:
    // a loop through intervals changed since the weave would run to another
    // interval, across the model. Such a level is refused whole.
    if (!CrossingsMatchIntervals(weave))
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    // One region per loop group, the group's loops in their order.
    weave.Regions = weave.loopGroups;
    weave.KilledRegions.assign(weave.Regions.size(), false);
    weave.FailedRegions.assign(weave.Regions.size(), false);
    weave.RegionToolpaths.assign(weave.Regions.size(), {});
    weave.ProfileFailed = false;
}

void EvaZProfilePlan::StepLevel(LiveWorkUnit& unit)
{
    CZLevelWeave& w = Current();
    const double a = w.LevelZ;
    const double t = thickness;
    const SZLevelStepping stepping = Stepping();
    const double tol = stepping.inflexionTolerance;
    const bool first = w.FirstLevel;
    const SProposedLevel proposed = ProposeLevel(stepping, a, first);
    double b = proposed.z;
    w.FirstLevel = false;
    w.LastLevel = proposed.last;

    const double top = modelTop;
    const double r = top > b ? w.cutter.RadiusAtHeight(top - b, -1) : 0.0;
    FitBoxToIntervals(w, std::max(r, w.cutter.radius));

    std::unique_ptr<ZBandProfile> heights = CollectInflexionHeights(w, b, a);
    const double proposedZ = b;
    double lift = 0;
    if (heights) {
        const double tb = w.LastLevel ? GetRealParameter(StepDownInflexionToleranceBottom) : tol;
        const double hi = b + tb <= a - tb ? b + tb : (a == b ? b : (a + b) / 2);
        lift = hi - b;
        b = heights->FindLevel(b, hi);
    }

    const double bodyTop = w.cutter.profile.empty() ? 0.0 : w.cutter.profile.back().height;
    w.box[4] = static_cast<float>(b - t - tol);
    w.box[5] = static_cast<float>(bodyTop + a + GetRealParameter(6998) - std::min(t, 0.0) + tol);

    const bool adaptive = GetBoolParameter(AdaptiveStepdown) && !w.UpperToolpaths.empty() &&
                          tol + GetRealParameter(AdaptiveStepDownMin) < a - b;
    if (!adaptive) {
        {
            LiveWorkUnit child(unit, 1.0f);
            SliceWeave(w, b - t, child);
        }
        w.LevelZ = w.PassZ = b;
        CLogFilePtr(kLogInformation | kLogReportCategory, GetDatabase())
            .AppendText("non-adaptive Stepdown ")
            .AppendDouble(a - b)
            .AppendText(" to ")
            .AppendDouble(b);
    } else {
        const auto offset =
            static_cast<float>(GetRealParameter(AdaptiveStepDownBetweenDistanceOffset));
        const double limit = GetRealParameter(AdaptiveStepDownDiff);
        const double precision = GetRealParameter(AdaptiveStepDownPrecision);
        PreviousWeave.CopyIntervals(w);
        {
            LiveWorkUnit child(unit, -1.0f);
            SliceWeave(w, b - t, child);
        }
        w.LevelZ = w.PassZ = b;
        float u = PreviousWeave.Deviation(w, offset);
        if (u <= limit) {
            CLogFilePtr(kLogInformation | kLogReportCategory, GetDatabase())
                .AppendText("Normal Stepin: ")
                .AppendFloat(u)
                .AppendText(" to z=")
                .AppendDouble(w.LevelZ);
        } else {
            double upper = a - GetRealParameter(AdaptiveStepDownMin);
            if (heights) {
                const double hi = std::min(a == upper ? upper : (a + upper) / 2, upper + tol);
                upper = heights->FindLevel(upper, hi);
            }
            {
                LiveWorkUnit child(unit, -1.0f);
                SliceWeave(PreviousWeave, upper - t, child);
            }
            u = PreviousWeave.Deviation(w, offset);
            if (u > limit) {
                bool firstTry = true;
                bool accepted = false;
                double lower = b;
                // The precision is positive (checked before the run); the
                // count bounds a bisection whose midpoints inflexion
                // avoidance keeps moving.
                for (std::int32_t k = 0; upper - lower > precision && k < kMaxAdaptiveBisections;
                     ++k) {
                    double f = (lower + upper) / 2;
                    if (heights) {
                        const double hi = std::min(upper == f ? f : (upper + f) / 2, f + tol);
                        f = heights->FindLevel(f, hi);
                    }
                    if (firstTry)
                        ProbeWeave.CopyIntervals(PreviousWeave);
                    else if (!accepted)
                        ProbeWeave.CopyIntervals(w);
                    {
                        LiveWorkUnit child(unit, -1.0f);
                        SliceWeave(ProbeWeave, f - t, child);
                    }
                    u = PreviousWeave.Deviation(ProbeWeave, offset);
                    if (u >= limit) {
                        lower = f;
                        accepted = false;
                    } else {
                        w.CopyIntervals(ProbeWeave);
                        w.LevelZ = w.PassZ = f;
                        upper = f;
                        firstTry = false;
                        accepted = true;
                        w.LastLevel = false;
                    }
                }
                if (firstTry) {
                    w.CopyIntervals(PreviousWeave);
                    w.LevelZ = w.PassZ = upper;
                    w.LastLevel = false;
                }
            }
        }
    }
    if (StockShaftMode)
        for (const auto& holder : StockShaftBoxSets)
            VisitToolBoxSetInRegion(w, *holder.Get(), Quaternion{0, 0, 0, 1});
    // Adaptive stepping that moves the level on clears LastLevel: a level
    // below follows.
    if (heights && w.LastLevel && !first && (ClearsAreas || ZigZagKind))
        WarnOfFlatAboveLowestLevel(w, proposedZ, w.LevelZ, a, lift);
    if (!first && (ClearsAreas || ZigZagKind))
        WarnOfFlatsBetweenLevels(w, w.LevelZ, a);
}

bool EvaZProfilePlan::StepStockShaft(double height, LiveWorkUnit& unit)
{
    const std::size_t n = ProfileAreaBoxSets.size();
    if (n < 2)
        return false;
    const double negative = GetRealParameter(AreaClearStockNegativeThickness);
    const double top = height + ShaftHeight;
    const auto within = [&](const EvaToolBoxTotalProfileArea& set) {
        return set.height >= height && set.height <= top;
    };
    const CCutter& tool = GetCutter();
    double best = -1;
    bool found = false;
    for (std::size_t k = 1; k < n; ++k) {
        EvaToolBoxTotalProfileArea& upper = *ProfileAreaBoxSets[k - 1].Get();
        EvaToolBoxTotalProfileArea& lower = *ProfileAreaBoxSets[k].Get();
        if (within(upper) && within(lower)) {
            // The stock a level leaves stands off its passes by the cutter's
            // radius where the shaft meets it, less the allowance.
            const double s = negative + tool.RadiusAtHeight(top - lower.height, -1);
            if (!found || best < s) {
                PreviousWeave.xFibres.ClearIntervals();
                PreviousWeave.yFibres.ClearIntervals();
                PreviousWeave.FillFromToolBoxSet(lower, static_cast<float>(std::abs(s)),
                                                 s > 0 ? 1 : (s < 0 ? -1 : 0), false);
                if (!found) {
                    ProbeWeave.CopyIntervals(PreviousWeave);
                } else {
                    ProbeWeave.xFibres.MergeIntervals(PreviousWeave.xFibres);
                    ProbeWeave.yFibres.MergeIntervals(PreviousWeave.yFibres);
                }
                best = s;
                found = true;
            }
        }
        unit.SetProgress(static_cast<float>(k) / static_cast<float>(n - 1));
    }
    if (!found)
        return false;

    // What the passes cleared becomes the stock they left; outside the
    // boundary nothing was cleared either.
    ProbeWeave.xFibres.Invert(true);
    ProbeWeave.yFibres.Invert(true);
    ProbeWeave.CloseBorders();
    PreviousWeave.xFibres.ClearIntervals();
    PreviousWeave.yFibres.ClearIntervals();
    PreviousWeave.FillFromToolBoxSet(*levelBoxSet, -0.0f, 0, true);
    ProbeWeave.xFibres.MergeIntervals(PreviousWeave.xFibres);
    ProbeWeave.yFibres.MergeIntervals(PreviousWeave.yFibres);

    BuildFlatAreaProfiles(true, -1.0, top - negative);
    CEntityKey key = kNoEntity;
    EntityList frags;
    {
        LiveWorkUnit detached;
        flatAreaPasses[0].WriteToolpath(key, Database(), frags, nullptr, kTypeTessToolpathMill,
                                        detached, static_cast<std::int32_t>(OutputFrags().Size()));
    }
    if (!frags.IsEmpty())
        StockShaftBoxSets.emplace_back().Assign(
            std::make_unique<EvaToolBoxFrags>(Database(), frags));
    StockHeight = height;
    return true;
}

// The pass kind of a traced weave loop.
constexpr std::int32_t kFlatProfilePassKind = 13;

bool EvaZProfilePlan::BuildFlatAreaProfiles(bool single, double limit, double height)
{
    CPipeThinToolpath& profile = flatAreaPasses[0];
    CPipeThinToolpath& complement = flatAreaPasses[1];
    const auto start = [&](CPipeThinToolpath& toolpath) {
        toolpath.Clear();
        toolpath.Init(flatAreaSettings, flatAreaSettings);
        toolpath.planeDirection = {0, 0};
        toolpath.height = height;
        toolpath.horizontal = true;
    };
    start(profile);
    if (!single)
        start(complement);
    // The contacts were recorded with the probe's own cutter.
    const CCutter& cutter = ProbeWeave.cutter;
    const auto touches = [&](const SCutterContact& contact) {
        if (IsNoContact(contact))
            return false;
        return single || DecodeContactPoint(contact, cutter).z < limit;
    };
    Cxy<double> first{0, 0};
    bool open = false;
    bool previous = false;
    const auto close = [&] {
        if (!open)
            return;
        profile.AddPoint({first.x, first.y, height}, previous);
        if (!single)
            complement.AddPoint({first.x, first.y, height}, !previous);
    };
    ProbeWeave.VisitLoops([&](bool isFirst, const Cxy<float>& p, const SCutterContact& contact) {
        const bool flag = touches(contact);
        if (isFirst) {
            close();
            first = {p.x, p.y};
            open = true;
            profile.BeginPass(first, flag, kFlatProfilePassKind);
            if (!single)
                complement.BeginPass(first, !flag, kFlatProfilePassKind);
        } else {
            // A move carries the flag of the end it starts from.
            profile.AddPoint({p.x, p.y, height}, previous);
            if (!single)
                complement.AddPoint({p.x, p.y, height}, !previous);
        }
        previous = flag;
    });
    close();
    return !profile.passes.empty();
}
