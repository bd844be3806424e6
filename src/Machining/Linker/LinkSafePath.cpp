#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerMessages.h"
#include "Machining/Linker/LinkMovementWriter.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
// Points closer than this in plan are checked by the drop alone (mm).
constexpr double kStraightMoveMinimum = 0.001;
// The samples of a rapid's test lie at most this share of the cutter's
// radius apart, and near enough that the cutter between two of them, which
// their two footprints hold but for the rims' sag across the gap, comes
// no more than kRapidSampleSag nearer an edge or a peak of the model than
// at either: a length of its own would let a small cutter pass over a fin
// narrower than the gap, and a large one eat its margin at a sharp edge.
// A cutter of no radius is sampled every kStraightMoveMinimum.
constexpr double kRapidSampleShare = 0.25;
constexpr double kRapidSampleSag = 0.001;  // mm
// How far inside a level's pocket a point lies to stand over its cut (mm).
constexpr double kCutLevelInsideRadius = 0.0001;
constexpr double kNoCut = std::numeric_limits<double>::infinity();
// The rim of a disc is asked whether a level's cutter went over it at this
// many points about it.
constexpr int kSweptDiscSamples = 16;
// mm: how much farther than the cutter's radius a level's passes keep from
// a disc for the disc to stand beyond their sweep, the sets holding floats.
constexpr double kSweepSlack = 0.002;

// Whether the point lies outside the level's box by more than margin.
bool OutsideRegionBox(const LevelRegion& region, double x, double y, double margin)
{
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    const auto m = static_cast<float>(margin);
    return fx < region.xmin - m || fx > region.xmax + m || fy < region.ymin - m ||
           fy > region.ymax + m;
}

// The lowest that cut(level, low, inside) says the stock stands at (x, y)
// over the pockets of the levels linked whole, each pocket's outline
// measured out to reach (inside signed, outside negative), no cut below its
// level; kNoCut where none says anything.
template <class Cut>
double LowestMachinedCut(const LevelRegionList& regions, double x, double y, double reach,
                         const Cut& cut)
{
    double lowest = kNoCut;
    for (std::size_t k = 0; k < regions.regions.size(); ++k) {
        const LevelRegion& region = regions.regions[k];
        if (!region.machined || !region.boundary || !(region.low < lowest) ||
            OutsideRegionBox(region, x, y, reach))
            continue;
        lowest = std::min(
            lowest, cut(k, region.low, MeasureInteriorDistance2D(x, y, reach, *region.boundary)));
    }
    return lowest;
}

bool ToolIsRotated(const SLinkerContext& c)
{
    return c.ToolARotation != 0 || c.ToolBRotation != 0 || c.ToolCRotation != 0;
}

Quaternion ToolFrame(const SLinkerContext& c)
{
    return QuaternionFromEulerAngles({c.ToolARotation, c.ToolBRotation, c.ToolCRotation});
}

double ToolFrameHeight(const Quaternion& q, const Cxyz<double>& p)
{
    return QuaternionRotate(q, p).z;
}

void Push(SignalPointList& path, const Cxyz<double>& p, std::int32_t signal = 0)
{
    path.push_back({p, signal});
}
}  // namespace

double CLinkerEngine::SurfaceHeightAt(const Cxyz<double>& point, bool& below)
{
    const OrderedFragEntry style{kKindPlainLink};
    std::unique_ptr<CLinkMovementConnect> probe = MakeProbe(style);
    const double h = probe->HeightAt(point.x, point.y);
    below = h > point.z;
    return h;
}

bool CLinkerEngine::CheckStraightMove(const Cxyz<double>& from, const Cxyz<double>& to,
                                      double& clearing)
{
    if (std::hypot(to.x - from.x, to.y - from.y) < kStraightMoveMinimum) {
        bool below = false;
        clearing = SurfaceHeightAt(from, below);
        return !below;
    }
    const OrderedFragEntry style{kKindPlainLink};
    std::unique_ptr<CLinkMovementConnect> probe = MakeProbe(style);
    probe->BuildLink(from, to, true);
    clearing = probe->TopHeight();
    return !probe->Raised();
}

