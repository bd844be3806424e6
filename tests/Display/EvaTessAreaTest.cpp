#include "Display/EvaTessArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Display/DisplayFixtures.h"
#include "Display/EvaTriangulatedSurface.h"
#include "Support/LogCapture.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"

namespace {
using Triangles = std::vector<std::array<std::uint32_t, 3>>;

CEntityKey Mesh(CEntityDatabase& database, const std::vector<Cxyz<float>>& vertices,
                const Triangles& triangles)
{
    std::vector<std::uint32_t> words;
    for (const auto& t : triangles)
        words.insert(words.end(), {t[0], t[1], t[2]});
    if (!words.empty())
        words[0] |= FacetRunStart(kRunTriangleList, 0);
    return MakeTriangulatedSurface(database, vertices, {words});
}

struct SEdgeCounts
{
    std::size_t edges, interior;
};

SEdgeCounts Count(const EvaTessArea& area)
{
    SEdgeCounts counts{area.GetEdges().size(), 0};
    for (const TessEdge& edge : area.GetEdges())
        counts.interior += edge.upNext && edge.downNext;
    return counts;
}

// The facets the records hand to their walks: each through the record from
// its lowest corner, on the record's up side.
std::size_t FacetsReached(const EvaTessArea& area)
{
    std::size_t facets = 0;
    for (const TessEdge& edge : area.GetEdges())
        facets += edge.upNext && edge.lower < OtherEnd(*edge.upNext, edge.upper);
    return facets;
}

const std::vector<Cxyz<float>> kQuad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, -1, 0}};

// A spherical cap of radius 50 about the origin, within the polar angle, as
// rings of vertices every 3 degrees and 6 degrees round.
CEntityKey SphereCap(CEntityDatabase& database, double polarLimit)
{
    std::vector<Cxyz<float>> vertices{{0, 0, 50}};
    Triangles triangles;
    const int around = 60;
    const int rings = static_cast<int>(polarLimit / 3);
    for (int ring = 1; ring <= rings; ++ring) {
        const double polar = ring * 3 * M_PI / 180;
        for (int k = 0; k < around; ++k) {
            const double azimuth = k * 2 * M_PI / around;
            vertices.push_back({static_cast<float>(50 * std::sin(polar) * std::cos(azimuth)),
                                static_cast<float>(50 * std::sin(polar) * std::sin(azimuth)),
                                static_cast<float>(50 * std::cos(polar))});
        }
    }
    const auto at = [&](int ring, int k) {
        return ring == 0 ? 0u : static_cast<std::uint32_t>(1 + (ring - 1) * around + k % around);
    };
    for (int k = 0; k < around; ++k)
        triangles.push_back({at(0, 0), at(1, k), at(1, k + 1)});
    for (int ring = 1; ring < rings; ++ring)
        for (int k = 0; k < around; ++k) {
            triangles.push_back({at(ring, k), at(ring + 1, k), at(ring + 1, k + 1)});
            triangles.push_back({at(ring, k), at(ring + 1, k + 1), at(ring, k + 1)});
        }
    return Mesh(database, vertices, triangles);
}

SmoothingParameters DisplayDefaults()
{
    SmoothingParameters parameters;
    parameters.SetDisplayDefaults();
    return parameters;
}

constexpr const char* kRefused =
    "warning: Surface kink or fold encountered:  should not smooth this.  0\n";
}  // namespace

