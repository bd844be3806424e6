#pragma once
#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessLinear.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

inline constexpr std::int32_t kParamToolCornerRadius = 6845;
inline constexpr std::int32_t kParamToolCutterDiameter = 7275;
inline constexpr std::int32_t kParamToolThicknessZ = 7456;
inline constexpr std::int32_t kParamRasterAngle = 6872;
inline constexpr std::int32_t kParamPassesExtension = 6871;
inline constexpr std::int32_t kParamStaggerPassesBetweenLevels = 8039;
inline constexpr std::int32_t kParamRadialStartAngle = 6891;
inline constexpr std::int32_t kParamRadialEndAngle = 6892;
inline constexpr std::int32_t kParamSpiralClockwise = 6738;
inline constexpr std::int32_t kParamSpiralLinearisationTolerance = 6742;
inline constexpr std::int32_t kParamDriveBoundaries = 6803;
inline constexpr std::int32_t kParamBoundaryLinearisationTolerance = 6811;

// A triangulated heightfield: z = f(x, y) sampled on a square grid of the
// spacing over the box, two triangles a cell.
template <class F>
std::vector<Cxyz<float>> HeightfieldVertices(F f, float x0, float x1, float y0, float y1,
                                             float spacing, std::vector<std::uint32_t>& words)
{
    const auto nx = static_cast<std::uint32_t>(std::lround((x1 - x0) / spacing)) + 1;
    const auto ny = static_cast<std::uint32_t>(std::lround((y1 - y0) / spacing)) + 1;
    std::vector<Cxyz<float>> v;
    for (std::uint32_t j = 0; j < ny; ++j)
        for (std::uint32_t i = 0; i < nx; ++i) {
            const float x = x0 + spacing * static_cast<float>(i);
            const float y = y0 + spacing * static_cast<float>(j);
            v.push_back({x, y, static_cast<float>(f(double(x), double(y)))});
        }
    words = {FacetRunStart(kRunTriangleList, 0)};
    for (std::uint32_t j = 0; j + 1 < ny; ++j)
        for (std::uint32_t i = 0; i + 1 < nx; ++i) {
            const std::uint32_t a = j * nx + i, b = a + 1, c = a + nx + 1, d = a + nx;
            if (a == 0)
                words.insert(words.end(), {b, c});
            else
                words.insert(words.end(), {a, b, c});
            words.insert(words.end(), {a, c, d});
        }
    return v;
}

// The tilted plane with the hemisphere: z = 0.1 x plus a half ball of
// radius 15 about (50, 29).
inline double TiltedHemisphere(double x, double y)
{
    const double d2 = (x - 50) * (x - 50) + (y - 29) * (y - 29);
    return 0.1 * x + (d2 < 225 ? std::sqrt(225 - d2) : 0.0);
}

// The tip height of a ball of the radius dropped onto the triangles at
// (x, y): the highest of every facet, edge and vertex contact.
struct SBruteForceBall
{
    std::vector<Cxyz<float>> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    double radius = 3;

    double Drop(double x, double y) const
    {
        double best = -std::numeric_limits<double>::infinity();
        const double R = radius;
        auto vertex = [&](const Cxyz<float>& v) {
            const double d2 = (v.x - x) * (v.x - x) + (v.y - y) * (v.y - y);
            if (d2 <= R * R)
                best = std::max(best, v.z + std::sqrt(R * R - d2) - R);
        };
        auto edge = [&](const Cxyz<float>& a, const Cxyz<float>& b) {
            const double ex = double(b.x) - a.x, ey = double(b.y) - a.y, ez = double(b.z) - a.z;
            const double L = std::hypot(ex, ey);
            if (L == 0)
                return;
            const double ux = ex / L, uy = ey / L;
            const double s = (x - a.x) * ux + (y - a.y) * uy;
            const double d = std::abs((x - a.x) * -uy + (y - a.y) * ux);
            if (d > R)
                return;
            const double r = std::sqrt(R * R - d * d);
            const double m = ez / L;
            const double k = std::sqrt(1 + m * m);
            // The circle of radius r in the edge's plane touches the line
            // where the tangent point lies r m / k before s.
            const double t = s + r * m / k;
            if (t < 0 || t > L)
                return;
            best = std::max(best, a.z + m * s + r * k - R);
        };
        for (const auto& tri : triangles) {
            const Cxyz<float>& a = vertices[tri[0]];
            const Cxyz<float>& b = vertices[tri[1]];
            const Cxyz<float>& c = vertices[tri[2]];
            const double lo = std::min({a.x, b.x, c.x}) - R, hi = std::max({a.x, b.x, c.x}) + R;
            const double ylo = std::min({a.y, b.y, c.y}) - R, yhi = std::max({a.y, b.y, c.y}) + R;
            if (x < lo || x > hi || y < ylo || y > yhi)
                continue;
            vertex(a), vertex(b), vertex(c);
            edge(a, b), edge(b, c), edge(c, a);
            // The facet: the centre R along the unit normal from the contact.
            const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
            const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (n == 0)
                continue;
            nx /= n, ny /= n, nz /= n;
            if (nz < 0)
                nx = -nx, ny = -ny, nz = -nz;
            if (nz == 0)
                continue;
            const double px = x - R * nx, py = y - R * ny;
            // Barycentric test of the contact's XY in the triangle.
            const double det = ux * vy - uy * vx;
            const double l1 = ((px - a.x) * vy - (py - a.y) * vx) / det;
            const double l2 = (ux * (py - a.y) - uy * (px - a.x)) / det;
            if (l1 < -1e-12 || l2 < -1e-12 || l1 + l2 > 1 + 1e-12)
                continue;
            const double pz = a.z + l1 * uz + l2 * vz;
            best = std::max(best, pz + R * nz - R);
        }
        return best;
    }
};