void CLinkerEngine::BuildSafePath(double c, double b, const Cxyz<double>& p, bool useHome,
                                  SignalPointList& path)
{
    const SLinkerContext& ctx = *m_context;
    if (ctx.retractsRaised) {
        // Up to the surface beneath alone the tool would stand on the model.
        c = ctx.EffectiveZClearance;
    } else if (c < ctx.EffectiveZClearance) {
        bool below = false;
        c = std::max(c, SurfaceHeightAt(p, below));
    }
    const bool home = useHome && !ctx.LnkUseClearancePlaneOnly;
    if (home) {
        BuildHomePointPath(p, c, b, path);
        return;
    }
    if (ToolIsRotated(ctx)) {
        BuildToolAxisPath(p, c, b, path);
        return;
    }
    double top = std::max(c, p.z);
    if (!ctx.LnkUseClearancePlaneOnly)
        top = std::max(top, b);
    if (top == p.z)
        return;
    Push(path, {p.x, p.y, top});
    Push(path, p);
}

void CLinkerEngine::BuildToolAxisPath(const Cxyz<double>& p, double c, double b,
                                      SignalPointList& path)
{
    const double h = std::max(c, p.z);
    const Cxyz<double> s{p.x, p.y, h};
    const auto vertical = [&] {
        if (s != p)
            Push(path, s);
        Push(path, p);
    };
    if (m_context->LnkUseClearancePlaneOnly) {
        vertical();
        return;
    }
    const Quaternion q = ToolFrame(*m_context);
    const Cxyz<double> t = QuaternionRotateBack(q, {0, 0, 1});
    double ul = std::hypot(t.x, t.y);
    const Cxyz<double> u = ul > 0 ? Cxyz<double>{t.x / ul, t.y / ul, 0} : Cxyz<double>{t.x, t.y, 0};
    const double r = m_settings->LinkCurlOverradius;
    const double rise = r * std::sqrt(std::max(0.0, 1 - t.z * t.z));
    const Cxyz<double> centre = s + u * r;
    const auto endAt = [&](double height) {
        return Cxyz<double>{s.x + r * (1 - t.z) * u.x, s.y + r * (1 - t.z) * u.y, height + rise};
    };
    // The curl-over arc at a height and the straight move along the tool
    // axis from its end up to the Safe Z plane: true when the path is done
    // (built, or no move is needed), false with the height that would clear
    // a blocked move.
    const auto curlAt = [&](double height, bool below, double& clearing) {
        const Cxyz<double> e = endAt(height);
        const double d = b - ToolFrameHeight(q, e);
        if (d <= 0) {
            vertical();
            return true;
        }
        if (!CheckStraightMove(e, e + t * d, clearing))
            return false;
        Push(path, e + t * d);
        Push(path, e);
        Push(path, {centre.x, centre.y, height}, kSignalArcCentre);
        if (below)
            Push(path, {p.x, p.y, height});
        vertical();
        return true;
    };
    double clearing = 0;
    if (curlAt(h, false, clearing))
        return;
    double again = 0;
    if (curlAt(clearing, true, again))
        return;
    CLogFilePtr(kLogWarning, m_context->database).AppendString(MessageText(kMsgNoSafePathToSafeZ));
    vertical();
}

