#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/FragOrderFixture.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/FragOrder/LinkMovementConnect.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/Cutter.h"

using LinkFacet = std::array<Cxyz<float>, 3>;

// The two triangles of the quad a, b, c, d (in order round it).
inline void AddLinkQuad(std::vector<LinkFacet>& facets, Cxyz<float> a, Cxyz<float> b, Cxyz<float> c,
                        Cxyz<float> d)
{
    facets.push_back({a, b, c});
    facets.push_back({a, c, d});
}

// The floor z = 0 over [x0, x1] x [y0, y1].
inline void AddFloor(std::vector<LinkFacet>& facets, float x0, float y0, float x1, float y1)
{
    AddLinkQuad(facets, {x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0});
}

// A block [x0, x1] x [y0, y1] standing on the floor to the height: its top
// and four vertical walls.
inline void AddBlock(std::vector<LinkFacet>& facets, float x0, float y0, float x1, float y1,
                     float height)
{
    AddLinkQuad(facets, {x0, y0, height}, {x1, y0, height}, {x1, y1, height}, {x0, y1, height});
    AddLinkQuad(facets, {x0, y0, 0}, {x1, y0, 0}, {x1, y0, height}, {x0, y0, height});
    AddLinkQuad(facets, {x1, y0, 0}, {x1, y1, 0}, {x1, y1, height}, {x1, y0, height});
    AddLinkQuad(facets, {x1, y1, 0}, {x0, y1, 0}, {x0, y1, height}, {x1, y1, height});
    AddLinkQuad(facets, {x0, y1, 0}, {x0, y0, 0}, {x0, y0, height}, {x0, y1, height});
}

// A pyramid bump on the floor: its apex at the height over the centre.
inline void AddBump(std::vector<LinkFacet>& facets, float x, float y, float half, float height)
{
    const Cxyz<float> apex{x, y, height};
    const Cxyz<float> c[4] = {{x - half, y - half, 0},
                              {x + half, y - half, 0},
                              {x + half, y + half, 0},
                              {x - half, y + half, 0}};
    for (int i = 0; i < 4; ++i)
        facets.push_back({c[i], c[(i + 1) % 4], apex});
}

