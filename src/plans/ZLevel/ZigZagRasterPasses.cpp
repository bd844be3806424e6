#include <cmath>
#include <utility>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Geometry/Cxy.h"
#include "Geometry/GridVal.h"
#include "Geometry/IntervalList.h"
#include "Geometry/PolygonCheck.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Tessellation/MeasureVectorRange.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

namespace {

// Lines of one region toolpath: the stepover comes from a macro or an
// archive, and one tiny against the region would fill memory with lines.
constexpr double kMaxScanLinesPerRegion = 100000;

// The least and greatest dot product of the region box with the direction.
std::pair<double, double> RegionExtent(const FloatBox& region, const Cxyz<float>& direction)
{
    CMeasureVectorRange range(direction);
    VisitBoxCorners(range, region);
    return {range.min, range.max};
}

Cxy<double> Along(const Cxy<double>& p0, const Cxy<double>& p1, double t)
{
    if (p0.x == p1.x && p0.y == p1.y)
        return p0;
    return p0 + (p1 - p0) * t;
}

FragPosition PiecePosition(const Cxy<double>& p, float z)
{
    return {1, {p.x, p.y, z}, FragPosition::kInterior};
}

// The height of the toolpath's plane; a non-planar view has its passes at
// the height of its first point.
float PlaneHeight(const FMsArray& points)
{
    if (points.planar)
        return static_cast<float>(points.offset);
    return points.PointCount() != 0 ? points.Point(0).z : 0.0f;
}
}  // namespace

void EvaZigZagRoughingPassesPlan::MakeScanLines(TMsArray& points, std::vector<TGridC>& lines,
                                                std::vector<SScanLine>& records,
                                                const ToolBoxSet& set) const
{
    const double c = std::cos(ScanAngle);
    const double s = std::sin(ScanAngle);
    if (set.region.count == 0)
        return;
    const auto [f, F] =
        RegionExtent(set.region, {static_cast<float>(-s), static_cast<float>(c), 0.0f});
    const auto [l, m] =
        RegionExtent(set.region, {static_cast<float>(c), static_cast<float>(s), 0.0f});
    const double h = LineMargin + 1.0;

    // (m - l) / Stepover must be a finite count of lines.
    if (!(Stepover > 0) || !std::isfinite(Stepover) || (m - l) / Stepover > kMaxScanLinesPerRegion)
        ThrowSourceLocationException(kMsgBadInputData);

    double phase = 0;
    if (Stagger) {
        // On the multiples of the stepover from the origin, or halfway
        // between them, whatever the region.
        double whole = 0;
        const double fraction = std::modf(l / Stepover, &whole);
        phase = -fraction * Stepover;
        if (StaggerPhase)
            phase += 0.5 * Stepover;
        if (phase > Stepover)
            phase -= Stepover;
    } else {
        // The width left over is split evenly between both sides.
        double whole = 0;
        phase = std::modf((m - l) / Stepover, &whole) * Stepover * 0.5;
    }
    const double first = l + phase;
    for (std::int64_t k = 0;; ++k) {
        const double o = first + static_cast<double>(k) * Stepover;
        const auto index = static_cast<std::uint64_t>(points.PointCount());
        const auto at = [&](double along) {
            return Cxyz<float>{static_cast<float>(o * c - along * s),
                               static_cast<float>(o * s + along * c), 0.0f};
        };
        points.AppendPoint(at(f - h));
        points.AppendPoint(at(F + h));
        const CGridVal codes[] = {CGridVal::FromCode(index), CGridVal::FromCode(index + 1)};
        lines.emplace_back(codes, 2);
        records.push_back({c, s, o});
        if (o + Stepover > m)
            break;
    }
}

void EvaZigZagRoughingPassesPlan::ReworkPasses(const FMsArray& points,
                                               std::span<const FGridC> grids, TMsArray& outPoints,
                                               std::vector<TGridC>& outGrids,
                                               std::vector<LevelLink>& pairs, LevelPieces& pieces)
{
    // The set reads the views, which show outPoints: the new points wait
    // until it is gone.
    std::vector<Cxyz<float>> newPoints;
    std::vector<TGridC> newPasses;
    {
        ToolBoxSetRaw set(points, grids.data(), static_cast<std::uint32_t>(grids.size()), -1, false,
                          false, false);
        if (set.region.count == 0)
            return;
        set.BuildToolBoxSetRoundEverything(true, -1, 1.0f);

        TMsArray linePoints;
        std::vector<TGridC> lines;
        std::vector<SScanLine> records;
        MakeScanLines(linePoints, lines, records, set);

        const double offset = BoundaryOffset >= 0 ? BoundaryOffset : 0;
        const float z = PlaneHeight(points);
        const auto pointIndex = [&](const Cxy<double>& p) {
            newPoints.push_back({static_cast<float>(p.x), static_cast<float>(p.y), z});
            return CGridVal::FromCode(outPoints.PointCount() + newPoints.size() - 1);
        };
        for (const TGridC& line : lines) {
            FGridC view(line);
            const Cxyz<float> a = linePoints.Point(GetGridPoint(view, 0).PointIndex());
            const Cxyz<float> b = linePoints.Point(GetGridPoint(view, 1).PointIndex());
            const Cxy<double> p0{a.x, a.y};
            const Cxy<double> p1{b.x, b.y};
            IntervalList inside;
            MeasureRadialSegments2D(inside, p0, p1, offset, offset != 0 ? -1 : 0, set);
            if (inside.empty() || !(inside.back().high > inside.front().low))
                continue;
            // A sliver of the line whose ends meet as the frags store them
            // would be a frag of no extent, with no box to order it by.
            std::vector<std::pair<Cxy<double>, Cxy<double>>> cuts;
            for (const SInterval& t : inside) {
                const Cxy<double> P = Along(p0, p1, t.low);
                const Cxy<double> Q = Along(p0, p1, t.high);
                if (!Points2DEqualConverted(P, Q))
                    cuts.emplace_back(P, Q);
            }
            if (cuts.empty())
                continue;

            const std::size_t n = outGrids.size() + newPasses.size();
            if (n >= 1)
                pairs.emplace_back(static_cast<std::int32_t>(n - 1), static_cast<std::int32_t>(n));
            pieces.emplace_back();
            TGridC pass;
            pass.Append(pointIndex(cuts.front().first));
            for (const auto& [P, Q] : cuts)
                pieces.back().emplace_back(PiecePosition(P, z), PiecePosition(Q, z));
            pass.Append(pointIndex(cuts.back().second));
            newPasses.push_back(std::move(pass));
        }
    }
    for (const Cxyz<float>& p : newPoints)
        outPoints.AppendPoint(p);
    for (TGridC& pass : newPasses)
        outGrids.push_back(std::move(pass));
}