void CLinkerEngine::BuildHomePointPath(const Cxyz<double>& p, double c, double b,
                                       SignalPointList& path)
{
    const SLinkerContext& ctx = *m_context;
    const Quaternion q = ToolFrame(ctx);
    const Cxyz<double> homeInTool{ctx.HomePoint[0], ctx.HomePoint[1], ctx.HomePoint[2]};
    const Cxyz<double> h = QuaternionRotateBack(q, homeInTool);
    double top = std::max(c, p.z);
    if (!ToolIsRotated(ctx))
        top = std::max(top, b);
    const Cxyz<double> topPoint{p.x, p.y, top};
    Push(path, topPoint);
    Push(path, p);
    const double s = m_settings->LinkSmoothingRadius;
    if (s > 0 && topPoint != h) {
        const Cxyz<double> w = (topPoint - h) / Length(topPoint - h);
        if (w.z > std::cos(m_settings->LinkMinSmoothingAngle)) {
            // The smoothing arc stands in the vertical plane through the top
            // point and the home point, its centre s towards the home point.
            Cxyz<double> across{h.x - topPoint.x, h.y - topPoint.y, 0};
            const double acrossLength = Length(across);
            if (acrossLength > 0) {
                across = across / acrossLength;
                const Cxyz<double> k = topPoint + across * s;
                const double dx = Dot(h - k, across);
                const double dz = h.z - k.z;
                const double dist = std::hypot(dx, dz);
                if (dist > s) {
                    // The tangent from H touches the circle on its upper
                    // side, on the arc rising from the top point.
                    const double base = std::atan2(dz, dx);
                    const double spread = std::acos(s / dist);
                    const double angle = base + spread;
                    const Cxyz<double> tangent = k + across * (s * std::cos(angle)) +
                                                 Cxyz<double>{0, 0, s * std::sin(angle)};
                    path.push_front({k, kSignalArcCentre});
                    path.push_front({tangent, 0});
                }
            }
        }
    }
    path.push_front({h, 0});
    double clearing = 0;
    if (CheckStraightMove(h, std::next(path.begin())->point, clearing))
        return;
    if (path.size() >= 4) {
        auto second = std::next(path.begin());
        path.erase(second, std::next(second, 2));
    }
    FallBackFromHomePoint(path, std::max({c, clearing, h.z}));
}

void CLinkerEngine::FallBackFromHomePoint(SignalPointList& path, double g)
{
    const auto homeEntry = path.begin();
    const auto next = std::next(homeEntry);
    path.insert(next, {{next->point.x, next->point.y, g}, 0});
    const Cxyz<double> h = homeEntry->point;
    bool below = false;
    SurfaceHeightAt(h, below);
    if (!below) {
        path.insert(std::next(homeEntry), {{h.x, h.y, g}, 0});
        return;
    }
    homeEntry->point = {h.x, h.y, g};
    const Quaternion q = ToolFrame(*m_context);
    const std::array<double, 3>& home = m_context->HomePoint;
    const Cxyz<double> start = QuaternionRotate(q, homeEntry->point);
    CLogFilePtr(kLogWarning, m_context->database)
        .AppendString(MessageText(kMsgNoSafePathToHomePoint, home[0], home[1], home[2], start.x,
                                  start.y, start.z));
}

void CLinkerEngine::WriteSignalPath(const SignalPointList& path, bool backwards, std::int32_t type,
                                    LiveWorkUnit& unit)
{
    if (path.empty())
        return;
    std::vector<SSignalPoint> entries(path.begin(), path.end());
    if (backwards)
        std::reverse(entries.begin(), entries.end());
    CPipeThinToolpath toolpath = MakeToolpath(m_context->firstThinning);
    toolpath.StartPass(entries.front().point, true, CPipeThinToolpath::kGeneralPassKind, false);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const SSignalPoint& entry = entries[i];
        if (entry.signal == 0 || i + 1 == entries.size()) {
            toolpath.AddPoint(entry.point, true);
            continue;
        }
        const Cxyz<double>& end = entries[i + 1].point;
        // The builders' arcs, the curl-over and the smoothing arc, lie over
        // their centres, whichever way the path is walked: the other half
        // would take the tool round the rest of the circle.
        const bool sense = entry.signal != kSignalArcCentreOther;
        AddRapidVerticalArc(toolpath, end, entry.point, sense);
        ++i;
    }
    toolpath.EndChain();
    EmitLinkPieces(toolpath, type, unit);
}

