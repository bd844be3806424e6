#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Machining/PlungeScan/PlungeScanClassConstStep.h"
#include "Machining/PlungeScan/PlungeScanOwner.h"
#include "Machining/PlungeScan/ScanSeries.h"
#include "Machining/ToolBoxSet/ToolBoxSetFixtures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Tools/Cutter.h"

// An evaluator of analytic heights: every drop rests at height(x, y) with
// a flat-bottom contact, and the judge answers judge(tip).
class CFakePlungeOwner : public IPlungeScanOwner
{
public:
    explicit CFakePlungeOwner(std::function<double(double, double)> heightAt)
        : height(std::move(heightAt))
    {
        cutter.InitFromRadii(1, 1);
    }
    virtual ~CFakePlungeOwner() = default;

    SDropContact PlungeDrop(double x, double y) override
    {
        ++drops;
        return {{x, y, height(x, y)}, {}};
    }
    double PlungeJudge(const SDropContact& point) override { return judge ? judge(point.tip) : 0; }
    const CCutter& PlungeCutter() const override { return cutter; }
    double PlungeLowestHeight() const override { return 0; }

    std::function<double(double, double)> height;
    std::function<double(const Cxyz<double>&)> judge;
    CCutter cutter;
    int drops = 0;
};

// The fake evaluator dropping a real cutter on a triangle box set from
// the given floor.
class CBoxSetPlungeOwner final : public CFakePlungeOwner
{
public:
    CBoxSetPlungeOwner(EvaBoxSet& set, const CCutter& tool, double floor)
        : CFakePlungeOwner([](double, double) { return 0.0; }), m_set(set), m_tool(tool),
          m_floor(floor)
    {
    }
    SDropContact PlungeDrop(double x, double y) override
    {
        ++drops;
        return m_set.DropCutter(x, y, m_floor, m_tool);
    }

private:
    EvaBoxSet& m_set;
    const CCutter& m_tool;
    double m_floor;
};

// A built raw tool box set over one open polyline.
struct SPolylineReference
{
    explicit SPolylineReference(const std::vector<Cxyz<float>>& points, double cutterRadius = 0)
        : rows(points)
    {
        std::vector<std::uint64_t> codes;
        for (std::uint64_t i = 0; i < points.size(); ++i)
            codes.push_back(i);
        rows.AddRow(codes);
        views = rows.Views();
        set = std::make_unique<ToolBoxSetRaw>(FMsArray(rows.points), views.data(), 1, -1, true,
                                              false, true);
        if (cutterRadius > 0)
            set->cutter.InitFromRadii(cutterRadius, 0);
        set->BuildToolBoxSetRoundEverything(true, -1, 1);
    }
    SRows rows;
    std::vector<FGridC> views;
    std::unique_ptr<ToolBoxSetRaw> set;
};

// An engine without a weave over a fake evaluator, with its own pool.
struct SScanBench
{
    explicit SScanBench(std::function<double(double, double)> height) : owner(std::move(height))
    {
        engine.evaluator = &owner;
        engine.pointPool = &pool;
    }
    CFakePlungeOwner owner;
    ScanPointPool pool;
    PlungeScanClassConstStep engine;
};

// The settings of the offset scans: offset 2, resolution 0.5, the
// endpoint tolerance 0.002 and the smallest step 0.001.
inline PlungeScanSettings OffsetTwoSettings()
{
    return MakePlungeScanSettings(2, 0.5, 1, 0.5, 0.001, 0.002, -1, -1, -1, 0.5, 4);
}

inline BetweenScanPoint Sample(double x, double y, double z, float value, bool inside)
{
    BetweenScanPoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.value = value;
    SetInside(p, inside);
    return p;
}