// The tip height of a ball of the radius at (x, y) over the facets, worked
// out without any box set: faces by the contact along their normal,
// vertices exactly and edges sampled finely; from the floor height.
inline double BruteBallTip(const std::vector<LinkFacet>& facets, double r, double x, double y,
                           double floor)
{
    double centre = floor + r;
    const auto atPoint = [&](double px, double py, double pz) {
        const double d2 = (px - x) * (px - x) + (py - y) * (py - y);
        if (d2 <= r * r)
            centre = std::max(centre, pz + std::sqrt(r * r - d2));
    };
    constexpr int kEdgeSamples = 100;
    for (const LinkFacet& f : facets) {
        const float lox = std::min({f[0].x, f[1].x, f[2].x}),
                    hix = std::max({f[0].x, f[1].x, f[2].x});
        const float loy = std::min({f[0].y, f[1].y, f[2].y}),
                    hiy = std::max({f[0].y, f[1].y, f[2].y});
        if (x < lox - r || x > hix + r || y < loy - r || y > hiy + r)
            continue;
        for (int e = 0; e < 3; ++e) {
            const Cxyz<float>& p = f[e];
            const Cxyz<float>& q = f[(e + 1) % 3];
            for (int i = 0; i <= kEdgeSamples; ++i) {
                const double t = static_cast<double>(i) / kEdgeSamples;
                atPoint(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
            }
        }
        // The face: the ball touches it at the centre less r along its normal.
        const Cxyz<double> a{f[0].x, f[0].y, f[0].z}, b{f[1].x, f[1].y, f[1].z},
            c{f[2].x, f[2].y, f[2].z};
        Cxyz<double> n = Cross(b - a, c - a);
        const double length = Length(n);
        if (length == 0)
            continue;
        n = n / length;
        if (n.z < 0)
            n = -n;
        if (n.z < 1e-9)
            continue;
        const double cx = x - r * n.x, cy = y - r * n.y;
        // Inside the triangle in XY (barycentric signs).
        const auto side = [](double ax, double ay, double bx, double by, double px, double py) {
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        };
        const double s0 = side(a.x, a.y, b.x, b.y, cx, cy);
        const double s1 = side(b.x, b.y, c.x, c.y, cx, cy);
        const double s2 = side(c.x, c.y, a.x, a.y, cx, cy);
        if (!((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)))
            continue;
        const double pz = a.z - (n.x * (cx - a.x) + n.y * (cy - a.y)) / n.z;
        centre = std::max(centre, pz + r * n.z);
    }
    return centre - r;
}

// A surface model as a triangle box set in a database that collects its log
// lines and can hold toolpaths, the cutter of the machining and of the
// clearance (a ball unless a corner is given), and the spacing limits of the
// links.
struct SLinkModel : SOrderFixture
{
    SLinkModel(std::vector<LinkFacet> modelFacets, double radius, double maximumSpacing = 0.5,
               double minimumSpacing = 0.05, double maximumZStep = -1, double corner = -1)
        : facets(std::move(modelFacets)),
          machining(CutterFromRadii(radius, corner < 0 ? radius : corner)),
          clearance(CutterFromRadii(radius, corner < 0 ? radius : corner)),
          spacing(minimumSpacing, maximumSpacing, -1, maximumZStep, machining, -1, -1)
    {
        FloatBox box;
        for (const LinkFacet& f : facets)
            for (const Cxyz<float>& p : f)
                box.Extend(p);
        const CEntityKey collection =
            MakeSurfaceCollection(database, {MakeFacets(database, facets)});
        surfaces = std::make_unique<EvaBoxSet>(database, collection, IdentityOrientation(), 0);
        const float margin = static_cast<float>(radius) + 1;
        surfaces->BuildForCutter(-5, radius, machining.cornerRadius,
                                 {6, box.xmin - margin, box.xmax + margin, box.ymin - margin,
                                  box.ymax + margin, box.zmin - 1, box.zmax + 1},
                                 2.0f);
    }

    double Tip(double x, double y) const
    {
        return BruteBallTip(facets, machining.radius, x, y, -1e9);
    }

    std::vector<LinkFacet> facets;
    CCutter machining;
    CCutter clearance;
    SampleSpacingTest spacing;
    std::unique_ptr<EvaBoxSet> surfaces;
};

// The linker of the tests over a link model: no protected surfaces, the
// link clearance zero (the machining cutter drops the links).
class CTestLinker : public ILinkMoveLinker
{
public:
    explicit CTestLinker(SLinkModel& model) : m_model(model) {}

    const CCutter& MachiningCutter() const override { return m_model.machining; }
    const CCutter& ClearanceCutter() const override { return m_model.clearance; }
    EvaBoxSet& SurfacesBoxSet() override { return *m_model.surfaces; }
    EvaBoxSet* ProtectedBoxSet() override { return nullptr; }
    std::int32_t PassesFamily() const override { return family; }
    bool HorizontalAreaRegions() const override { return false; }
    double LeadInRadius() const override { return leadIn; }
    double LeadOutRadius() const override { return leadOut; }
    double LevelStep() const override { return levelStep; }
    double LevelHeightAbove(const CFragQueries&) override { return levelAbove; }
    double RampHeightOffset() const override { return rampHeightOffset; }
    double CurlOverRadius() const override { return curlOver; }
    double CurlDownRadius() const override { return curlDown; }
    SDropContact DropLinkCutter(const Cxyz<double>& point, double startHeight) override
    {
        return ::DropLinkCutter(*m_model.surfaces, m_model.machining, m_model.clearance, true,
                                point, startHeight);
    }
    const SampleSpacingTest& SpacingTest() const override { return m_model.spacing; }
    CEntityDatabase& Database() override { return m_model.database; }
    double SurfaceRampTangentFactor() override { return tangentFactor; }
    double LowestLinkHeight() override { return lowestLinkHeight; }
    double ClearancePlaneHeight() const override { return clearancePlane; }

    std::int32_t family = 1;
    double clearancePlane = 0;
    double tangentFactor = 5;
    double lowestLinkHeight = -std::numeric_limits<double>::infinity();
    double leadIn = 2, leadOut = 2;
    double levelStep = 0;
    double levelAbove = 0;
    double rampHeightOffset = 0;
    double curlOver = 0, curlDown = 0;

private:
    SLinkModel& m_model;
};

// The points of a link path in order, arc centres left out, with for each
// node its kind bits.
inline std::vector<CSCutLConnect> PathNodes(const CLinkMovementBase& move)
{
    return {move.begin(), move.end()};
}

// A connecting move whose anchors and lead steps the tests reach.
class CLeadProbe : public CLinkMovementConnect
{
public:
    using CLinkMovementConnect::ArcFitToPath;
    using CLinkMovementConnect::CLinkMovementConnect;
    using CLinkMovementConnect::CurlArcs;
    using CLinkMovementConnect::InsertCurls;
    using CLinkMovementConnect::SArcFit;
    using CLinkMovementConnect::SCurls;
    using CLinkMovementConnect::SetLeadNodes;

    void SetAnchors(Node start, Node end)
    {
        m_startNode = start;
        m_endNode = end;
    }
};

// The nodes of the path from the start node through the end node.
inline std::vector<CSCutLConnect> LinkNodes(const CLinkMovementBase& move)
{
    std::vector<CSCutLConnect> nodes;
    for (auto n = move.StartNode(); n != move.end(); ++n) {
        nodes.push_back(*n);
        if (n == move.EndNode())
            break;
    }
    return nodes;
}