Cxyz<double> CLinkerEngine::ClearPointAbove(const Cxyz<double>& p, double top)
{
    bool below = false;
    const double safe = SurfaceHeightAt(p, below);
    if (!below)
        return p;
    return {p.x, p.y, std::min(safe, top)};
}

Cxyz<double> CLinkerEngine::RapidStopAbove(const Cxyz<double>& p, double top)
{
    // A lead raised to the level above may start outside the pockets that
    // level cut, where the block still stands: the rapid down to it keeps
    // its margin over the stock there too.
    Cxyz<double> stop = ClearPointAbove(p, top);
    const double stock = CutLevelAt(p.x, p.y) + kLinkRapidMargin;
    if (stock > stop.z)
        stop.z = std::min(stock, top);
    return stop;
}

bool CLinkerEngine::RapidStandsClear(const Cxyz<double>& from, const Cxyz<double>& to)
{
    ILinkMoveLinker& linker = m_host->MoveLinker();
    if (!m_rapidCutter) {
        m_rapidCutter.emplace();
        m_rapidCutter->InitOffset(linker.MachiningCutter(), m_settings->ToolHolderThickness,
                                  m_settings->LinkerNarrowing + kLinkRapidMargin,
                                  m_settings->SideStockExcess);
    }
    EvaBoxSet& surfaces = linker.SurfacesBoxSet();
    // The protected surfaces, a stock model of what earlier plans left among
    // them, are kept clear like the model.
    EvaBoxSet* guarded = linker.ProtectedBoxSet();
    // A grown cutter keeps its tip where the plain one has it: the rapid
    // stands the floor stock and the margin over the tip that is tested,
    // as a link stands its heights over its drops.
    const double below = m_context->firstHeight + kLinkRapidMargin;
    const double radius = m_rapidCutter->radius;
    const double step =
        std::max(std::min(kRapidSampleShare * radius, std::sqrt(8 * radius * kRapidSampleSag)),
                 kStraightMoveMinimum);
    const int samples = std::max(1, static_cast<int>(std::ceil(Length(to - from) / step)));
    for (int k = 0; k <= samples; ++k) {
        const Cxyz<double> p = from + (to - from) * (static_cast<double>(k) / samples);
        if (surfaces.CutterRisesAbove(p.x, p.y, p.z - below, *m_rapidCutter) ||
            (guarded && guarded->CutterRisesAbove(p.x, p.y, p.z - below, *m_rapidCutter)) ||
            p.z < CutLevelAt(p.x, p.y) + kLinkRapidMargin)
            return false;
    }
    return true;
}

double CLinkerEngine::CutLevelAt(double x, double y)
{
    // The stock of a level stands flat at the level over the pocket it has
    // cut, and no lower: under a pocket of the level above that no deeper
    // level cut, the block still stands to the model, however low the model
    // lets the cutter go. The links of area clearance, core roughing and
    // horizontal area passes are lifted over the pockets' heights already;
    // the others' lifts follow the model alone.
    const LevelRegionList* regions = RegionsForMoves();
    double level = -std::numeric_limits<double>::infinity();
    if (!regions || IsRegionLinkedPassesKind(m_settings->PassesKind))
        return level;
    if (!TrimKeptTheCutAt(x, y))
        return regions->defaultHeight;
    // Where no level has cut, outside a boundary smaller than the part or
    // in a hole of it, the block stands uncut up to the top level.
    const double cut = LowestMachinedCut(
        *regions, x, y, kCutLevelInsideRadius,
        [](std::size_t, double low, double inside) { return inside > 0 ? low : kNoCut; });
    return cut < kNoCut ? cut + ClearingRidgeHeight() : regions->defaultHeight;
}