// The triangles of one triangle-list run as HeightfieldVertices writes it.
inline std::vector<std::array<std::uint32_t, 3>>
TrianglesOfRun(const std::vector<std::uint32_t>& words)
{
    std::vector<std::array<std::uint32_t, 3>> out;
    const std::uint32_t first = words[0] & ((1u << kFacetRunKindShift) - 1);
    std::vector<std::uint32_t> flat = {first};
    flat.insert(flat.end(), words.begin() + 1, words.end());
    for (std::size_t i = 0; i + 2 < flat.size(); i += 3)
        out.push_back({flat[i], flat[i + 1], flat[i + 2]});
    return out;
}

// One written pass: its toolpath's type, pass kind and points (arc centres
// left out), and the toolpath's number.
struct SWrittenPass
{
    std::int32_t toolpathType = 0;
    std::int32_t passKind = 0;
    std::int32_t toolpathNumber = -1;
    std::vector<Cxyz<double>> points;
};

// What a pattern plan wrote: its passes in frag order and the adjacency.
struct SPatternOutput
{
    std::vector<SWrittenPass> passes;
    std::vector<std::pair<std::int32_t, std::int32_t>> follows;
    std::map<std::int64_t, std::int64_t> groupLinks;
    bool adjacencyCommitted = false;
};

struct SPatternDatabase : SMachiningBaseDatabase
{
    // A surface collection over the heightfield of f.
    template <class F>
    CEntityKey MakeHeightfield(F f, float x0, float x1, float y0, float y1, float spacing,
                               SBruteForceBall* brute = nullptr)
    {
        std::vector<std::uint32_t> words;
        std::vector<Cxyz<float>> v = HeightfieldVertices(f, x0, x1, y0, y1, spacing, words);
        if (brute) {
            brute->vertices = v;
            brute->triangles = TrianglesOfRun(words);
        }
        const CEntityKey surface = MakeTriangulatedSurface(database, v, {words});
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessSurfaceCollection> collection(&database, kTypeTessSurfaceCollection,
                                                              key);
            collection->AddKey(surface);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A ball of radius 3 on a shank of its own radius over the facets as
    // they are (no smoothing), the texts, the boundaries and the surfaces.
    CEntityKey MakeBallPlan(std::int32_t kind, std::vector<std::pair<std::int32_t, CString>> texts,
                            CEntityKey boundaries, CEntityKey surfaces)
    {
        texts.insert(texts.begin(), {{kParamToolCutterDiameter, "6"},
                                     {MachParam::ToolShaftRadius, "3"},
                                     {kParamToolCornerRadius, "3"},
                                     {MachParam::PosSmoothEnabled, "false"},
                                     {MachParam::EnableTrimToBoundaries, "false"}});
        return MakeKindPlan(kind, texts, boundaries, surfaces);
    }

    SPatternOutput Read(CEntityKey plan)
    {
        SPatternOutput out;
        CEntityHolderR<CPlanBase> read(&database, plan);
        const CEntityKey key = read->FindOutputKey(MachParam::MachiningPasses);
        CEntityHolderR<CMachiningPassesCollection> passes(&database, key);
        for (const CEntityKey member : passes->GetMembers().Elements()) {
            CEntityHolderR<CToolpathFrag> frag(&database, member);
            CEntityHolderR<CTessLinearBase> toolpath(&database, frag->toolpathKey);
            SWrittenPass pass;
            pass.toolpathType = database.GetEntityStore().GetEntityType(frag->toolpathKey);
            const GridC& grid = toolpath->passes.at(frag->passIndex);
            pass.passKind = grid.passKind;
            if (const auto* mill = dynamic_cast<const CTessToolpath*>(toolpath.operator->()))
                pass.toolpathNumber = mill->toolpathNumber;
            // The frag's own stretch of its pass: the positions from the one
            // before its start segment to its end segment.
            FGridC view(grid);
            const std::uint64_t first = frag->start.index == 0 ? 0 : frag->start.index - 1;
            for (std::uint64_t p = first; p <= frag->end.index && p < view.count; ++p) {
                const CGridVal code = GetGridPoint(view, p);
                if (code.IsArcCentre())
                    continue;
                const Cxyz<float> q = toolpath->points.Point(code.PointIndex());
                pass.points.push_back({q.x, q.y, q.z});
            }
            out.passes.push_back(std::move(pass));
        }
        if (passes->fragAdjacencyKey != kNoEntity) {
            out.adjacencyCommitted =
                database.GetEntityStore().IsCommitted(passes->fragAdjacencyKey);
            CEntityHolderR<CFragAdjacency> adjacency(&database, passes->fragAdjacencyKey);
            out.follows = adjacency->followPairs;
            out.groupLinks = adjacency->groupLinks;
        }
        return out;
    }
};

// The pairs of a chain of n toolpaths each following the one before it, as
// the adjacency records them: (i, i - 1) and the open ends.
inline std::vector<std::pair<std::int32_t, std::int32_t>> ChainPairs(std::int32_t n)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (std::int32_t i = 0; i < n; ++i) {
        pairs.emplace_back(i, i == 0 ? -1 : i - 1);
        pairs.emplace_back(-1, i);
    }
    return pairs;
}