// The 3D distance from p to the segment a-b.
inline double SegmentDistance(const Cxyz<double>& p, const Cxyz<double>& a, const Cxyz<double>& b)
{
    const Cxyz<double> d{b.x - a.x, b.y - a.y, b.z - a.z};
    const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    double t = len2 == 0 ? 0 : ((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / len2;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x - (a.x + t * d.x), ey = p.y - (a.y + t * d.y), ez = p.z - (a.z + t * d.z);
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// A closed outline through the points, the first repeated at the end.
inline std::vector<Cxyz<float>> ClosedOutline(std::vector<Cxyz<float>> points)
{
    points.push_back(points.front());
    return points;
}

inline std::vector<Cxyz<float>> SquareOutline(float low, float high, float z = 0)
{
    return ClosedOutline({{low, low, z}, {high, low, z}, {high, high, z}, {low, high, z}});
}

// The settings of area detection: area mode, no offset, the endpoint
// tolerance as the smallest step, interior points dropped.
inline PlungeScanSettings AreaSettings(double endpointTolerance, std::int32_t limit = 140)
{
    PlungeScanSettings s =
        MakePlungeScanSettings(-1, 0.5, 1, 1000, endpointTolerance, 0.002, -1, -1, -1, 0.5, limit);
    s.areaMode = 1;
    s.endpointTolerance = endpointTolerance;
    s.normalChangeSquared = -1;
    s.offset = -1;
    s.dropInteriorPoints = 1;
    return s;
}

// A plunge scan over the weave of a region outline on a flat model, with
// its own pools and fake evaluator.
struct SRegionScan
{
    SRegionScan(
        const std::vector<Cxyz<float>>& outline, float resolution,
        std::function<double(double, double)> height = [](double, double) { return 0.0; })
        : owner(std::move(height)), region(outline)
    {
        engine = std::make_unique<PlungeScanClassConstStep>(&pool, &pieces, resolution, 0.0f, 0.0f,
                                                            &owner, *region.set, nullptr);
    }
    ~SRegionScan()
    {
        if (engine)
            engine->ReleaseCells();
    }
    std::size_t StoredCells() const
    {
        std::size_t n = 0;
        for (const TList<PathCell>& row : engine->rows)
            n += row.size();
        return n;
    }
    template <class Visit> void ForEachPiece(Visit visit)
    {
        for (TList<PathCell>& row : engine->rows)
            for (PathCell& cell : row) {
                for (BetweenScanPieces& piece : cell.horizontal)
                    visit(cell, piece);
                for (BetweenScanPieces& piece : cell.vertical)
                    visit(cell, piece);
                for (PathCellExtraSeries& line : cell.extras)
                    for (BetweenScanPieces& piece : line.series)
                        visit(cell, piece);
            }
    }

    CFakePlungeOwner owner;
    SPolylineReference region;
    ScanPointPool pool;
    TList<BetweenScanPieces> pieces;
    std::unique_ptr<PlungeScanClassConstStep> engine;
};

// Accepts the positions inside the discs (centre x, centre y, radius).
inline std::function<double(const Cxyz<double>&)>
DiscJudge(std::vector<std::array<double, 3>> discs)
{
    return [discs](const Cxyz<double>& p) {
        for (const auto& [cx, cy, r] : discs)
            if ((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) < r * r)
                return 0.0;
        return -1.0;
    };
}

// Hand-laid cells over the weave of a 10 x 10 square at resolution 1.
struct SHandCells : SRegionScan
{
    SHandCells() : SRegionScan(SquareOutline(0, 10), 1.0f)
    {
        engine->rows.resize(static_cast<std::size_t>(engine->weave.yFibres.count));
    }
    PathCell& Add(std::int32_t column, std::int32_t row)
    {
        PathCell& cell = engine->rows[static_cast<std::size_t>(row)].emplace_back();
        cell.column = column;
        cell.row = row;
        return cell;
    }
    double X(std::int32_t i) const { return engine->weave.xFibres.Position(i); }
    double Y(std::int32_t j) const { return engine->weave.yFibres.Position(j); }
    TList<PathCell>& Row(std::int32_t j) { return engine->rows[static_cast<std::size_t>(j)]; }
};