TEST(EvaTessArea, EdgeTablesMergeOppositeHalfEdges)
{
    CEntityDatabase database;
    const struct
    {
        const char* name;
        Triangles triangles;
        SEdgeCounts counts;
    } cases[] = {
        {"one triangle", {{0, 1, 2}}, {3, 0}},
        {"opposite windings", {{0, 1, 2}, {1, 0, 4}}, {5, 1}},
        // Two facets along one edge the same way keep a record each: one
        // record would keep the side of only one of them.
        {"same winding", {{0, 1, 2}, {0, 1, 4}}, {6, 0}},
        {"three on one edge", {{0, 1, 2}, {1, 0, 4}, {0, 1, 3}}, {8, 1}},
    };
    for (const auto& c : cases) {
        EvaTriangulatedSurface area(database, Mesh(database, kQuad, c.triangles), 11, 11, 0);
        EXPECT_EQ(area.BuildEdgeTable(), 0) << c.name;  // no vertices before they are prepared
        area.PrepareVertices();
        EXPECT_EQ(area.BuildEdgeTable(), static_cast<std::int32_t>(40 * c.counts.edges)) << c.name;
        EXPECT_EQ(Count(area).edges, c.counts.edges) << c.name;
        EXPECT_EQ(Count(area).interior, c.counts.interior) << c.name;
        EXPECT_EQ(FacetsReached(area), c.triangles.size()) << c.name;
        // A second build replaces the table rather than appending to it,
        // which would leave the first edges' pointers behind.
        EXPECT_EQ(area.BuildEdgeTable(), static_cast<std::int32_t>(40 * c.counts.edges)) << c.name;
        for (const TessEdge& edge : area.GetEdges()) {
            EXPECT_LT(edge.lower, edge.upper) << c.name;
            EXPECT_EQ(edge.owner, &area);
            for (const TessEdge* next : {edge.upNext, edge.downNext}) {
                if (next) {
                    EXPECT_LT(area.EdgeIndex(next), area.GetEdges().size()) << c.name;
                }
            }
        }
    }

    // Seen from +Z the second triangle turns clockwise: its up edges face down.
    EvaTriangulatedSurface area(database, Mesh(database, kQuad, {{0, 1, 2}, {0, 2, 1}}), 11, 11, 0);
    area.PrepareVertices();
    area.BuildEdgeTable();
    std::size_t down = 0;
    for (const std::uint32_t flags : area.GetEdgeFlags())
        down += (flags & EdgeFacesDown) != 0;
    EXPECT_EQ(down, 1u);  // 0-2 is the one up edge of (0, 2, 1)
}

TEST(EvaTessArea, WireModesDrawPolylinesAndRebuildOnSmoothedSwitches)
{
    CEntityDatabase database;
    COffscreenContext gl;
    const CEntityKey one = Mesh(database, kQuad, {{0, 1, 2}});
    EvaTriangulatedSurface area(database, one, 14, 14, 0);
    CRecordingDrawTarget target(&database);
    area.Draw(target, 1.0f);
    const std::vector<std::string> lines = target.CallsStartingWith("line");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].find("continuing"), std::string::npos);
    EXPECT_NE(lines[1].find("continuing"), std::string::npos);
    EXPECT_NE(lines[2].find("continuing"), std::string::npos);
    EXPECT_EQ(target.calls.back(), "end");
    // The polyline closes: it ends where it began.
    const auto points = [](const std::string& line) {
        std::vector<std::string> found;
        for (std::size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1))
            found.push_back(line.substr(at, line.find(')', at) - at + 1));
        return found;
    };
    EXPECT_EQ(points(lines[0]).front(), points(lines[2]).back());

    const struct
    {
        std::int32_t from, to;
        bool rebuilt;
    } switches[] = {{12, 14, true},  {14, 12, true},  {12, 15, true},
                    {11, 14, false}, {14, 15, false}, {13, 12, false}};
    for (const auto& c : switches) {
        area.SetDisplayModes(c.from, c.from);
        area.PrepareVertices();
        if (area.GetEdges().empty())
            area.BuildEdgeTable();
        area.SetDisplayModes(c.to, c.to);
        EXPECT_EQ(area.GetEdges().empty(), c.rebuilt) << c.from << " to " << c.to;
    }
}

// Notes the first colour key each line is drawn with.
struct SKeyRecorder : CRecordingDrawTarget
{
    using CRecordingDrawTarget::CRecordingDrawTarget;
    using CRecordingDrawTarget::DrawLine;
    void DrawLine(const Cxyz<float>& a, const Cxyz<float>& b, bool continuing, std::int32_t element,
                  const Cxyz<float>& da, const Cxyz<float>& db) override
    {
        Record("key " + std::to_string(m_colorKeys.IsEmpty() ? 0 : m_colorKeys.Elements()[0]));
        CRecordingDrawTarget::DrawLine(a, b, continuing, element, da, db);
    }
};

