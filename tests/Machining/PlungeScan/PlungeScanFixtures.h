#pragma once
#include <algorithm>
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