double CLinkerEngine::StockCeilingAt(double x, double y, double reach)
{
    // The stock model knows only what the earlier plans left: where a level
    // this plan has linked whole cut, it took the block down to itself,
    // whatever stood there before. A core roughing's passes stop short of
    // their pockets' outlines, so its pockets say nothing of what it cut;
    // nor do passes a trim cut back.
    if (m_regions.regions.empty() || m_regions.footprint > 0 || !TrimKeptTheCutAt(x, y))
        return kNoCut;
    // A pocket's outline is where the cutter's axis went round it: what lies
    // within reach of a point less than reach outside it lies within the
    // cutter's radius of the outline, cut down to the level but for the
    // cutter's side, and between the passes inside, their ridges.
    const CCutter& cutter = m_host->MoveLinker().MachiningCutter();
    if (!(reach > 0) || !(2 * reach <= cutter.radius))
        return kNoCut;
    const double ridge = ClearingRidgeHeight();
    return LowestMachinedCut(
        m_regions, x, y, reach, [&](std::size_t level, double low, double inside) {
            if (!(inside > -reach))
                return kNoCut;
            // Nor does an outline say that the passes went everywhere inside it:
            // where a pass was dropped or never reached, a thin stand of stock
            // the pocket's rim runs past, the block stands as the stock model
            // has it.
            if (!LevelSweptDisc(level, x, y, reach))
                return kNoCut;
            const double side = reach + std::max(-inside, 0.0);
            return low + std::max(ridge, cutter.HeightAtRadiusSquared(side * side));
        });
}

bool CLinkerEngine::LevelSweptDisc(std::size_t index, double x, double y, double radius)
{
    ToolBoxSet* passes = LevelCuts(index);
    if (!passes)
        return false;
    return DiscSamplesWithinReach(*passes, x, y, radius,
                                  m_host->MoveLinker().MachiningCutter().radius,
                                  RimDirections<kSweptDiscSamples>());
}

bool CLinkerEngine::NoLinkedCutNear(double x, double y, double radius)
{
    const double reach = m_host->MoveLinker().MachiningCutter().radius + radius + kSweepSlack;
    const Cxyz<double> p{x, y, 0};
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    const auto margin = static_cast<float>(reach);
    for (SLinkedCut& cut : m_linkedCuts) {
        if (fx < cut.box.xmin - margin || fx > cut.box.xmax + margin ||
            fy < cut.box.ymin - margin || fy > cut.box.ymax + margin)
            continue;
        if (!cut.passes) {
            EntityList keys(false);
            keys.Add(cut.frag);
            cut.passes = FlatPassesOf(keys);
        }
        if (NearestSegmentDistance3D(p, reach, *cut.passes, 0) < reach)
            return false;
    }
    return true;
}

bool CLinkerEngine::TrimKeptTheCutAt(double x, double y)
{
    const SLinkerSettings& s = *m_settings;
    if (s.TrimBoundariesKey == kNoEntity)
        return true;
    if (s.TrimTurned)
        return false;
    if (!m_trimBoundaries.Get()) {
        CEntityKey key = s.TrimBoundariesKey;
        Quaternion identity = IdentityOrientation();
        m_trimBoundaries.Assign(CreateEvaluator(Database(), key, identity, 0));
        m_trimBoundaries->BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    }
    // The levels' pockets hold the passes as they were made. The trim cut
    // them away on the other side of the boundaries and in the band about
    // them, and the stock stands wherever no kept pass came within the
    // cutter's radius: a cutter stands over a pocket's cut only where the
    // band's far edge lies two radii away on the kept side.
    const double reach =
        std::max(0.0, s.TrimBoundaryBand) + 2 * m_host->MoveLinker().MachiningCutter().radius;
    const double inside = MeasureInteriorDistance2D(x, y, 2 * reach, *m_trimBoundaries.Get());
    return (s.TrimKeepsExterior ? -inside : inside) >= reach;
}