TEST(EvaTessArea, BoxAndEdgeShadedModes)
{
    CEntityDatabase database;
    COffscreenContext gl;
    const CEntityKey key = Mesh(database, kQuad, {{0, 1, 2}});
    EvaTriangulatedSurface area(database, key, 2, 17, 0);
    CRecordingDrawTarget box(&database);
    area.Draw(box, 1.0f);
    EXPECT_EQ(box.CallsStartingWith("select"), std::vector<std::string>{"select e0"});
    EXPECT_EQ(box.CallsStartingWith("line").size(), 12u);

    // Edge-shaded: the facets in the entity's colours, then the edges in the
    // selection colour, and the keys put back.
    const CEntityKey own = Colour(database);
    SKeyRecorder shaded(&database);
    shaded.m_colorKeys.Add(own);
    area.Draw(shaded, 0.5f);
    EXPECT_EQ(shaded.CallsStartingWith("triangle").size(), 1u);
    const std::string selection = "key " + std::to_string(database.GetSystemColorKeys()[0]);
    EXPECT_EQ(shaded.CallsStartingWith("key"), std::vector<std::string>(3, selection));
    EXPECT_EQ(shaded.m_colorKeys.Elements(), std::vector<CEntityKey>{own});
}

TEST(EvaTessArea, HiddenLineDrawsSilhouettesOnlyAtFullDetail)
{
    CEntityDatabase database;
    COffscreenContext gl;
    // The second triangle folds back over the first: seen from +Z one faces
    // the viewer and the other away, so their edge is a silhouette.
    const std::vector<Cxyz<float>> folded = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 1, 0.1f}};
    const CEntityKey key = Mesh(database, folded, {{0, 1, 2}, {1, 0, 3}});
    EvaTriangulatedSurface area(database, key, 15, 15, 0);
    CRecordingDrawTarget full(&database);
    area.Draw(full, 1.0f);
    EXPECT_EQ(full.CallsStartingWith("triangle").size(), 2u);
    // Four border edges in one loop, the silhouette and its lifted twin.
    EXPECT_EQ(full.CallsStartingWith("line").size(), 6u);

    CRecordingDrawTarget coarse(&database);
    area.Draw(coarse, 0.5f);
    EXPECT_TRUE(coarse.CallsStartingWith("triangle").empty());
    EXPECT_EQ(coarse.CallsStartingWith("line").size(), 4u);
}

TEST(EvaTessArea, FacetLoopsDecodeRunsAndDrawBothSides)
{
    CEntityDatabase database;
    COffscreenContext gl;
    const std::vector<Cxyz<float>> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}};
    const std::vector<FacetGroup> strip = {{{FacetRunStart(kRunTriangleStrip, 0), 1, 2, 3, 4}, {}}};
    CRecordingDrawTarget target(&database);
    EvaTessArea::DrawFacetLoops(target, strip, v.data(), v.size(), {});
    const auto point = [](const Cxyz<float>& p) {
        char text[64];
        std::snprintf(text, sizeof text, "(%g, %g, %g)", p.x, p.y, p.z);
        return std::string(text);
    };
    const auto triangle = [&](int a, int b, int c) {
        return "triangle " + point(v[a]) + " " + point(v[b]) + " " + point(v[c]) + " m5 e0";
    };
    EXPECT_EQ(target.CallsStartingWith("triangle"),
              (std::vector<std::string>{triangle(0, 1, 2), triangle(2, 1, 3), triangle(2, 3, 4)}));

    target.calls.clear();
    target.m_twoSided = true;
    glDisable(GL_CULL_FACE);
    const std::vector<FacetGroup> one = {{{FacetRunStart(kRunTriangleList, 0), 1, 2}, {}}};
    EvaTessArea::DrawFacetLoops(target, one, v.data(), v.size(), {});
    const std::vector<std::string> drawn = target.CallsStartingWith("triangle");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NE(drawn[0].find("e0"), std::string::npos);
    EXPECT_NE(drawn[1].find("e1"), std::string::npos);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));  // the culling state is put back

    // Smooth shading takes the map's normals where all three are there.
    target.calls.clear();
    target.m_twoSided = false;
    target.SetDisplayStyle(13);
    VertexNormalMap normals;
    EvaTessArea::ComputeSmoothVertexNormals(normals,
                                            {{{FacetRunStart(kRunTriangleList, 0), 1, 2}, {}}}, v);
    EXPECT_EQ(normals.size(), 3u);  // vertices 3 and 4 are on no triangle
    EvaTessArea::DrawFacetLoops(target, one, v.data(), v.size(), normals);
    const std::vector<FacetGroup> other = {{{FacetRunStart(kRunTriangleList, 1), 3, 2}, {}}};
    EvaTessArea::DrawFacetLoops(target, other, v.data(), v.size(), normals);
    EXPECT_EQ(target.CallsStartingWith("smooth triangle").size(), 1u);
    EXPECT_EQ(target.CallsStartingWith("triangle").size(), 1u);
}

