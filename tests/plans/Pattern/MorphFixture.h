#pragma once
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/GridVal.h"
#include "Support/LogCapture.h"
#include "plans/Pattern/MorphBridges.h"
#include "plans/Pattern/MorphGraph.h"
#include "plans/Pattern/MorphStrips.h"

// A boundary through the points; a closed one repeats its first point.
inline MorphBoundary MorphPolyline(std::initializer_list<Cxy<float>> points, bool perpendicular,
                                   bool closed = false)
{
    MorphBoundary b;
    b.perpendicular = perpendicular;
    b.closed = closed;
    for (const Cxy<float>& p : points)
        b.positions.push_back({p.x, p.y, 0});
    if (closed)
        b.positions.push_back(b.positions.front());
    return b;
}

// A counter-clockwise circle about (cx, cy) of four quarter arcs from its
// east point: east, centre, north, centre, west, centre, south, centre, east.
inline MorphBoundary MorphCircle(float cx, float cy, float r, bool perpendicular = false)
{
    MorphBoundary b;
    b.perpendicular = perpendicular;
    b.closed = true;
    const std::uint64_t arc = CGridVal::kKindCounterclockwiseArc;
    const Cxy<float> quarter[] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
    for (const Cxy<float>& q : quarter) {
        b.positions.push_back({cx + q.x, cy + q.y, 0});
        b.positions.push_back({cx, cy, arc});
    }
    b.positions.push_back({cx + r, cy, 0});
    return b;
}

// A closed regular polygon of n corners about the origin, from (r, 0).
inline MorphBoundary MorphPolygon(double r, int n)
{
    MorphBoundary b;
    b.closed = true;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.141592653589793 * k / n;
        b.positions.push_back(
            {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0});
    }
    b.positions.push_back(b.positions.front());
    return b;
}

// Keeps every pass whole, counting the calls.
struct SKeepAllClip
{
    void operator()(PatternPieces& pieces, const FMsArray&, std::span<const FGridC> grids,
                    std::size_t first)
    {
        for (std::size_t g = first; g < grids.size(); ++g) {
            const int pass = (*calls)++;
            PassPieces& kept = pieces.emplace_back();
            if (std::find(drop.begin(), drop.end(), pass) == drop.end())
                kept.push_back(PassPiece{});
        }
    }

    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::vector<int> drop;  // passes, in the order made, that keep nothing
};

// The whole morphing over hand-built boundaries, with the log kept.
struct SMorphRun
{
    void Run(double stepover = 6, double tolerance = 0.01, bool bridges = false,
             SKeepAllClip clip = {})
    {
        if (bridges)
            AddMorphBridges(boundaries, &log.database);
        graph = std::make_unique<MorphGraph>(boundaries, &log.database);
        graph->BuildBoundaryGraph();
        graph->BuildPatches();
        MorphPassSettings settings;
        settings.MachStepover = stepover;
        settings.SpiralLinearisationTolerance = tolerance;
        BuildMorphStrips(*graph, settings, strips);
        BuildMorphRegions(strips, regions);
        work.records = &records;
        work.clip = clip;
        for (const MorphRegion& region : regions)
            for (const std::int32_t s : region.StripOrder)
                strips[static_cast<std::size_t>(s)].MakePasses(work, boundaries);
        LinkMorphPassRecords(records, strips);
    }

    std::vector<std::string> Warnings()
    {
        std::vector<std::string> lines;
        for (const auto& line : log.window.Lines())
            if (line.text.find("Morphing Boundaries: ") != std::string::npos)
                lines.push_back(line.text);
        return lines;
    }

    // The points of pass grid g.
    std::vector<Cxy<float>> Pass(std::size_t g) const
    {
        std::vector<Cxy<float>> out;
        FGridC view(work.grids[g]);
        for (std::uint64_t p = 0; p < view.count; ++p) {
            const Cxyz<float> q = work.points.Point(GetGridPoint(view, p).PointIndex());
            out.push_back({q.x, q.y});
        }
        return out;
    }

    std::vector<std::int32_t> Kinds() const
    {
        std::vector<std::int32_t> kinds;
        for (const MorphPassRecord& r : records)
            kinds.push_back(r.Kind);
        return kinds;
    }

    SCapturedLogDatabase log;
    MorphBoundaryList boundaries;
    std::unique_ptr<MorphGraph> graph;
    TArray<MorphStrip> strips;
    TArray<MorphRegion> regions;
    TArray<MorphPassRecord> records;
    MorphPassWork work;
};

// The rectangle of two parallel lines y = 0 and y = h from x 0 to w, both
// running towards +x, and the perpendicular sides from the lower to the
// upper one.
inline void AddMorphRectangle(MorphBoundaryList& b, float x0, float x1, float h)
{
    b.push_back(MorphPolyline({{x0, 0}, {x1, 0}}, false));
    b.push_back(MorphPolyline({{x0, h}, {x1, h}}, false));
    b.push_back(MorphPolyline({{x0, 0}, {x0, h}}, true));
    b.push_back(MorphPolyline({{x1, 0}, {x1, h}}, true));
}