double CLinkerEngine::ClearingRidgeHeight()
{
    if (!m_ridgeHeight) {
        const double half = m_settings->ClearingStepover / 2;
        m_ridgeHeight =
            half > 0 ? m_host->MoveLinker().MachiningCutter().HeightAtRadiusSquared(half * half)
                     : 0.0;
    }
    return *m_ridgeHeight;
}

Cxyz<double> CLinkerEngine::RapidEndOfPath(SignalPointList& path, const Cxyz<double>& point,
                                           bool descends)
{
    if (path.size() < 2)
        return point;
    const Cxyz<double>& above = std::prev(path.end(), 2)->point;
    if (above.x != point.x || above.y != point.y)
        return point;
    Cxyz<double> end = descends ? RapidStopAbove(point, above.z) : ClearPointAbove(point, above.z);
    // A rapid that has to stop above the point, the linking cutter meeting
    // the model or its stock there, stops high enough for the tool to feed
    // in, as a retract link's does above the cut it comes down to: at a
    // link clearance near 0 and no lead the cutter clears the cut by less.
    if (descends && end.z > point.z)
        end.z = std::max(end.z, std::min(above.z, point.z + kLeastFeedIn + ClearingRidgeHeight()));
    // A drilling toolpath starts each hole the plan's set-up clearance above
    // where it is drilled from, which may be on the part: the rapid onto the
    // first hole stops where the links' onto every later one do, the least
    // feed in over that height, and the tool feeds the rest.
    if (descends && m_settings->PassesKind == PassesKind::DrillingCycle) {
        const double from = point.z - m_settings->DrillingSetUpClearance;
        end.z = std::max(end.z, std::min(above.z, from + kLeastFeedIn));
    }
    path.back().point = end;
    // Clear only at the top of the path: the feed takes all of it.
    if (end == above)
        path.pop_back();
    if (path.size() < 2)
        path.clear();
    return end;
}

void CLinkerEngine::WriteFeedPiece(const Cxyz<double>& from, const Cxyz<double>& to,
                                   std::int32_t type, EntityList& keys)
{
    if (from == to)
        return;
    CPipeThinToolpath feed = MakeToolpath(m_context->firstThinning);
    feed.StartPass(from, true, CPipeThinToolpath::kGeneralPassKind, false);
    feed.AddPoint(to, true);
    feed.EndChain();
    WriteLinkPieces(feed, type, keys);
}

void CLinkerEngine::WriteApproach(double clearance, double safeZ, const Cxyz<double>& point,
                                  LiveWorkUnit& unit)
{
    SignalPointList path;
    BuildSafePath(clearance, safeZ, point, m_context->LnkStartFromHomePoint, path);
    // The point may lie in the stock that the source leaves on the surface:
    // the rapid stops where the linking cutter, grown by that stock and the
    // links' clearance, stands on the surface, and the tool feeds the rest
    // of the way down.
    const Cxyz<double> stop = RapidEndOfPath(path, point, true);
    WriteSignalPath(path, false, kTypeTessToolpathRapid, unit);
    EntityList keys(false);
    WriteFeedPiece(stop, point, kTypeTessToolpathRampDown, keys);
    AddOutputFrags(keys, unit);
}

void CLinkerEngine::WriteFinalRetract(double clearance, double safeZ, const Cxyz<double>& point,
                                      bool rapidBreak, LiveWorkUnit& unit)
{
    SignalPointList path;
    BuildSafePath(clearance, safeZ, point, m_context->LinkReturnToHomePoint && !rapidBreak, path);
    // A cut that ends against the model, a wall beside it or the stock on
    // it, leaves it at feed: the rapid starts only where the linking cutter
    // stands clear.
    const Cxyz<double> start = RapidEndOfPath(path, point, false);
    EntityList keys(false);
    WriteFeedPiece(point, start, kTypeTessToolpathRampUp, keys);
    AddOutputFrags(keys, unit);
    WriteSignalPath(path, true, rapidBreak ? kTypeTessToolpathRapidBreak : kTypeTessToolpathRapid,
                    unit);
}