TEST(EvaTessArea, FlatAreasAreRefusedAndSphericalCapsSmoothed)
{
    SCapturedLogDatabase logged;
    CEntityDatabase& database = logged.database;
    const CEntityKey flat = Mesh(database, kQuad, {{0, 1, 2}, {2, 1, 3}});
    EvaTriangulatedSurface plane(database, flat, 12, 12, 0);
    plane.PrepareVertices();
    plane.BuildEdgeTable();
    EXPECT_FALSE(plane.SmoothPositions(DisplayDefaults()));
    EXPECT_EQ(logged.window.Texts(), std::vector<std::string>{kRefused});
    for (const std::uint32_t flags : plane.GetEdgeFlags())
        EXPECT_EQ(flags & (EdgeUpSmoothed | EdgeDownSmoothed), 0u);

    const CEntityKey cap = SphereCap(database, 60);
    EvaTriangulatedSurface sphere(database, cap, 12, 12, 0);
    sphere.PrepareVertices();
    sphere.BuildEdgeTable();
    // The box set's stamps in the low bits survive the smoothing.
    for (std::uint32_t& flags : sphere.GetEdgeFlags())
        flags |= 0x0ABCDEF;
    EXPECT_TRUE(sphere.SmoothPositions(DisplayDefaults()));
    const Cxyz<float>* vertices = sphere.GetActiveVertices();
    std::size_t checked = 0;
    for (std::size_t i = 1; i < sphere.GetActiveVertexCount(); ++i) {
        if (Length(sphere.GetTipPositions()[i]) == 0)
            continue;
        // tip = vertex + 4 n - (0, 0, 4) with n the unit vertex normal, all
        // but radial on a fine cap (the half fans of its rim lean a little).
        const Cxyz<float> offset = sphere.GetTipPositions()[i] + Cxyz<float>{0, 0, 4} - vertices[i];
        EXPECT_NEAR(Length(offset), 4.0f, 1e-4f) << i;
        EXPECT_GT(Dot(offset, vertices[i]) / (4.0f * 50.0f), std::cos(2.0f * M_PI / 180)) << i;
        ++checked;
    }
    EXPECT_GT(checked, 500u);
    std::size_t smoothed = 0;
    for (std::size_t i = 0; i < sphere.GetEdges().size(); ++i) {
        const TessEdge& edge = sphere.GetEdges()[i];
        const std::uint32_t flags = sphere.GetEdgeFlags()[i];
        EXPECT_EQ(flags & 0x0FFFFFFF, 0x0ABCDEFu);
        if (!edge.upNext || !(edge.lower < OtherEnd(*edge.upNext, edge.upper)))
            continue;
        smoothed += (flags & EdgeUpSmoothed) != 0;
    }
    EXPECT_GT(smoothed, 1000u);

    // Mode 12 with the display defaults draws the cutter centres, 54 from
    // the sphere's centre.
    COffscreenContext gl;
    EvaTriangulatedSurface shown(database, cap, 12, 12, 0);
    shown.GetSmoothingParameters().SetDisplayDefaults();
    CRecordingDrawTarget target(&database);
    shown.Draw(target, 1.0f);
    const std::vector<std::string> drawn = target.CallsStartingWith("triangle");
    EXPECT_EQ(drawn.size(), smoothed);
    ASSERT_FALSE(drawn.empty());
    float x, y, z;
    ASSERT_EQ(std::sscanf(drawn[0].c_str(), "triangle (%g, %g, %g)", &x, &y, &z), 3);
    EXPECT_NEAR(Length(Cxyz<float>{x, y, z}), 54.0f, 0.01f);
}

TEST(EvaTessArea, LonelyTrianglesGoAndSingleTrianglesStay)
{
    SCapturedLogDatabase logged;
    CEntityDatabase& database = logged.database;
    const float nan = std::nanf("");
    // A tilted plane: a centre triangle, its three neighbours and beyond
    // them a vertex without coordinates, which no triangle may use.
    std::vector<Cxyz<float>> v = {{0, 0, 0}, {2, 0, 0},  {1, 2, 0},      {1, -2, 0},
                                  {3, 2, 0}, {-1, 2, 0}, {nan, nan, nan}};
    for (Cxyz<float>& p : v)
        p.z = 0.3f * p.x + 0.2f * p.y;
    const Triangles lonely = {{0, 1, 2}, {1, 0, 3}, {2, 1, 4}, {0, 2, 5}, {3, 0, 6},
                              {1, 3, 6}, {4, 1, 6}, {2, 4, 6}, {5, 2, 6}, {0, 5, 6}};
    EvaTriangulatedSurface area(database, Mesh(database, v, lonely), 12, 12, 0);
    area.PrepareVertices();
    area.BuildEdgeTable();
    EXPECT_FALSE(area.SmoothPositions(DisplayDefaults()));
    EXPECT_EQ(logged.window.Texts(), std::vector<std::string>{kRefused});
    std::size_t smoothable = 0;
    for (const std::uint32_t flags : area.GetEdgeFlags())
        smoothable += (flags & EdgeSmoothable) != 0;
    EXPECT_EQ(smoothable, 3u);  // the centre's edges, written though refused

    EvaTriangulatedSurface single(database, Mesh(database, v, {{0, 1, 2}}), 12, 12, 0);
    single.PrepareVertices();
    single.BuildEdgeTable();
    EXPECT_TRUE(single.SmoothPositions(DisplayDefaults()));
    std::size_t marked = 0;
    for (const std::uint32_t flags : single.GetEdgeFlags())
        marked += (flags & EdgeUpSmoothed) != 0;
    EXPECT_EQ(marked, 2u);  // 0-1 and 1-2 run upward in the triangle
    std::size_t down = 0;
    for (const std::uint32_t flags : single.GetEdgeFlags())
        down += (flags & EdgeDownSmoothed) != 0;
    EXPECT_EQ(down, 1u);  // 2-0 runs downward
}

// A trimmed plane with six holes and twelve pins whose mutated parameters
// tessellate into facets that repeat a corner, lie along a line, fold back
// over their neighbours, or reach a corner without coordinates or one far
// out: the smoothing ends, smooths no position and says so once.
TEST(EvaTessArea, MutatedTrimmedPlaneEndsUnsmoothedWithOneMessage)
{
    SCapturedLogDatabase logged;
    CEntityDatabase& database = logged.database;
    constexpr std::uint32_t kWide = 120, kHigh = 80;
    std::vector<Cxyz<float>> v;
    for (std::uint32_t j = 0; j <= kHigh; ++j)
        for (std::uint32_t i = 0; i <= kWide; ++i) {
            const auto x = static_cast<float>(i), y = static_cast<float>(j);
            v.push_back({x, y, 0.3f * x + 0.2f * y});
        }
    const auto at = [](std::uint32_t i, std::uint32_t j) { return j * (kWide + 1) + i; };
    // Holes: six blocks of 10 by 10 cells left out.
    const auto inHole = [](std::uint32_t i, std::uint32_t j) {
        for (std::uint32_t h = 0; h < 6; ++h) {
            const std::uint32_t x0 = 10 + 35 * (h % 3), y0 = 15 + 40 * (h / 3);
            if (i >= x0 && i < x0 + 10 && j >= y0 && j < y0 + 10)
                return true;
        }
        return false;
    };
    Triangles facets;
    for (std::uint32_t j = 0; j < kHigh; ++j)
        for (std::uint32_t i = 0; i < kWide; ++i) {
            if (inHole(i, j))
                continue;
            const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1),
                                d = at(i, j + 1);
            facets.push_back({a, b, c});
            facets.push_back({a, c, d});
        }
    // Twelve pins, each a spike of the plane's vertex: its fan folds.
    for (std::uint32_t p = 0; p < 12; ++p)
        v[at(5 + 10 * p, 5 + 6 * (p % 2))].z += 25;
    // The mutated facets, between the sound ones along the holes' rims.
    const float nan = std::nanf("");
    const std::uint32_t none = static_cast<std::uint32_t>(v.size());
    v.push_back({nan, nan, nan});
    const std::uint32_t far = static_cast<std::uint32_t>(v.size());
    v.push_back({1e30f, -1e30f, 1e30f});
    Triangles mutated;
    for (std::uint32_t k = 0; k < 60; ++k) {
        const std::uint32_t i = 10 + 35 * (k % 3), j = 15 + 40 * (k / 3 % 2) + k % 10;
        const std::uint32_t a = at(i, j), b = at(i, j + 1), c = at(i, j + 2);
        mutated.push_back({a, a, b});
        mutated.push_back({a, b, b});
        mutated.push_back({a, b, c});             // along the rim: no area
        mutated.push_back({b, a, at(i - 1, j)});  // over its neighbour, wound back
        mutated.push_back({a, b, k % 2 ? none : far});
    }
    for (std::size_t k = 0; k < mutated.size(); ++k)
        facets.insert(facets.begin() + static_cast<std::ptrdiff_t>(k * 97 % facets.size()),
                      mutated[k]);

    EvaTriangulatedSurface area(database, Mesh(database, v, facets), 12, 12, 0);
    area.PrepareVertices();
    area.BuildEdgeTable();
    EXPECT_FALSE(area.SmoothPositions(DisplayDefaults()));
    const std::vector<std::string> lines = logged.window.Texts();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(
        lines[0].rfind("warning: Surface kink or fold encountered:  should not smooth this.  ", 0),
        0u)
        << lines[0];
    for (const std::uint32_t flags : area.GetEdgeFlags())
        EXPECT_EQ(flags & (EdgeUpSmoothed | EdgeDownSmoothed), 0u);
    // The corners without coordinates and far out have no tip position.
    for (const std::uint32_t corner : {none, far})
        EXPECT_EQ(area.GetTipPositions()[corner], (Cxyz<float>{0, 0, 0})) << corner;
}

// The lonely-triangle scans stop after five. A strip of a plane leaning
// along both axes is flanked by facets whose outer corners are lifted off
// it: their normals turn aside so far that a bull nose would spread across
// them (the expand-limit test), and none of them may be smoothed. The strip
// wears away from its free end one facet a scan, each facet being scanned
// before the neighbour whose removal leaves it lonely.
TEST(EvaTessArea, LonelyTriangleScansStopAfterFive)
{
    SCapturedLogDatabase logged;
    CEntityDatabase& database = logged.database;
    constexpr std::uint32_t kColumns = 12;
    constexpr float kCell = 10, kLift = 2.5f;
    const auto point = [](float x, float y, float lift) {
        return Cxyz<float>{x, y, 0.2f * x + 0.2f * y + lift};
    };
    const auto bottom = [](std::uint32_t i) { return 2 * i; };
    const auto top = [](std::uint32_t i) { return 2 * i + 1; };
    std::vector<Cxyz<float>> v;
    for (std::uint32_t i = 0; i <= kColumns; ++i)
        for (const float y : {0.25f * kCell, 0.75f * kCell})
            v.push_back(point(static_cast<float>(i) * kCell, y, 0));
    Triangles facets;
    for (std::uint32_t i = 0; i < kColumns; ++i) {
        facets.push_back({bottom(i), bottom(i + 1), top(i)});
        facets.push_back({bottom(i + 1), top(i + 1), top(i)});
    }
    for (std::uint32_t i = 0; i < kColumns; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) * kCell;
        const auto below = static_cast<std::uint32_t>(v.size());
        v.push_back(point(x, -0.5f * kCell, kLift));
        facets.push_back({bottom(i + 1), bottom(i), below});
        const auto above = static_cast<std::uint32_t>(v.size());
        v.push_back(point(x, 1.5f * kCell, -kLift));
        facets.push_back({top(i), top(i + 1), above});
    }
    const auto beyond = static_cast<std::uint32_t>(v.size());
    v.push_back(point((kColumns + 0.75f) * kCell, 0.5f * kCell, kCell));
    facets.push_back({top(kColumns), bottom(kColumns), beyond});

    SmoothingParameters parameters = DisplayDefaults();
    parameters.cutter.InitFromRadii(4, 2);
    parameters.expandLimit = 1;
    EvaTriangulatedSurface area(database, Mesh(database, v, facets), 12, 12, 0);
    area.PrepareVertices();
    area.BuildEdgeTable();
    EXPECT_FALSE(area.SmoothPositions(parameters));
    const std::vector<std::string> lines = logged.window.Texts();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    // Five scans took one facet each; the fifth still found one to take.
    EXPECT_EQ(lines[0], "information: Still knocking out lonely triangles after 5 scans 1\n");
    EXPECT_EQ(
        lines[1].rfind("warning: Surface kink or fold encountered:  should not smooth this.", 0),
        0u);
}
